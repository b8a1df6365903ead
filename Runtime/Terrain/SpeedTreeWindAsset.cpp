/*
 * Holds one wind parameter block, filled by serialisation or SetParams, and hands out its hash
 * lazily: a change to the block only raises m_HashStale, and the next GetParamsHash computes the
 * value and lowers the flag.
 */
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

// Stale from the start, so the initial 0 is not taken for a computed hash.
SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ParamsHash(0), m_HashStale(true)
{
}

void SpeedTreeWindAsset::SetParams(const SpeedTreeWindParams& params)
{
    m_Wind = params;
    m_HashStale = true;
}

uint32_t SpeedTreeWindAsset::GetParamsHash()
{
    if (m_HashStale)
    {
        m_ParamsHash = ComputeWindParamsHash(m_Wind);
        m_HashStale = false;
    }
    return m_ParamsHash;
}

template<class TransferFunction> void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Wind, "m_Wind");
    // A type-tree read that found no stored block keeps the current one and its hash.
    if (transfer.IsReading() && (!transfer.IsReadingBackwardsCompatible() || transfer.DidReadLastProperty()))
        m_HashStale = true;
}

IMPLEMENT_REGISTER_CLASS(SpeedTreeWindAsset)
IMPLEMENT_OBJECT_SERIALIZE(SpeedTreeWindAsset)
