#pragma once
// SplatDatabase: the splat layers of a terrain asset and the alphamap textures that weight them,
// four layers per texture (layer i in channel i % 4 of texture i / 4: red, green, blue, alpha),
// with the resolutions of the alphamaps and of the distant base map. It also keeps two textures
// of its own, made at run time and never stored: the base map (the layers' colours blended by
// their weights over the whole terrain, drawn at distance) and the specular/metallic base map.
//
// Invariants once loaded data was checked: both resolutions lie within [16, 2048], and the list
// of alphamap textures has an entry (possibly null, meaning zero weight) for every group of four
// layers, so a layer's texture can be looked up without a bounds check. Weights read from an
// alphamap texture that is missing, not a Texture2D or not of the alphamap resolution read 0.
// Messages are attached to the owning asset.
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Terrain/TerrainStoredTypes.h"

class Heightmap;
class Object;

class SplatDatabase
{
public:
    DECLARE_SERIALIZE(SplatDatabase)

    static constexpr int kMinimumResolution = 16;
    static constexpr int kMaximumResolution = 2048;
    static constexpr int kDefaultResolution = 512;
    static constexpr int kLayersPerAlphamap = 4;
    // The most layers loaded data may hold: each four need an alphamap texture made at load, so a
    // damaged count must not make thousands of them.
    static constexpr size_t kMaximumLoadedLayers = 256;

    // owner: the asset whose messages these are; heightmap: its heightmap, which gives the
    // terrain size (either may be null in tests of the stored form alone).
    explicit SplatDatabase(const Object* owner = nullptr, const Heightmap* heightmap = nullptr)
        : m_Owner(owner), m_Heightmap(heightmap)
    {
    }
    // Frees base maps built on the loading thread and never taken over by AwakeFromLoad (they have
    // no instance ID, so nothing else can reach them); registered ones are the owner's Cleanup's.
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Brings loaded values into the invariants, with a warning naming the asset for each repair.
    void CheckLoadedData(const Object& owner);
    // On the loading thread, right after the asset was read: builds both base maps there when every
    // layer and alphamap texture is already loaded, as textures without instance IDs (nothing on
    // the main thread sees them yet). Otherwise it does nothing, and AwakeFromLoad builds them.
    void AwakeFromLoadThreaded();
    // After a load: makes the alphamap textures the layers need and are missing, then takes over
    // the base maps the loading thread built (instance IDs, hide flags, clamping, upload) when
    // they were built from what the asset still holds after its checks; else builds them.
    void AwakeFromLoad();
    // Destroys both base maps (the owner calls it when it goes away).
    void Cleanup();

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    // Replaces the layers: alphamap textures are made (the very first full of layer 0's weight,
    // the others empty) or destroyed to match, painted weights of kept layers stay, and the base
    // maps are rebuilt.
    void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
    int GetDepth() const { return static_cast<int>(m_Splats.size()); }
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    Texture2D* GetAlphaTexture(int index) const;
    int GetAlphaTextureCount() const { return static_cast<int>(m_AlphaTextures.size()); }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    // Each clamped to [16, 2048]. A new alphamap resolution refills every alphamap texture (the
    // first layer full everywhere, painted weights lost); both rebuild the base maps.
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    // Both resolutions as a stored asset holds them (each clamped to [16, 2048]), nothing rebuilt:
    // for writers of terrain assets.
    void SetStoredResolutions(int alphamapResolution, int baseMapResolution);
    // The number of alphamap textures the layers need.
    size_t GetAlphamapTexturesNeeded() const;

    // Weights of a rectangle of alphamap texels as floats in [0, 1]: element
    // (row * width + col) * depth + layer. The caller keeps the rectangle inside the alphamap.
    void GetAlphamaps(int x, int y, int width, int height, float* out) const;
    // Writes them (same layout) and marks the base map dirty; it is rebuilt when next needed.
    void SetAlphamaps(int x, int y, int width, int height, const float* in);

    // The base maps, null until built and registered (one built on the loading thread reads null
    // until AwakeFromLoad takes it over).
    Texture2D* GetBasemap() const;
    Texture2D* GetSpecularMetallicBasemap() const;
    // threaded: on the loading thread (see AwakeFromLoadThreaded).
    void RecalculateBasemap(bool threaded = false);
    void RecalculateBasemapIfDirty();
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }

    // The weights of every alphamap texel as bytes, texel-major (a * a * depth, a the alphamap
    // resolution, which a first alphamap texture of another size corrects first).
    void ReadAlphamapBytes(std::vector<uint8_t>& weights, bool threaded = false);

private:
    // A new alphamap texture of the alphamap resolution filled with the colour; null on failure.
    Texture2D* CreateAlphamapTexture(const ColorRGBAf& fill);
    void FillAlphamapTexture(Texture2D& texture, const ColorRGBAf& fill) const;
    int OwnerID() const;
    static Texture2D* OwnedTexture(int instanceID);
    // The texture of an ID when it is a Texture2D; on the loading thread through the thread-safe
    // lookup, which also finds objects of the load in progress.
    static Texture2D* ResolveTexture2D(int instanceID, bool threaded);

    // What a base map is built from besides the textures: one built on the loading thread is kept
    // only when the asset's checks at AwakeFromLoad changed none of it.
    struct BasemapInputs
    {
        int depth = -1;
        int alphamapResolution = 0;
        int baseMapResolution = 0;
        Vector3f size;
        bool operator==(const BasemapInputs& other) const;
    };
    BasemapInputs CurrentBasemapInputs() const;
    // True when the loading thread can build the base maps: sane counts and resolutions, no base
    // map registered yet, and every texture needed loaded and a Texture2D.
    bool CanBuildBasemapThreaded() const;
    void DestroyPendingBasemaps();

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    // The base maps, owned and run time only, by instance ID: an owned texture that something else
    // destroyed (a scene's clean-up) reads as missing and is made again, never used after its end.
    int m_BaseMapID = 0;
    int m_SpecularMetallicBaseMapID = 0;
    // Base maps the loading thread built, owned here until AwakeFromLoad registers or frees them,
    // with the inputs they were built from.
    Texture2D* m_PendingBaseMap = nullptr;
    Texture2D* m_PendingSpecularMetallicBaseMap = nullptr;
    BasemapInputs m_PendingInputs;
    const Object* m_Owner;        // the owning asset, not owned
    const Heightmap* m_Heightmap; // the owner's, not owned
    int m_AlphamapResolution = kDefaultResolution;
    int m_BaseMapResolution = kDefaultResolution;
    bool m_BaseMapDirty = true;
};
