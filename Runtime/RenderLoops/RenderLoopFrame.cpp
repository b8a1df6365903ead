// One frame of a camera's render loop (RenderLoop.h): BuildRenderObjects and DoRenderLoop.
#include "Runtime/RenderLoops/RenderLoop.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/DeferredDepthExtras.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/RenderLoops/ObjectPasses.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// What a render object needs of its material, found once per material and frame: the material,
// the shader it draws with (null: the object is left out), the sub-shader and the queue.
struct MaterialLookup
{
    int32_t instanceID = 0;
    Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    int subShader = kSubShaderNotChosen;
    int queue = 0;
};

// Materials met while building one frame's render objects, by instance ID (direct-mapped: a
// clash only costs a second look-up). Renderers share few materials, so most look-ups hit.
class MaterialLookupCache
{
public:
    const MaterialLookup& Find(int32_t instanceID, const RuntimeShader* replacement, int replacementTag)
    {
        MaterialLookup& slot = m_Slots[uint32_t(instanceID) * 2654435761u >> (32 - kSlotBits)];
        if (slot.instanceID == instanceID && instanceID != 0)
            return slot;
        slot = MaterialLookup();
        slot.instanceID = instanceID;
        slot.material = PPtr<Kavri::Material>(instanceID);
        // An empty slot, or one whose material does not load, draws with the default material.
        if (slot.material == nullptr)
            slot.material = Kavri::Material::GetDefault();
        if (slot.material == nullptr)
            return slot;
        const RuntimeShader* shader = GetMaterialRuntimeShader(*slot.material);
        if (shader == nullptr)
            return slot;
        int queue = slot.material->GetCustomRenderQueue();
        if (replacement != nullptr)
        {
            const int subShader = GetReplacementSubShaderIndex(*shader, replacement, replacementTag);
            if (subShader < 0)
                return slot;
            if (queue < 0)
            {
                const int tagged = replacement->subShaders[size_t(subShader)].renderQueue;
                queue = tagged >= 0 ? tagged : int(kQueueGeometry);
            }
            slot.subShader = subShader;
            shader = replacement;
        }
        else if (queue < 0)
            queue = shader->shaderRenderQueue;
        slot.shader = shader;
        slot.queue = queue;
        return slot;
    }

private:
    enum
    {
        kSlotBits = 6
    };
    MaterialLookup m_Slots[1 << kSlotBits];
};
} // namespace

void BuildRenderObjects(RenderLoop& loop, const CullResults& results)
{
    const Matrix4x4f& view = loop.m_WorldToCamera;
    // With a replacement shader every material draws the replacement's sub-shader whose tag has
    // the material shader's value; materials without a match are left out.
    const Shader* replacementShader = results.replacementShaderID != 0
                                          ? dynamic_pptr_cast<Shader>(Object::IDToPointer(results.replacementShaderID))
                                          : nullptr;
    const RuntimeShader* replacement = replacementShader != nullptr ? replacementShader->GetRuntimeShader() : nullptr;
    MaterialLookupCache materials;
    const size_t nodeCount = results.visibleNodes.size();
    for (size_t n = 0; n < nodeCount; ++n)
    {
        const VisibleNode& node = results.visibleNodes[n];
        // The renderers lie apart in memory: fetch a few nodes ahead.
        if (n + 4 < nodeCount)
            __builtin_prefetch(results.visibleNodes[n + 4].renderer);
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetRendererType() == kRendererSkippedByObjectPasses)
            continue;
        const Vector3f c = node.transform.worldAABB.GetCenter();
        const float z = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        float sortDistance;
        if (loop.m_SortOrthographic)
            sortDistance = z;
        else
        {
            const Vector3f d = c - loop.m_CameraPosition;
            sortDistance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        sortDistance -= renderer->GetSortingFudge();
        const int mirrored = (int(node.transform.transformType) & 4) != 0 ? 0x8000 : 0;
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            const MaterialLookup& lookup =
                materials.Find(renderer->GetMaterial(i).GetInstanceID(), replacement, results.replacementTag);
            if (lookup.shader == nullptr)
                continue; // no shader, or no replacement sub-shader
            Kavri::Material* material = lookup.material;
            const RuntimeShader* shader = lookup.shader;
            const int subShader = lookup.subShader;
            const int queue = lookup.queue;
            RenderObjectData object;
            object.material = material;
            object.queueIndex = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            object.subShaderIndex = uint16_t(subShader | mirrored);
            object.materialIndex = uint16_t(i);
            object.lightmapIndices = renderer->GetLightmapIndices().GetPacked();
            object.staticBatchIndex = renderer->GetStaticBatchIndex();
            object.sortDistance = sortDistance;
            object.cameraDepth = -z;
            object.visibleNode = &node;
            object.shader = shader;
            object.distanceSortPriority = renderer->GetDistanceSortPriority();
            object.sortingKey = renderer->GetGlobalLayeringData();
            object.customPropertiesHash =
                renderer->GetCustomProperties() != nullptr ? renderer->GetCustomPropertiesHash() : 0;
            (queue > kQueueOpaqueLast ? loop.m_Transparent : loop.m_Opaque).push_back(object);
        }
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, bool suppressQueueRenderables)
{
    loop.m_CullResults = &results;
    // The passes may change the wireframe mode (the light stages and shadow maps draw solid); the
    // caller's comes back at the end.
    const bool wireframe = IsGfxDevice() && GetGfxDevice().GetWireframe();
    loop.PrepareFrame(suppressQueueRenderables, results.replacementShaderID != 0);
    BuildRenderObjects(loop, results);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    loop.m_QueueMin = 0;
    loop.m_QueueMax = kQueueTransparentFirst;
    // The deferred paths hand back the objects without a sub-shader for them; those draw forward
    // over the lit image and join the depth textures the path made.
    DeferredLoopResult deferred;
    if (renderingPath == 2 || renderingPath == 3)
    {
        if (renderingPath == 2)
            DoPrePassRenderLoop(loop, loop.m_Opaque, results.activeLights, linear, deferred);
        else
            DoDeferredRenderLoop(loop, loop.m_Opaque, results.activeLights, linear, deferred);
        RenderForwardObjectsAfterDeferred(loop, deferred, linear);
        deferred.forwardObjects.clear();
    }
    else if (renderingPath == 0)
        DoForwardVertexRenderLoop(loop, loop.m_Opaque, true, linear, true);
    else
        DoForwardShaderRenderLoop(loop, loop.m_Opaque, true, false, linear, true);

    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(linear);
    RenderCameraSkybox(loop.m_Camera);
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(false);

    loop.RenderImageFilters(loop.m_Camera.GetTargetTexture(), true);

    loop.m_QueueMin = kQueueTransparentFirst;
    loop.m_QueueMax = kQueueLast;
    if (renderingPath == 0)
        DoForwardVertexRenderLoop(loop, loop.m_Transparent, false, linear, false);
    else
        DoForwardShaderRenderLoop(loop, loop.m_Transparent, false, false, linear, false);
    RenderTransparentDepthExtras(loop, deferred, loop.m_Transparent, GetCullReplacement(results));
    loop.m_CullResults = nullptr;
    if (IsGfxDevice())
        GetGfxDevice().SetWireframe(wireframe);
}
