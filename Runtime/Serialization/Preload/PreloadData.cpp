/*
 * Registers an object class that passes its base data, then its asset list, then its dependency
 * names through one templated function, whatever the transfer kind.
 */
#include "Runtime/Serialization/Preload/PreloadData.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Assets(label) {}

template<class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

IMPLEMENT_REGISTER_CLASS(PreloadData)
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
