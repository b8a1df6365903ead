#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include <cstring>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

NamedObject::~NamedObject()
{
}

const char* NamedObject::GetName() const
{
    const char* name = m_Name.c_str();
    return name != nullptr ? name : "";
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(GetName(), name) == 0)
        return;
    m_Name.AssignText(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stored as a "string"; a name read from a file is interned with kMemString.
    if (transfer.IsReading())
    {
        KavriStr name;
        transfer.Transfer(name, "m_Name", kMetaInnerField);
        if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
            m_Name.AssignText(name.c_str(), kMemString);
    }
    else if (!transfer.IsRemapPPtrTransfer())
    {
        KavriStr name(GetName());
        transfer.Transfer(name, "m_Name", kMetaInnerField);
    }
}

IMPLEMENT_REGISTER_CLASS(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
