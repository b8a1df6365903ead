#pragma once
// SplatDatabase: the splat layers of a terrain asset and the alphamap textures that weight them,
// four layers per texture (layer i in channel i % 4 of texture i / 4), with the resolutions of
// the alphamaps and of the distant base map.
//
// Invariants once loaded data was checked: both resolutions lie within [16, 2048], and the list
// of alphamap textures has an entry (possibly null, meaning zero weight) for every group of four
// layers, so a layer's texture can be looked up without a bounds check.
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Terrain/TerrainStoredTypes.h"

class Object;

class SplatDatabase
{
public:
    DECLARE_SERIALIZE(SplatDatabase)

    static constexpr int kMinimumResolution = 16;
    static constexpr int kMaximumResolution = 2048;
    static constexpr int kDefaultResolution = 512;
    static constexpr int kLayersPerAlphamap = 4;

    // Brings loaded values into the invariants, with a warning naming the asset for each repair.
    void CheckLoadedData(const Object& owner);

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    // The number of alphamap textures the layers need.
    size_t GetAlphamapTexturesNeeded() const;

private:
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int m_AlphamapResolution = kDefaultResolution;
    int m_BaseMapResolution = kDefaultResolution;
};
