#pragma once
// SpeedTreeWindAsset (class 228): the wind behaviour of one tree model, a parameter block stored
// as "m_Wind". The tree wind manager shares one running wind simulation among all trees whose
// blocks are identical, recognising them by the block's CRC-32, which the asset computes on the
// first request after a load and keeps until the next read.
#include <cstdint>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/Terrain/SpeedTreeWindParams.h"

class SpeedTreeWindAsset : public NamedObject
{
    REGISTER_CLASS(SpeedTreeWindAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(SpeedTreeWindAsset)

public:
    SpeedTreeWindAsset(MemLabelId label, ObjectCreationMode mode);

    const SpeedTreeWindParams& GetParams() const { return m_Wind; }
    // Replaces the block (the hash is computed anew on the next request).
    void SetParams(const SpeedTreeWindParams& params);
    // The block's CRC-32: values, not identity (the name is not part of it; 0.0 and -0.0 differ).
    uint32_t GetParamsHash();

private:
    SpeedTreeWindParams m_Wind;
    uint32_t m_ParamsHash;
    bool m_HashStale; // true after production, every read and SetParams
};
