/*
 * Serializes a billboard asset: the base object first, then the fields of its BillboardData. The
 * order of the Transfer calls is the order of the data, so reading and writing share this one
 * sequence.
 */
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"

template<class TransferFunction> void BillboardData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(bottom, "bottom");
    transfer.Transfer(height, "height");
    transfer.Transfer(imageTexCoords, "imageTexCoords");
    transfer.Transfer(rotated, "rotated");
    // A byte array can end at an odd offset, for example after three flags, so the position is
    // aligned before the next field.
    transfer.Align();
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(material, "material");
}
INSTANTIATE_TEMPLATE_TRANSFER(BillboardData)

BillboardAsset::BillboardAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Data(label) {}

template<class TransferFunction> void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Data.Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(BillboardAsset)
IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)
