/*
 * Puts the objects of the two deferred paths in order and draws them, mostly through a batch
 * renderer. Sorting comes first, because the walks save pass setups where objects with equal keys
 * lie side by side. The first geometry walk also sorts out the objects that must go to the forward
 * path and grows the receiver bounds that the light stage later takes. The pre-pass path then
 * walks the same sorted list a second time after lighting, to read the light buffer. In both walks
 * the batch is flushed before the pass, its keywords or the stencil reference change, since
 * objects already added must be drawn with the state they were added under.
 */
#include "Runtime/RenderLoops/DeferredObjectPasses.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/DeferredStencil.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/DeferredTargets.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The scene's light-probe flags as the cull noted them (looked up afresh without a cull).
SceneLightProbeFlags DeferredSceneProbeFlags(const RenderLoop& loop)
{
    if (loop.m_CullResults == nullptr)
        return GetSceneLightProbeFlags();
    SceneLightProbeFlags flags;
    flags.tetrahedralized = loop.m_CullResults->lightProbesTetrahedralized;
    flags.present = loop.m_CullResults->lightProbesPresent;
    return flags;
}

// Compares the costly state first and the distance last, so that objects which can share a setup
// end up next to each other. The first field that differs decides.
bool DeferredObjectBefore(const RenderObjectData& a, const RenderObjectData& b, bool usePriority)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices;
    // The comparison is turned round here: the higher batch index comes first. Objects of one
    // static batch still end up adjacent.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // Comparing instance IDs instead of pointers keeps the order independent of memory addresses.
    // An object without a material counts as ID 0.
    const int materialA = a.material != nullptr ? a.material->GetInstanceID() : 0;
    const int materialB = b.material != nullptr ? b.material->GetInstanceID() : 0;
    if (materialA != materialB)
        return materialA < materialB;
    // Priority settles ties of distance and nothing else. With distances 5 and 5 and priorities 1
    // and 3, the object of priority 3 goes first; with distances 5 and 8, the one at 8 goes first
    // whatever the priorities are.
    if (usePriority && a.sortDistance == b.sortDistance && a.distanceSortPriority != b.distanceSortPriority)
        return a.distanceSortPriority > b.distanceSortPriority;
    return a.sortDistance > b.sortDistance;
}

// The sub-shader of the object for a path (light-mode group 3 pre-pass, 4 deferred), or -1.
int PathSubShader(const RenderObjectData& object, int group)
{
    // The low 15 bits hold the sub-shader and bit 15 the mirrored flag that MakeBatchKey reads. A
    // value of 0x8002 therefore means sub-shader 2 with the flag set.
    const int chosen = object.subShaderIndex & 0x7FFF;
    // A chosen index past the shader's sub-shaders gives -1, so the object is handled like one
    // without a sub-shader for the path and the index is not used on the array.
    if (chosen != kSubShaderNotChosen)
        return chosen < int(object.shader->subShaders.size()) ? chosen : -1;
    return object.shader->pathSubShaders[group];
}

// Asked for objects whose key equals the last one, as a changed key flushes anyway. Mode 1 breaks
// the batch at each such object, mode 2 while the object has a LOD fade other than 0.
bool DisablesBatchingForFade(const RuntimeShader& shader, float lodFade)
{
    return shader.batchingMode == 1 || (shader.batchingMode == 2 && lodFade != 0.0f);
}

// The batch key of the object walks: an object that agrees draws without setting its pass up.
struct DeferredBatchKey
{
    const Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    // No object that reaches the key has a sub-shader below 0, so a default key differs from the
    // first object and forces its full setup.
    int subShader = -2;
    uint32_t propertyHash = 0;
    int mirrored = -1;
    float lodFade = -1.0f;
    uint32_t lightmapIndices = 0;

    // The pass index and the stencil value are not part of the key. The walks compare those per
    // pass, since one object can have several passes.
    bool Equals(const DeferredBatchKey& o) const
    {
        return material == o.material && shader == o.shader && subShader == o.subShader &&
               propertyHash == o.propertyHash && mirrored == o.mirrored && LODFadeEqual(lodFade, o.lodFade) &&
               lightmapIndices == o.lightmapIndices;
    }
};

DeferredBatchKey MakeBatchKey(const RenderObjectData& object, int subShader)
{
    const BaseRenderer& renderer = *object.visibleNode->renderer;
    DeferredBatchKey key;
    key.material = object.material;
    key.shader = object.shader;
    key.subShader = subShader;
    // Renderers without custom properties share the hash 0, so they can batch with one another.
    key.propertyHash = renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
    key.mirrored = object.subShaderIndex >> 15;
    key.lodFade = object.visibleNode->lodFade;
    key.lightmapIndices = object.lightmapIndices;
    return key;
}

// Whether an object lies entirely beyond the shadow distance.
bool BeyondShadowDistance(const RenderObjectData& object, const Matrix4x4f& view, float shadowDistance)
{
    // A quick way out: taking the extent off the depth can only lower it, so such an object cannot
    // lie entirely beyond.
    if (object.cameraDepth <= shadowDistance)
        return false;
    const Vector3f& e = object.visibleNode->transform.worldAABB.GetExtent();
    // Half the size of the box along the view's depth axis. With the row (0, 0.6, 0.8) and the
    // extents (1, 2, 5) it is 1.2 + 4 = 5.2, so an object at depth 50 starts at 44.8: beyond a
    // shadow distance of 40, but not beyond one of 45.
    const float extent =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return object.cameraDepth - extent > shadowDistance;
}

// Two opposite corners are enough to grow an axis-aligned bound by the whole box.
void EncapsulateNode(MinMaxAABB& bounds, const VisibleNode& node)
{
    const AABB& box = node.transform.worldAABB;
    bounds.Encapsulate(box.GetCenter() - box.GetExtent());
    bounds.Encapsulate(box.GetCenter() + box.GetExtent());
}

} // namespace

namespace DeferredLoopImpl
{
// Sorts the caller's list in place, so later walks over it see the same order. std::sort is not
// stable: objects that tie in every compared field may come out in either order.
void SortDeferredObjects(std::vector<RenderObjectData>& objects, bool usePriority)
{
    std::sort(objects.begin(), objects.end(), [usePriority](const RenderObjectData& a, const RenderObjectData& b) {
        return DeferredObjectBefore(a, b, usePriority);
    });
}

// forwardReceivers is reset here, while forward and receiverBounds are only added to. The caller
// must pass those two in the state they should grow from.
void RenderObjectsWithStencil(RenderLoop& loop, std::vector<RenderObjectData>& objects, int group, int lightMode,
                              const LightLayerStencilMap& map, std::vector<RenderObjectData>& forward,
                              bool& forwardReceivers, MinMaxAABB& receiverBounds, bool perObjectProperties)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    // The cull's own distance is preferred, so that the objects judged beyond it here agree with
    // the shadow cull; the camera's value stands in when there was no such cull.
    const float shadowDistance = loop.m_CullResults != nullptr && loop.m_CullResults->shadowCullData != nullptr
                                     ? loop.m_CullResults->shadowCullData->shadowDistance
                                     : loop.m_Camera.CalculateShadowDistance();
    const DeviceStencilState* baseStencil = BaseStencilState(device);
    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    PerObjectReflectionProbeCache probeCache(batch);
    // Taken before an object applies its own probes, so the fallback stays the same for the whole
    // walk.
    const ReflectionProbeBlendData defaultProbes = probeCache.GetCurrent();
    ReflectionProbeBlendData objectProbes;
    const RenderSettings* settings = GetRenderSettingsPtr();
    SphericalHarmonicsL2 ambientSH;
    ambientSH.SetZero();
    if (settings != nullptr)
        ambientSH = settings->GetFinalAmbientProbe();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    if (perObjectProperties)
        SetLightmapDecodeVectors(lightmapSettings, device);
    const SceneLightProbeFlags probes = DeferredSceneProbeFlags(loop);
    SphericalHarmonicsL2 objectSH;
    // A guess at one object in sixteen: 800 objects reserve room for 50. A longer forward list
    // just grows.
    forward.reserve(objects.size() / 16);
    forwardReceivers = false;

    DeferredBatchKey key;
    int lastPass = -1;
    uint32_t lastStencil = 0;
    const ChannelAssigns* channels = nullptr;
    for (RenderObjectData& object : objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const bool beyond = BeyondShadowDistance(object, loop.m_WorldToCamera, shadowDistance);
        const bool receives = !beyond && renderer.GetReceiveShadows();
        const int subShader = PathSubShader(object, group);
        if (subShader < 0)
        {
            // Objects bound for the forward list count as receivers too, so the bounds handed to
            // the light stage cover them.
            if (receives)
            {
                EncapsulateNode(receiverBounds, node);
                forwardReceivers = true;
            }
            forward.push_back(object);
            continue;
        }
        const DeferredBatchKey next = MakeBatchKey(object, subShader);
        bool stateChanged = false;
        if (!next.Equals(key))
        {
            // Must come before the fade keywords change, or the objects still waiting in the batch
            // would be drawn with the new object's keywords.
            batch.Flush();
            key = next;
            stateChanged = true;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        else if (perObjectProperties && DisablesBatchingForFade(*object.shader, node.lodFade))
            batch.Flush();
        // Needed by the G-buffer pass alone. In the pre-pass path these per-object values are
        // applied in PrePassFinalPass.
        if (perObjectProperties)
        {
            lightmapCache.Apply(renderer, object.staticBatchIndex);
            GetRendererProbeSH(node, ambientSH, probes.present, objectSH);
            shCache.Apply(objectSH);
        }
        // Each object's reflection probes (the manager's choice for its bounds), bound when they
        // differ from the last object's.
        GetRendererReflectionProbes(renderer, node.transform.worldAABB, defaultProbes, objectProbes);
        probeCache.Apply(objectProbes);
        // The pre-pass reads the renderer's static lightmap index, the G-buffer pass the record's.
        const bool lightmapped = perObjectProperties ? (object.lightmapIndices & 0xFFFF) < 0xFFFE
                                                     : (renderer.GetLightmapIndices().GetPacked() & 0xFFFE) != 0xFFFE;
        const bool probeLit = RendererUsesLightProbes(renderer, probes.tetrahedralized, probes.present);
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            if (sub.passes[j]->lightMode != lightMode)
                continue;
            // Both forms of the lightmap test refuse 0xFFFE and 0xFFFF in the low 16 bits: the
            // second masks out bit 0, so the two values become one. An index such as 3 passes
            // either test.
            const uint32_t stencil = GetObjectStencilValue(lightmapped || probeLit, beyond, renderer.GetLayer(), map);
            bool setUp = stateChanged;
            // The last pass and stencil value carry over from object to object. Where a sub-shader
            // has two matching passes, 0 and 1, the objects run 0, 1, 0, 1, and each step flushes
            // and sets up again even with equal keys.
            if (int(j) != lastPass || stencil != lastStencil)
            {
                batch.Flush();
                stateChanged = setUp = true;
            }
            if (setUp)
            {
                SetupRendererLightmaps(lightmapSettings, object.lightmapIndices, context, device);
                channels = SetPassWithShader(*object.material, int(j), *object.shader, context, subShader);
                // The object's value is added to the bits of the device's inactive reference,
                // which stay set.
                device.SetStencilState(baseStencil, int(uint32_t(device.GetInactiveStencilRef()) | stencil));
                lastPass = int(j);
                lastStencil = stencil;
            }
            if (receives)
                EncapsulateNode(receiverBounds, node);
            // channels outlives the object: a following object with the same key, pass and stencil
            // value reuses it. If the setup gave null, such objects are skipped as well.
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, *channels);
        }
    }
    // The last run of objects is still waiting in the batch when the loop ends.
    batch.Flush();
}

RenderTexture* RenderBasePassDepth(RenderLoop& loop, std::vector<RenderObjectData>& objects)
{
    RenderTexture* depth = GetTempTarget(-1, -1, kDepthFormat24, kRTFormatDepth, 0, 1, "Deferred BasePassDepth");
    if (depth == nullptr)
        return nullptr;
    RenderTexture::SetActive(depth);
    loop.SetTempTexture(kBuiltinRTBasePassDepth, depth);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(loop.m_WorldToCamera);
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    for (RenderObjectData& object : objects)
    {
        // The shader's own pre-pass sub-shader: the record's choice is not used here.
        const int subShader = object.shader->pathSubShaders[3];
        if (subShader < 0 || size_t(subShader) >= object.shader->subShaders.size())
            continue;
        const VisibleNode& node = *object.visibleNode;
        SetupLODFadeKeywords(device, context, node.lodFade);
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            if (sub.passes[j]->lightMode != kLightModePrepassBase)
                continue;
            const ChannelAssigns* channels =
                SetPassWithShader(*object.material, int(j), *object.shader, context, subShader);
            if (channels == nullptr)
                continue;
            // No batch renderer is at work here, so the world matrix has to be set by hand before
            // the direct Render call.
            ApplyObjectWorldMatrix(device, node.transform.worldMatrix, int(node.transform.transformType));
            node.renderer->Render(object.subsetIndex, *channels);
        }
    }
    return depth;
}

void RenderForwardObjectsIntoDepth(std::vector<RenderObjectData>& forward, RenderSurfaceHandle color,
                                   RenderSurfaceHandle depth, bool includeAll)
{
    if (forward.empty())
        return;
    std::vector<const RenderObjectData*> drawn;
    for (const RenderObjectData& object : forward)
        if (includeAll || (object.visibleNode->renderer->GetReceiveShadows() && object.shader->pathSubShaders[2] >= 0))
            drawn.push_back(&object);
    // Both early returns leave the active target as it was.
    if (drawn.empty())
        return;
    RenderTexture::SetActive(1, &color, depth, nullptr, 0, -1, 0);
    // The depth passes of the objects (shadow-caster passes) are drawn by the depth-texture
    // object pass, which is not built yet; the surfaces are bound as that pass expects them.
    GetGfxDevice().SetGlobalDepthBias(0.0f, 0.0f);
}

void PrePassFinalPass(RenderLoop& loop, std::vector<RenderObjectData>& objects, const CameraTarget& target,
                      RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    device.SetUserBackfaceMode(false);
    ActivateCameraTarget(target);
    // sRGB conversion on write is for linear colour without HDR, and for a target that takes it; a
    // camera target without a texture counts as one that does. It is switched off again at the
    // end.
    device.SetSRGBWrite(!hdr && linear && (target.texture == nullptr || target.texture->GetSRGBReadWrite()));
    ClearCameraNoSkybox(loop.m_Camera, true);
    // The fallbacks stand for a buffer in which no light drew: white, or black in HDR, the same
    // values MakeFakeLightBuffer clears to.
    if (lightBuffer != nullptr)
        SetGlobalTexture("_LightBuffer", lightBuffer);
    else
        SetGlobalTextureRaw("_LightBuffer", hdr ? static_cast<Texture*>(GetBlackTexture()) : GetWhiteTexture());
    // Raised once the target is cleared and the light buffer bound, so commands attached to the
    // event find both in place.
    InvokeCameraEvent(loop.m_Camera, kCameraEventBeforeFinalPass);

    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    SphericalHarmonicsL2 ambientSH;
    ambientSH.SetZero();
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambientSH = settings->GetFinalAmbientProbe();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    SetLightmapDecodeVectors(lightmapSettings, device);
    const SceneLightProbeFlags probes = DeferredSceneProbeFlags(loop);
    SphericalHarmonicsL2 objectSH;
    DeferredBatchKey key;
    int lastPass = -1;
    const ChannelAssigns* channels = nullptr;
    for (RenderObjectData& object : objects)
    {
        const int subShader = PathSubShader(object, 3);
        // These objects went to the forward list in the base pass, so passing over them here loses
        // nothing.
        if (subShader < 0)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const DeferredBatchKey next = MakeBatchKey(object, subShader);
        bool stateChanged = false;
        if (!next.Equals(key))
        {
            batch.Flush();
            key = next;
            stateChanged = true;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        lightmapCache.Apply(renderer, object.staticBatchIndex);
        GetRendererProbeSH(node, ambientSH, probes.present, objectSH);
        shCache.Apply(objectSH);
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            if (sub.passes[j]->lightMode != kLightModePrepassFinal)
                continue;
            bool setUp = stateChanged;
            if (int(j) != lastPass)
            {
                batch.Flush();
                stateChanged = setUp = true;
                lastPass = int(j);
            }
            if (setUp)
            {
                SetupRendererLightmaps(lightmapSettings, object.lightmapIndices, context, device);
                channels = SetPassWithShader(*object.material, int(j), *object.shader, context, subShader);
            }
            if (channels != nullptr)
                batch.Add(renderer, node, object.subsetIndex, *channels);
        }
    }
    // Flushed before the event, so that commands attached to it run after the last object is
    // drawn.
    batch.Flush();
    InvokeCameraEvent(loop.m_Camera, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
}
} // namespace DeferredLoopImpl
