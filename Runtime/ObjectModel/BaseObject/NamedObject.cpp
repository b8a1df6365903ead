/*
 * Keeps an asset's name as a ConstantString and moves it through serialization. Reading picks one
 * of two ReadName overloads by transfer type, and writing goes through a temporary string.
 */
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include <cstring>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NamedObject::~NamedObject() {}

const char* NamedObject::GetName() const
{
    // Falls back to the empty string, so callers such as the strcmp in SetName never get null.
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

namespace
{
// A name read from a file is interned with kMemString.
template<class TransferFunction> void ReadName(TransferFunction& transfer, ConstantString& name)
{
    KavriStr text;
    transfer.Transfer(text, "m_Name", kMetaInnerField);
    // In a backwards-compatible read, a missing m_Name leaves the current name in place instead of
    // overwriting it with the empty text.
    if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
        name.AssignText(text.c_str(), kMemString);
}

// The streamed kinds copy the name once, straight out of the file's bytes.
template<bool kSwap> void ReadName(StreamedBinaryRead<kSwap>& transfer, ConstantString& name)
{
    // Overload resolution prefers this more specialized template for StreamedBinaryRead, with or
    // without byte swapping. The length is passed along with the bytes.
    transfer.ReadStringBytes([&name](const char* text, size_t length) { name.AssignText(text, length, kMemString); });
}
} // namespace

template<class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stored as a "string".
    if (transfer.IsReading())
    {
        ReadName(transfer, m_Name);
    }
    else if (!transfer.IsRemapPPtrTransfer())
    {
        // Reached only when not reading; remap transfers skip the name altogether.
        KavriStr name(GetName());
        transfer.Transfer(name, "m_Name", kMetaInnerField);
    }
}

IMPLEMENT_REGISTER_CLASS(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
