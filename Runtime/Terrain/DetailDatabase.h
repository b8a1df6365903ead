#pragma once
// DetailDatabase: the detail layers (grass and detail meshes) of a terrain asset. The terrain is
// divided into m_PatchCount x m_PatchCount patches (patch (x, y) at x + y * m_PatchCount), each
// of m_PatchSamples x m_PatchSamples samples; a patch lists the layers present in it and, per
// listed layer, one count (0 .. 255) per sample. Its stored record also carries the waving-grass
// settings and the tree lists, which live in the tree database it is given.
//
// Invariants once loaded data was checked: m_PatchCount lies within [0, 10000] and
// m_PatchSamples within [8, 1000]; there are exactly m_PatchCount^2 patches; every listed layer
// names an existing prototype, once per patch, with m_PatchSamples^2 counts.
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"
#include "Runtime/Terrain/TerrainStoredTypes.h"

class Object;
class Texture2D;
class TreeDatabase;

class DetailDatabase
{
public:
    DECLARE_SERIALIZE(DetailDatabase)

    static constexpr int kMaximumPatchCount = 10000;
    // The samples of the whole grid along a side (patch count x samples a patch): a grid of
    // 10000 x 10000 patches would ask for gigabytes of patch records.
    static constexpr int kMaximumDetailResolution = 4096;
    static constexpr int kMinimumPatchSamples = 8;
    static constexpr int kMaximumPatchSamples = 1000;

    // owner: the asset whose users hear of painted details (may be null).
    explicit DetailDatabase(TreeDatabase* trees, TerrainChangeListener* owner = nullptr)
        : m_TreeDatabase(trees), m_Owner(owner)
    {
    }
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    // Brings loaded values into the invariants: sizes out of range are clamped with a warning; a
    // patch list that does not match the patch count is refused with an error (the terrain then
    // has no details); a patch whose layers or counts disagree with the prototypes and the sample
    // count loses its details with a warning.
    void CheckLoadedData(const Object& owner);

    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    // A new empty grid: patch count resolution / perPatch and perPatch samples, each clamped (a
    // resolution above kMaximumDetailResolution is lowered to it with a warning).
    void SetDetailResolution(int resolution, int perPatch);
    // Counts of the detail grid (samples x along the terrain's x, y along its z; the whole grid
    // is patch count x patch samples a side). The rectangle is cut to the grid; samples of the
    // area outside it are left as they are (GetLayer) or ignored (SetLayer).
    // GetLayer: the layer's counts into out[(row) * width + column] of the rectangle.
    void GetLayer(int x, int y, int width, int height, int layer, int* out) const;
    // SetLayer: counts (clamped to 0 .. 255) from values, laid out as GetLayer's; a layer whose
    // counts in a patch all become 0 leaves the patch. Users hear kTerrainChangedDropDirtyDetails.
    // An unknown layer or an empty grid is refused with an error.
    void SetLayer(int x, int y, int width, int height, int layer, const int* values);
    // The layers present in the patches the rectangle touches, ascending.
    std::vector<int> GetSupportedLayers(int x, int y, int width, int height) const;
    void ResetDirtyDetails();
    // A patch without counts; a patch written by the SetLayer under way.
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;

    // The prototypes (DetailPrototypes.cpp). SetDetailPrototypes copies them, prepares them and
    // makes every user drop its renderers (kTerrainChangedFlushAll).
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    // Prepares every prototype's run-time mesh (a grass quad for a texture, the prefab's mesh
    // otherwise; a prototype that cannot be prepared draws nothing, silently) and packs their
    // textures into the atlas, whose rectangles the uvs are moved into.
    void RefreshPrototypes();
    void RefreshPrototypesIfDirty()
    {
        if (m_IsPrototypesDirty)
            RefreshPrototypes();
    }
    void SetPrototypesDirty() { m_IsPrototypesDirty = true; }
    bool ArePrototypesDirty() const { return m_IsPrototypesDirty; }
    // Drops count blocks of prototypes that no longer exist, each missing index reported once.
    void RemoveInvalidLayers(const Object& owner);
    // Not available in the player: an error, nothing changes.
    void RemoveDetailPrototype(int index);
    // The atlas the prototypes' textures were packed into: the database's own run-time texture,
    // held by instance ID, so one destroyed by others reads as missing and is made again.
    Texture2D* GetAtlasTexture() const;
    // Destroys the atlas (and one the loading thread built and nobody took over).
    void Cleanup();

    // On the loading thread, while the asset is read: when every texture of the stored atlas
    // list (the prototypes' textures in order) is already loaded, packs them into an atlas that
    // has no instance ID yet. The next RefreshPrototypes takes it over (an ID, hide flags,
    // clamping, the uvs moved into its rectangles, the upload) when its prototypes collect
    // exactly those textures, and packs afresh otherwise.
    void AwakeFromLoadThreaded();
    // The textures the loading thread packs, in prototype order (written with the asset).
    const std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }
    void SetPreloadTextureAtlasData(const std::vector<PPtr<Texture2D>>& textures)
    {
        m_PreloadTextureAtlasData = textures;
    }
    // The loading thread's atlas while nobody has taken it over (null otherwise).
    const Texture2D* GetPendingAtlas() const { return m_PendingAtlas; }

    // The generator the patch builder re-seeds for every sample.
    Rand& GetRandom() { return m_Random; }

    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

private:
    void DestroyPendingAtlas();
    bool PatchIsConsistent(const DetailPatch& patch) const;
    // The most patches a side with the current samples per patch.
    int MaximumPatchCount() const;

    // The patches and local sample ranges a rectangle covers, for each one calls visit(patch,
    // px, py, columns [c0, c1), rows [r0, r1)).
    template<class Visit> void ForEachPatchIn(int x, int y, int width, int height, Visit&& visit) const;

    TreeDatabase* m_TreeDatabase;   // not owned: the asset's tree database, stored in this record
    TerrainChangeListener* m_Owner; // not owned: the asset, told of painted details
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = kMinimumPatchSamples;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    bool m_IsPrototypesDirty = true;
    int m_AtlasTextureID = 0; // run time: the atlas, owned
    // Built on the loading thread (no instance ID yet), with the textures it packed and where.
    Texture2D* m_PendingAtlas = nullptr;
    std::vector<int> m_PendingAtlasTextures;
    std::vector<Rectf> m_AtlasRects;
    Rand m_Random = Rand(0);
};
