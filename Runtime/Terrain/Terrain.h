#pragma once
// Terrain (class 218): the component that places a terrain asset (TerrainData) in a scene with
// the settings that decide how it is drawn. While enabled on an active game object it is listed
// by the terrain manager and its game object is a user of the asset, so the asset's changes reach
// it (OnTerrainChanged); it keeps one renderer record per camera that culled it, made on first
// use and dropped after 100 frames without use, when its camera is gone, when the terrain moved,
// or when the asset changed in a way that needs it. Changes are gathered and applied once per
// culling pass (ApplyDelayedChanges), except a flush, which drops the renderers at once.
//
// Invariants: the renderer records are empty while the terrain is not listed by the manager;
// each record's camera is held by instance ID, so a destroyed camera drops its record instead of
// leaving a dangling pointer.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"
#include "Runtime/Terrain/TerrainLightmaps.h"

class SplatMaterials;

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;

// The parts of a terrain that are drawn: bits of Terrain's editor render flags.
enum TerrainRenderFlags
{
    kTerrainDrawHeightmap = 1,
    kTerrainDrawTrees = 2,
    kTerrainDrawDetails = 4,
    kTerrainDrawAll = 7
};

class Terrain : public Behaviour
{
    REGISTER_CLASS(Terrain, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Terrain)

public:
    // A terrain's renderers for one camera.
    struct CameraRenderers
    {
        int cameraID;
        std::shared_ptr<TerrainRenderer> terrainRenderer; // shared with its queued patches
        std::shared_ptr<DetailRenderer> detailRenderer;
        int lastUsedFrame;
        std::shared_ptr<TreeRenderer> treeRenderer; // made at the first pass that draws trees
    };

    static constexpr int kUnusedRendererFrames = 100;
    static constexpr int kNoLightmap = 0xFFFF;

    Terrain(MemLabelId label, ObjectCreationMode mode);
    ~Terrain() override;

    // The asset's message "OnTerrainChanged" reaches the component natively (OnTerrainChanged).
    static void InitializeClass();

    void Reset() override;
    void SmartReset() override { Reset(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // The asset: a new one drops the renderers and, while listed, moves the user entry.
    void SetTerrainData(PPtr<TerrainData> data);
    TerrainData* GetTerrainData() const;
    int GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }

    // Lightmaps: -1 is none; a value that does not fit 16 bits is refused with an error (none).
    // which: 0 the baked lightmap, 1 the realtime one.
    void SetLightmapIndex(int index, int which);
    int GetLightmapIndex() const;
    int GetRealtimeLightmapIndex() const;
    // Moves the baked index by offset, when there is one (a terrain without lightmap keeps none).
    void ShiftLightmapIndex(int offset);
    void SetLightmapTilingOffset(const Vector4f& tilingOffset, int which);
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    // Where the terrain's realtime lightmap coordinates (0..1 across it) land in its realtime
    // lightmap: the realtime tiling and offset applied after the dynamic UV scale-offset.
    Vector4f GetRealtimeLightmapST() const;
    // What its terrain and detail renderers give the renderers they queue: both indices, the
    // baked tiling-offset and the realtime scale-offset above. A change of an index or a
    // tiling-offset reaches every renderer record at once.
    TerrainLightmaps GetRendererLightmaps() const;

    // left (-x), top (+z), right (+x), bottom (-z); null for none.
    void SetNeighbors(const Terrain* left, const Terrain* top, const Terrain* right, const Terrain* bottom);
    // The neighbours as instance IDs, in that order (0 for none).
    const int* GetNeighborIDs() const { return m_NeighborIDs; }

    // The height in world units above the terrain's position under a world position; 0 with an
    // error without an asset.
    float SampleHeight(const Vector3f& worldPosition) const;
    // The heightmap's bounds at the terrain's position; a zero box there without an asset.
    AABB GetWorldBounds() const;

    // Renderer records. GetCameraRenderers makes the record on first use (null when the camera
    // does not draw the terrain's layer or there is no asset) and marks it used this frame.
    CameraRenderers* GetCameraRenderers(const Camera& camera);
    TerrainRenderer* GetTerrainRendererForCamera(const Camera& camera);
    void CollectUnusedRenderers();
    void CleanupRenderers();
    size_t GetCameraRendererCount() const { return m_CameraRenderers.size(); }

    // The asset's change notification: a flush drops the renderers at once, other bits wait
    // for ApplyDelayedChanges, which the culling pass runs.
    void OnTerrainChanged(TerrainChangedFlags flags);
    void ApplyDelayedChanges();
    // Completes delayed height edits: the uncomputed patch errors are computed and the renderers
    // read the new errors and bounds.
    void ApplyDelayedHeightmapModification();
    TerrainChangedFlags GetDirtyFlags() const { return m_DirtyFlags; }

    // Called by each culling pass: a move since the last pass drops the renderers, which are
    // made again at the new position.
    void FollowTransformPosition();

    // Settings (stored).
    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    void SetHeightmapPixelError(float error) { m_HeightmapPixelError = error; }
    int GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    void SetHeightmapMaximumLOD(int level) { m_HeightmapMaximumLOD = level; }
    float GetBasemapDistance() const { return m_SplatMapDistance; }
    void SetBasemapDistance(float distance) { m_SplatMapDistance = distance; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    float GetTreeDistance() const { return m_TreeDistance; }
    void SetTreeDistance(float distance) { m_TreeDistance = distance; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    void SetTreeBillboardDistance(float distance) { m_TreeBillboardDistance = distance; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    void SetTreeCrossFadeLength(float length) { m_TreeCrossFadeLength = length; }
    int GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    void SetTreeMaximumFullLODCount(int count) { m_TreeMaximumFullLODCount = count; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float distance) { m_DetailObjectDistance = distance; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    // Clamped to [0, 1].
    void SetDetailObjectDensity(float density);
    // Handed to the detail renderers: only the detail patches near the camera are kept (run time).
    bool GetCollectDetailPatches() const { return m_CollectDetailPatches; }
    void SetCollectDetailPatches(bool collect) { m_CollectDetailPatches = collect; }
    // The detail renderer of the camera's record; null without one.
    DetailRenderer* GetDetailRendererForCamera(const Camera& camera);
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    // Whether the trees take their probes from the terrain's baked probe set.
    bool GetBakeLightProbesForTrees() const { return m_BakeLightProbesForTrees; }
    void SetBakeLightProbesForTrees(bool bake) { m_BakeLightProbesForTrees = bake; }
    void SetDrawTreesAndFoliage(bool draw) { m_DrawTreesAndFoliage = draw; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    bool GetDrawHeightmap() const { return m_DrawHeightmap; }
    void SetDrawHeightmap(bool draw) { m_DrawHeightmap = draw; }
    // The material settings; while enabled each reaches the splat materials (SplatMaterials.h).
    int GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int type);
    PPtr<Kavri::Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Kavri::Material> material);
    ColorRGBA32 GetLegacySpecular() const { return m_LegacySpecular; }
    void SetLegacySpecular(ColorRGBA32 specular);
    float GetLegacyShininess() const { return m_LegacyShininess; }
    void SetLegacyShininess(float shininess);
    bool GetUseDefaultSmoothness() const { return m_UseDefaultSmoothness; }
    void SetUseDefaultSmoothness(bool use);
    float GetDefaultSmoothness() const { return m_DefaultSmoothness; }
    // Clamped to [0, 1].
    void SetDefaultSmoothness(float smoothness);
    // The materials the patches are drawn with: null while the terrain is not enabled.
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterials.get(); }
    // The base-map material (far patches); null without one.
    Kavri::Material* GetBaseMapMaterial() const;
    int GetEditorRenderFlags() const { return m_EditorRenderFlags; }
    void SetEditorRenderFlags(int flags) { m_EditorRenderFlags = flags; }

private:
    void MoveUser(TerrainData* from, TerrainData* to) const;
    void CreateSplatMaterials();
    void ForwardMaterialTemplate();
    float SmoothnessForMaterials() const { return m_UseDefaultSmoothness ? m_DefaultSmoothness : -1.0f; }
    Vector3f GetPosition() const;
    // The lightmaps (GetRendererLightmaps) into the record's terrain and detail renderers, or
    // every record's.
    void ForwardLightmaps(CameraRenderers& record) const;
    void ForwardLightmaps();

    bool m_AddedToManager = false;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    PPtr<TerrainData> m_TerrainData;
    float m_HeightmapPixelError;
    int m_HeightmapMaximumLOD;
    float m_SplatMapDistance;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_DetailObjectDensity;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    int m_ReflectionProbeUsage;
    int m_MaterialType;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    bool m_UseDefaultSmoothness;
    float m_DefaultSmoothness;
    PPtr<Kavri::Material> m_MaterialTemplate;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;
    bool m_BakeLightProbesForTrees;
    int m_NeighborIDs[4] = {0, 0, 0, 0};
    int m_EditorRenderFlags;
    bool m_CollectDetailPatches = true;
    TerrainChangedFlags m_DirtyFlags = kTerrainChangedNone;
    std::vector<CameraRenderers> m_CameraRenderers;
    std::unique_ptr<SplatMaterials> m_SplatMaterials; // made while enabled
};
