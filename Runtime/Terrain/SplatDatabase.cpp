#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

size_t SplatDatabase::GetAlphamapTexturesNeeded() const
{
    return (m_Splats.size() + kLayersPerAlphamap - 1) / kLayersPerAlphamap;
}

void SplatDatabase::CheckLoadedData(const Object& owner)
{
    m_AlphamapResolution = CheckLoadedInt(owner, "alphamap resolution", m_AlphamapResolution, kMinimumResolution,
                                          kMaximumResolution, kDefaultResolution);
    m_BaseMapResolution = CheckLoadedInt(owner, "base map resolution", m_BaseMapResolution, kMinimumResolution,
                                         kMaximumResolution, kDefaultResolution);
    const size_t needed = GetAlphamapTexturesNeeded();
    if (m_AlphaTextures.size() >= needed)
        return;
    WarningStringObject(Format("TerrainData '%s': %zu splat layers need %zu alphamap textures but %zu are stored; "
                               "the missing ones weigh their layers 0.",
                               owner.GetName(), m_Splats.size(), needed, m_AlphaTextures.size())
                            .c_str(),
                        owner.GetInstanceID());
    m_AlphaTextures.resize(needed);
}

template<class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

INSTANTIATE_OBJECT_TRANSFER(SplatDatabase)
