#pragma once
// BaseRenderer: the one view of a drawable object that culling, the render loops, shadows and
// the probes work with. Two families derive from it: the Renderer components (Runtime/Renderers)
// and the one-frame intermediate renderers made by immediate draw requests.
//
// It keeps the renderer's cached transform information (the local-to-world matrix and the
// bounds in local and world space, refreshed by the first reader after either dirty flag is
// set), its kind, shadow modes, lightmap indices and scale/offsets, probe settings, the packed
// sorting key and the per-object material property overrides. It owns nothing.
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/PPtr.h"

class ChannelAssigns;
class MaterialPropertyBlock;
class Transform;
struct RenderMultipleMeshData;
namespace Kavri
{
class Material;
}

// The renderer component (Runtime/Renderers, above this layer and the rendering layer). Layers
// below it store pointers to renderers (the occlusion data's baked renderers) knowing only this
// declaration; every file that names PPtr<Renderer> sees this type name.
class Renderer;
template<> struct PPtrTypeName<Renderer>
{
    static const char* Get() { return "PPtr<Renderer>"; }
};

enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSkippedByObjectPasses = 3,
    kRendererSprite = 4,
    kRendererLegacyParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10
};

enum ShadowCastingMode : uint8_t
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
    kShadowCastingTwoSided = 2,
    kShadowCastingShadowsOnly = 3
};

// The two lightmap slots.
enum LightmapType
{
    kStaticLightmap = 0,
    kDynamicLightmap = 1,
    kLightmapTypeCount = 2
};

enum LightProbeMode
{
    kLightProbeModeOff = 0,
    kLightProbeModeBlend = 1,
    kLightProbeModeSpecified = 2
};

enum ReflectionProbeUsage
{
    kReflectionProbesOff = 0,
    kReflectionProbesBlend = 1,
    kReflectionProbesBlendAndSkybox = 2,
    kReflectionProbesSimple = 3
};

// The static and dynamic lightmap indices; 0xFFFF is "no lightmap". As one word: the static
// index in the low 16 bits, the dynamic one in the high 16.
struct LightmapIndices
{
    static const uint16_t kNoLightmap = 0xFFFF;
    uint16_t indices[kLightmapTypeCount] = {kNoLightmap, kNoLightmap};

    uint32_t GetPacked() const { return uint32_t(indices[0]) | (uint32_t(indices[1]) << 16); }
    bool IsStaticLightmapped() const { return indices[kStaticLightmap] < 0xFFFE; }
};

// A renderer's cached transform information.
struct TransformInfo
{
    Matrix4x4f worldMatrix;      // local-to-world matrix of the rendering transform
    AABB worldAABB;              // the local bounds moved into world space
    AABB localAABB;              // bounds in the renderer's own space
    TransformType transformType; // the kind of worldMatrix

    TransformInfo()
        : worldMatrix(Matrix4x4f::identity), worldAABB(AABB::zero), localAABB(AABB::zero), transformType(kScaleNone)
    {
    }
};

// The packed sorting key: (layer value + 0x8000) << 16 | (order + 0x8000), both signed 16-bit,
// so an unsigned comparison orders by layer value, then by order.
inline uint32_t MakeGlobalLayeringData(int16_t layerValue, int16_t order)
{
    return (uint32_t(uint16_t(int32_t(layerValue) + 0x8000)) << 16) | uint32_t(uint16_t(int32_t(order) + 0x8000));
}
const uint32_t kDefaultGlobalLayeringData = 0x80008000u;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type = kRendererUnknown);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = default;
    BaseRenderer& operator=(const BaseRenderer&) = default;

    // Draws material slot subsetIndex (a component renderer: its sub-mesh) with the channel
    // bindings of the pass.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual bool AllowsBatching() const { return false; }
    // Draws several instances of one renderer class, merged into one submission when the data's
    // dynamic batching flag is set.
    virtual void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels);
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Kavri::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }
    virtual uint16_t GetDistanceSortPriority() const { return 0; }

    // Refreshes the transform information first when either dirty flag is set.
    // Inline: asked for every drawn renderer every frame, and mostly nothing is dirty.
    const TransformInfo& GetTransformInfo()
    {
        if (m_TransformDirty || m_BoundsDirty)
            RefreshTransformInfoIfDirty();
        return m_TransformInfo;
    }
    const TransformInfo& GetTransformInfoDoNotUpdate() const { return m_TransformInfo; }
    void GetWorldAABB(AABB& result);
    void GetLocalAABB(AABB& result);
    // Runs UpdateTransformInfo and clears both flags when either is set.
    void RefreshTransformInfoIfDirty();
    bool IsTransformInfoDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }

    uint32_t GetLayerMask() const { return 1u << (GetLayer() & 31); }
    RendererType GetRendererType() const { return m_RendererType; }
    bool IsRenderer() const { return m_RendererType < kRendererIntermediate; }
    bool IsIntermediateRenderer() const { return m_RendererType > kRendererBillboard; }
    // Legacy particles, trails, lines and particle systems: camera-facing strips and quads whose
    // normals do not describe a surface, so their shadow casters get no normal-offset bias.
    bool CastsShadowsWithoutNormalOffset() const
    {
        return m_RendererType >= kRendererLegacyParticle && m_RendererType <= kRendererParticleSystem;
    }

    ShadowCastingMode GetShadowCastingMode() const { return ShadowCastingMode(m_CastShadows); }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    int GetLightProbeMode() const { return m_LightProbeMode; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }
    // The tetrahedron light-probe interpolation last found the renderer in (the probe code
    // reads and writes it); for a specified probe, the probe's index.
    int& GetLastLightProbeTetIndex() { return m_LastLightProbeTetIndex; }
    int GetSpecifiedLightProbeIndex() const { return m_LastLightProbeTetIndex; }

    MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    // A block the renderer does not own (intermediate renderers point at their own copy).
    void SetCustomPropertiesShared(MaterialPropertyBlock* block) { m_CustomProperties = block; }
    uint32_t GetCustomPropertiesHash() const;
    uint32_t GetGlobalLayeringData() const { return m_GlobalLayeringData; }
    void SetGlobalLayeringData(uint32_t data) { m_GlobalLayeringData = data; }

    const LightmapIndices& GetLightmapIndices() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndex(LightmapType type = kStaticLightmap) const { return m_LightmapIndex.indices[type]; }
    // -1 for no lightmap.
    int GetLightmapIndexInt(LightmapType type = kStaticLightmap) const;
    const Vector4f& GetLightmapST(LightmapType type = kStaticLightmap) const { return m_LightmapTilingOffset[type]; }
    const Vector4f* GetLightmapSTArray() const { return m_LightmapTilingOffset; }
    // -1 stores "no lightmap"; any other value outside 0..65535 stores "no lightmap" and logs
    // "Lightmap index must be less than 65535". True when the stored index changed.
    bool SetLightmapIndexIntNoDirty(int index, LightmapType type = kStaticLightmap);
    void SetLightmapSTNoDirty(const Vector4f& scaleOffset, LightmapType type = kStaticLightmap)
    {
        m_LightmapTilingOffset[type] = scaleOffset;
    }

    // The renderer's side of the renderer scene: the handle of its node there (-1 while it has
    // none); the scene tells it when the node moves.
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }

protected:
    // Recomputes the world matrix, the local and world bounds and the transform type.
    virtual void UpdateTransformInfo() = 0;

    Vector4f m_LightmapTilingOffset[kLightmapTypeCount];
    LightmapIndices m_LightmapIndex;
    RendererType m_RendererType;
    uint8_t m_CastShadows = kShadowCastingOn;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    int m_ReflectionProbeUsage = kReflectionProbesOff;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_GlobalLayeringData = kDefaultGlobalLayeringData;
    int m_LightProbeMode = kLightProbeModeOff;
    int m_LastLightProbeTetIndex = -1;
    PPtr<Transform> m_ProbeAnchor;
    int m_SceneHandle = -1;
};
