/*
 * Draws what a camera's culling found. DoRenderLoop gathers a render object for each usable
 * material of the visible renderers, split into an opaque and a transparent list, then runs the
 * opaque objects, skybox, image filters and transparent objects. Both lists go through
 * RunForwardLoop, which collects lights, turns objects into passes, sorts them and draws them,
 * setting pass state only where it differs from the previous entry. The RenderLoop object carries
 * camera data, queue range and cull results between the steps, so PrepareFrame comes before
 * BuildRenderObjects. Render objects point into the cull results, which must outlive the loop.
 */
#include "Runtime/Rendering/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/ForwardLights.h"
#include "Runtime/Rendering/LightingHooks.h"
#include "Runtime/Rendering/MaterialPass.h"
#include "Runtime/Rendering/PerObjectProperties.h"
#include "Runtime/Rendering/QualitySettings.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderKeywords.h"

void RenderLoop::PrepareFrame(bool suppressQueueRenderables, bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_RenderRect = m_Camera.GetCameraRect(true);
    const int sortMode = m_Camera.GetSortMode();
    // Sort mode 1 forces sorting by distance from the camera position, 2 forces sorting by view
    // depth, and other values follow the camera's own projection.
    m_SortOrthographic = sortMode == 1 ? false : sortMode == 2 ? true : m_Camera.GetOrthographic();
    m_SuppressQueueRenderables = suppressQueueRenderables;
    m_HasReplacementShader = hasReplacementShader;
    m_Opaque.clear();
    m_Transparent.clear();
}

// Decides whether two fades can share a draw state. Fades of opposite sign never match, nor does 0
// match a fade other than 0.
bool LODFadeEqual(float a, float b)
{
    const int signA = (a > 0.0f) - (a < 0.0f), signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    // The remaining fades match when they lie in the same sixteenth: 0.50 and 0.55 both give 8,
    // while 0.57 gives 9.
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}

bool ForwardLightsBlockEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    // Two null blocks do not match either; DrawStateKey::LightsEqual handles the case of both null
    // before it calls this.
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    // Lights are compared by address and position, pixel lights first, then vertex lights.
    const ActiveLight* const* lightsA = a->GetLights();
    const ActiveLight* const* lightsB = b->GetLights();
    for (int i = 0; i < a->pixelLightCount + a->vertexLightCount; ++i)
        if (lightsA[i] != lightsB[i])
            return false;
    return std::fabs(a->lastPixelLightFade - b->lastPixelLightFade) <= 1e-6f &&
           std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
}

namespace
{
int ShaderSortID(const RenderObjectData& o)
{
    return o.material != nullptr ? o.material->GetShaderPPtr().GetInstanceID() : 0;
}

int MaterialSortID(const RenderObjectData& o) { return o.material != nullptr ? o.material->GetInstanceID() : 0; }
} // namespace

void BuildRenderObjects(RenderLoop& loop, const CullResults& results)
{
    const Matrix4x4f& view = loop.m_WorldToCamera;
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetRendererType() == kRendererSkippedByObjectPasses)
            continue;
        const Vector3f c = node.transform.worldAABB.GetCenter();
        // The view-space z of the box centre, from the third row of the matrix. It falls as the
        // object moves away, hence cameraDepth is stored as -z.
        const float z = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        float sortDistance;
        if (loop.m_SortOrthographic)
            sortDistance = z;
        else
        {
            const Vector3f d = c - loop.m_CameraPosition;
            // Negated so that larger means nearer, as with z above: centres 3 and 5 units away
            // give -9 and -25. The square root is not needed for ordering.
            sortDistance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        }
        // A positive fudge makes the object sort as if farther away.
        sortDistance -= renderer->GetSortingFudge();
        // The flag travels in the top bit of subShaderIndex, next to the 15 bits of the index;
        // ChooseSubShader keeps it and the draw loop shifts it out.
        const int mirrored = (int(node.transform.transformType) & 4) != 0 ? 0x8000 : 0;
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Kavri::Material* material = renderer->GetMaterial(i);
            if (material == nullptr)
                continue; // no default material exists to stand in for a missing one
            const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
            if (shader == nullptr)
                continue;
            // A negative custom queue means the material sets none. The result also picks the
            // list: queues above kQueueOpaqueLast are transparent.
            int queue = material->GetCustomRenderQueue();
            if (queue < 0)
                queue = shader->shaderRenderQueue;
            RenderObjectData object;
            object.material = material;
            object.queueIndex = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            object.subShaderIndex = uint16_t(kSubShaderNotChosen | mirrored);
            object.materialIndex = uint16_t(i);
            object.lightmapIndices = renderer->GetLightmapIndices().GetPacked();
            object.staticBatchIndex = renderer->GetStaticBatchIndex();
            object.sortDistance = sortDistance;
            object.cameraDepth = -z;
            // Points into the cull results; NodeLights later recovers the node's index from this
            // address, so it must not be a copy.
            object.visibleNode = &node;
            object.shader = shader;
            object.distanceSortPriority = renderer->GetDistanceSortPriority();
            object.sortingKey = renderer->GetGlobalLayeringData();
            (queue > kQueueOpaqueLast ? loop.m_Transparent : loop.m_Opaque).push_back(object);
        }
    }
}

namespace
{
// One pass of one object: the object index and the pass word (pass index, light mode << 8, bit
// 24 the object's first pass, bit 25 an object of two or more passes; the vertex-lit loop uses
// bits 16 and 17 instead of 24 and 25 and no light mode).
struct ForwardPassEntry
{
    int32_t objectIndex;
    uint32_t passWord;
};

enum
{
    kForwardFirstPass = 1u << 24,
    kForwardMultiPass = 1u << 25,
    kVertexFirstPass = 1u << 16,
    kVertexMultiPass = 1u << 17
};

int PassIndexOf(uint32_t word) { return int(word & 0xFF); }
// Yields 0 in the vertex-lit loop, whose words carry no light mode.
int LightModeOf(uint32_t word) { return int((word >> 8) & 0xFF); }

// An entry with its sort keys copied next to it, so that the sort reads no render object: the
// layer/order key with the queue, whether it is the object's first pass, the lightmaps, the
// static batch (descending in the forward loop, ascending in the vertex-lit one), the shader and
// material instance IDs, the pass, the distance and priority, the material slot.
struct SortedPass
{
    uint64_t layerAndQueue;
    uint32_t lightmap;
    uint32_t staticBatch;
    uint32_t shader;
    uint32_t material;
    float distance;
    uint16_t priority;
    uint16_t materialIndex;
    uint8_t pass;
    uint8_t notFirst;
    int32_t objectIndex;
    uint32_t passWord;
};

// Signed instance IDs in unsigned order.
uint32_t OrderedID(int32_t id) { return uint32_t(id) ^ 0x80000000u; }

SortedPass MakeSortedPass(const RenderObjectData& o, const ForwardPassEntry& entry, uint32_t firstPassBit,
                          bool vertexLit)
{
    SortedPass sorted;
    // The sorting key fills the upper half and so outranks the queue. Adding 0x8000 keeps a signed
    // 16-bit queue from going negative: 2000 becomes 34768.
    sorted.layerAndQueue = uint64_t(o.sortingKey) << 32 | uint32_t(int32_t(o.queueIndex) + 0x8000);
    // The vertex-lit loop sorts by the low 16 bits only, the half that RunForwardLoop tests for a
    // lightmap.
    sorted.lightmap = vertexLit ? (o.lightmapIndices & 0xFFFF) : o.lightmapIndices;
    sorted.staticBatch = vertexLit ? OrderedID(o.staticBatchIndex) : ~OrderedID(o.staticBatchIndex);
    // OrderedID flips the sign bit, which puts negative IDs below positive ones: -1 becomes
    // 0x7FFFFFFF and 0 becomes 0x80000000. The constant takes the shader out of the vertex-lit
    // order.
    sorted.shader = vertexLit ? 0u : OrderedID(ShaderSortID(o));
    sorted.material = OrderedID(MaterialSortID(o));
    sorted.distance = o.sortDistance;
    sorted.priority = o.distanceSortPriority;
    sorted.materialIndex = o.materialIndex;
    sorted.pass = uint8_t(PassIndexOf(entry.passWord));
    sorted.notFirst = (entry.passWord & firstPassBit) != 0 ? 0 : 1;
    sorted.objectIndex = entry.objectIndex;
    sorted.passWord = entry.passWord;
    return sorted;
}

// Lightmaps, static batch, shader, material and pass, in that order; 0 when all are equal.
int CompareState(const SortedPass& a, const SortedPass& b)
{
    if (a.lightmap != b.lightmap)
        return a.lightmap < b.lightmap ? -1 : 1;
    if (a.staticBatch != b.staticBatch)
        return a.staticBatch < b.staticBatch ? -1 : 1;
    if (a.shader != b.shader)
        return a.shader < b.shader ? -1 : 1;
    if (a.material != b.material)
        return a.material < b.material ? -1 : 1;
    if (a.pass != b.pass)
        return a.pass < b.pass ? -1 : 1;
    return 0;
}

// Opaque: layer/order and queue, first passes first, the state keys, then front to back.
bool OpaqueBefore(const SortedPass& a, const SortedPass& b)
{
    if (a.layerAndQueue != b.layerAndQueue)
        return a.layerAndQueue < b.layerAndQueue;
    // First passes of a queue are drawn before its later passes, so an additive pass finds its
    // object's first pass already drawn.
    if (a.notFirst != b.notFirst)
        return a.notFirst < b.notFirst;
    // State outranks distance: entries that can share state end up next to each other, and front
    // to back only orders entries of equal state.
    if (const int state = CompareState(a, b))
        return state < 0;
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.priority != b.priority)
        return a.priority > b.priority;
    // std::sort does not keep equal elements in order; the object index makes the result the same
    // each time.
    return a.objectIndex < b.objectIndex;
}

// Transparent: layer/order and queue, back to front, then the object's passes together.
bool TransparentBefore(const SortedPass& a, const SortedPass& b)
{
    if (a.layerAndQueue != b.layerAndQueue)
        return a.layerAndQueue < b.layerAndQueue;
    // Distance outranks state here, because blending needs what is behind to be drawn first.
    // Smaller values are farther away.
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.priority != b.priority)
        return a.priority < b.priority;
    // Slots of one renderer share the distance, so within a queue the slot number orders them,
    // with the passes of one slot before those of the next.
    if (a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.notFirst != b.notFirst)
        return a.notFirst < b.notFirst;
    if (const int state = CompareState(a, b))
        return state < 0;
    return a.objectIndex < b.objectIndex;
}

// Whether a pass of the light mode is drawn: forward sub-shaders take "ALWAYS", "FORWARDBASE"
// and, with pixel lights, "FORWARDADD"; vertex-lit ones "ALWAYS", "VERTEX" unlightmapped and the
// lightmapped vertex modes lightmapped.
bool AcceptPass(int lightMode, bool vertexLitSubShader, bool lightmapped, bool rgbmLightmaps, bool hasPixelLights)
{
    // The lightmapped argument decides among the vertex modes, so a vertex-lit object gets the
    // lightmapped or the plain variant, not both.
    switch (lightMode)
    {
        case kLightModeAlways: return true;
        case kLightModeVertex: return vertexLitSubShader && !lightmapped;
        case kLightModeVertexLM: return vertexLitSubShader && lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return vertexLitSubShader && lightmapped && rgbmLightmaps;
        case kLightModeForwardBase: return !vertexLitSubShader;
        case kLightModeForwardAdd: return !vertexLitSubShader && hasPixelLights;
        default: return false;
    }
}

// The camera renderables of the run's queue range, called between the objects at their queue.
class QueueRenderables
{
public:
    // The iterator only moves forward, so each renderable is called at most once in a run.
    QueueRenderables(const RenderLoop& loop)
        : m_Loop(loop), m_It(GetRenderManager().GetCameraRenderables().begin()), m_LastQueue(loop.m_QueueMin)
    {
    }

    // Before an object of this queue: every renderable up to it when the queue is new.
    bool CatchUp(int queue, BatchRenderer& batch)
    {
        // Objects sort by layer before queue, so the queue can fall again; a queue already reached
        // calls nothing.
        if (queue <= m_LastQueue)
            return false;
        // Objects still held in the batch belong before the callbacks and are drawn first.
        batch.Flush();
        if (!m_Loop.m_SuppressQueueRenderables)
            CallWhile([queue](int key) { return key <= queue; });
        m_LastQueue = queue;
        return true;
    }

    // Calls the renderables that no object's queue reached, up to but not including m_QueueMax, so
    // that they run even when the list has no objects.
    void Finish()
    {
        if (m_Loop.m_SuppressQueueRenderables)
            return;
        const auto& map = GetRenderManager().GetCameraRenderables();
        const int start = m_Loop.m_QueueMin;
        while (m_It != map.end() && m_It->first < start)
            ++m_It;
        const int end = m_Loop.m_QueueMax;
        CallWhile([end](int key) { return key < end; });
    }

private:
    template<class Predicate> void CallWhile(Predicate predicate)
    {
        const auto& map = GetRenderManager().GetCameraRenderables();
        while (m_It != map.end() && predicate(m_It->first))
        {
            // The entry is copied and the iterator moved on before the call, so nothing is read
            // from the entry after the callback.
            const RenderManager::CameraRenderable renderable = m_It->second;
            ++m_It;
            if (m_Loop.m_CullResults != nullptr)
                renderable.callback(renderable.object, *m_Loop.m_CullResults);
        }
    }

    const RenderLoop& m_Loop;
    RenderManager::CameraRenderableMap::const_iterator m_It;
    int m_LastQueue;
};

// The state the previous entry left on the device; an entry that agrees draws without setting
// its pass up again, so the batch renderer can merge it with the previous one.
struct DrawStateKey
{
    const Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    int subShader = -1;
    uint32_t propertyHash = 0;
    int mirrored = -1;
    float lodFade = -1.0f;
    uint32_t lightmapIndices = 0;
    // This default and pass -1 match no real entry, so the first entry sets up its state.
    int lightMode = kLightModeCount + 1;
    int pass = -1;
    // The forward loop's light block of the object, or the vertex-lit loop's light list.
    const ForwardLightsBlock* block = nullptr;
    const ActiveLight* const* vertexLights = nullptr;
    int vertexLightCount = -1;

    bool Equals(const DrawStateKey& o) const
    {
        return material == o.material && shader == o.shader && subShader == o.subShader &&
               propertyHash == o.propertyHash && mirrored == o.mirrored && LODFadeEqual(lodFade, o.lodFade) &&
               lightmapIndices == o.lightmapIndices && lightMode == o.lightMode && pass == o.pass && LightsEqual(o);
    }

private:
    bool LightsEqual(const DrawStateKey& o) const
    {
        // If either side has a light block, the blocks decide. Otherwise the light lists do; two
        // entries that have no lists both hold count -1 and match.
        if (block != nullptr || o.block != nullptr)
            return ForwardLightsBlockEqual(block, o.block);
        if (vertexLightCount != o.vertexLightCount)
            return false;
        for (int i = 0; i < vertexLightCount; ++i)
            if (vertexLights[i] != o.vertexLights[i])
                return false;
        return true;
    }
};

// Offset 0 is a valid block position, so the largest value marks an object without lights.
const size_t kNoLightBlock = ~size_t(0);

// The node's sorted lights from the cull's per-object lists (none without them).
const PerObjectLight* NodeLights(const CullResults* cull, const VisibleNode& node, int& count)
{
    count = 0;
    if (cull == nullptr || cull->visibleNodes.empty() || cull->perObjectLightOffsets.empty())
        return nullptr;
    const VisibleNode* first = cull->visibleNodes.data();
    // Only nodes stored in this cull's array have an index in its light lists.
    if (&node < first || &node >= first + cull->visibleNodes.size())
        return nullptr;
    const size_t index = size_t(&node - first);
    if (index + 1 >= cull->perObjectLightOffsets.size())
        return nullptr;
    // The offsets hold one more value than there are nodes: with 0, 3, 3, 5 node 0 has lights 0 to
    // 2, node 1 has none and node 2 has lights 3 and 4.
    const int32_t begin = cull->perObjectLightOffsets[index];
    const int32_t end = cull->perObjectLightOffsets[index + 1];
    if (begin < 0 || end <= begin || size_t(end) > cull->perObjectLights.size())
        return nullptr;
    count = end - begin;
    return cull->perObjectLights.data() + begin;
}

bool DisablesBatching(const RuntimeShader& shader, float lodFade)
{
    // Mode 1 turns batching off altogether; mode 2 does so only for objects in a LOD fade.
    return shader.batchingMode == 1 || (shader.batchingMode == 2 && lodFade != 0.0f);
}

// The sub-shader the loop draws (stored in the object for later runs), or -1: the active one,
// else the vertex-lit fallback (vertexLit set).
int ChooseSubShader(RenderObjectData& object, bool& vertexLit)
{
    vertexLit = false;
    int chosen = object.subShaderIndex & 0x7FFF;
    if (chosen == kSubShaderNotChosen)
    {
        chosen = object.shader->activeSubShader;
        if (chosen < 0 || chosen >= int(object.shader->subShaders.size()))
            return -1;
        // Only the low 15 bits change, so the mirrored flag set in BuildRenderObjects survives.
        object.subShaderIndex = uint16_t((object.subShaderIndex & 0x8000) | chosen);
    }
    if (chosen >= int(object.shader->subShaders.size()))
        return -1;
    const uint32_t groups = object.shader->subShaders[size_t(chosen)].lightModeGroups;
    // A sub-shader with vertex passes and no forward ones is drawn the vertex-lit way.
    vertexLit = (groups & 1u) != 0 && (groups & 4u) == 0;
    return chosen;
}

// The fixed-function lights from a light list; none without a lighting layer.
void SetVertexLights(const LightingHooks& lighting, const ActiveLight* const* lights, int count, GfxDevice& device)
{
    // With no lights the device's are switched off, or the lights of the previous object would
    // stay on.
    if (lighting.setLightShaderParameters != nullptr && lights != nullptr && count > 0)
        lighting.setLightShaderParameters(count, lights);
    else
        device.DisableLights(0);
}

// The height the device's viewports are flipped against: the camera's target, else the window.
int TargetHeight(const RenderLoop& loop)
{
    const RenderTexture* target = loop.m_Camera.GetTargetTexture();
    return target != nullptr ? int(target->GetHeight()) : int(GetRenderManager().GetWindowRect().height);
}

void RestoreScissor(GfxDevice& device, bool on, const RectInt& rect)
{
    if (on)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

void SetSRGBWriteForRun(RenderLoop& loop, GfxDevice& device, bool linearColorSpace, bool& sRGBWrite)
{
    const RenderTexture* target = loop.m_Camera.GetTargetTexture();
    // Conversion on write applies only in linear color space, and then for the window or a target
    // flagged as sRGB.
    sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    device.SetSRGBWrite(sRGBWrite);
}

// Common body of both loops, in stages: lights per object, accepted passes as entries, sort,
// prologue, draws, epilogue. The vertexLoop flag picks the pass-word bits, the kind of light
// record and the sort keys; the opaque flag picks the sort order and the camera events.
void RunForwardLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque, bool disableDynamicBatching,
                    bool linearColorSpace, bool clearFrameBuffer, bool vertexLoop)
{
    // Without a device the whole run is dropped, with its camera events and queue renderables.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t firstBit = vertexLoop ? kVertexFirstPass : kForwardFirstPass;
    const uint32_t multiBit = vertexLoop ? kVertexMultiPass : kForwardMultiPass;

    // The objects' lights: one ForwardLightsBlock per object in the forward loop, one
    // {count, pointers} record in the vertex-lit loop, all in one buffer. Without a lighting
    // layer no object gets lights.
    const LightingHooks& lighting = GetLightingHooks();
    CullResults* cull = loop.m_CullResults;
    const RenderSettings* settings = GetRenderSettingsPtr();
    dynamic_array<uint8_t> lightBlocks(kMemTempAlloc);
    lightBlocks.reserve(objects.size() * (vertexLoop ? 16 : 140));
    // Offsets and not pointers are kept, because the buffer may move when a later object's block
    // is appended.
    std::vector<size_t> blockOffsets(objects.size(), kNoLightBlock);
    ForwardLightSettings lightSettings;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        lightSettings.pixelLightLimit = quality->GetCurrent().pixelLightCount;
    if (settings != nullptr)
        std::copy(settings->GetFinalAmbientProbe().sh, settings->GetFinalAmbientProbe().sh + 27,
                  lightSettings.ambientSH);
    const bool objectLights = cull != nullptr && (vertexLoop ? lighting.writeVertexLitLights != nullptr
                                                             : lighting.setupObjectLights != nullptr);
    // The job has to finish before NodeLights reads the per-object light lists below.
    if (objectLights)
        SyncJobGroup(cull->perObjectLightsJob);

    std::vector<ForwardPassEntry> entries;
    entries.reserve(objects.size() * 2);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& object = objects[i];
        bool vertexLitSubShader = false;
        const int subShader = ChooseSubShader(object, vertexLitSubShader);
        if (subShader < 0)
            continue;
        // Masking the lowest bit makes both 0xFFFE and 0xFFFF mean no lightmap; index 3 becomes 2
        // and counts as lightmapped.
        const bool lightmapped = (object.lightmapIndices & 0xFFFE) != 0xFFFE;
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        bool hasPixelLights = false;
        if (objectLights)
        {
            int lightCount = 0;
            const PerObjectLight* nodeLights = NodeLights(cull, *object.visibleNode, lightCount);
            // The block starts at the current end of the buffer, so the offset is read before the
            // write.
            blockOffsets[i] = lightBlocks.size();
            if (vertexLoop)
                lighting.writeVertexLitLights(lightBlocks, nodeLights, lightCount, cull->activeLights);
            else
            {
                lightSettings.flags =
                    (lightmapped ? uint32_t(kForwardLightsLightmapped) : 0u) |
                    (vertexLitSubShader ? uint32_t(kForwardLightsVertexLit) : 0u) |
                    (!vertexLitSubShader && !sub.hasForwardAddPass ? uint32_t(kForwardLightsNoAdditivePass) : 0u);
                lighting.setupObjectLights(lightBlocks, nodeLights, lightCount, cull->activeLights, *object.visibleNode,
                                           lightSettings);
                // This feeds AcceptPass: an object without pixel lights gets no additive entries.
                hasPixelLights = GetForwardLightsBlock(lightBlocks, blockOffsets[i]).pixelLightCount != 0;
            }
        }
        int accepted = 0;
        // Counting stops at two, since the multi-pass bit only needs to know whether there is more
        // than one.
        for (const RuntimePassRef& pass : sub.passes)
            if (AcceptPass(pass->lightMode, vertexLitSubShader, lightmapped, false, hasPixelLights) && ++accepted == 2)
                break;
        bool first = true;
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            const int mode = sub.passes[p]->lightMode;
            if (!AcceptPass(mode, vertexLitSubShader, lightmapped, false, hasPixelLights))
                continue;
            // Pass 2 with light mode value 3 gives 0x302 in the forward loop, before the flag
            // bits.
            uint32_t word = uint32_t(p) | (vertexLoop ? 0u : uint32_t(mode) << 8);
            if (accepted >= 2)
                word |= multiBit;
            if (first)
                word |= firstBit;
            first = false;
            entries.push_back(ForwardPassEntry{int32_t(i), word});
        }
    }
    std::vector<SortedPass> sorted;
    sorted.reserve(entries.size());
    for (const ForwardPassEntry& entry : entries)
        sorted.push_back(MakeSortedPass(objects[size_t(entry.objectIndex)], entry, firstBit, vertexLoop));
    if (opaque)
        std::sort(sorted.begin(), sorted.end(),
                  [](const SortedPass& a, const SortedPass& b) { return OpaqueBefore(a, b); });
    else
        std::sort(sorted.begin(), sorted.end(),
                  [](const SortedPass& a, const SortedPass& b) { return TransparentBefore(a, b); });
    for (size_t i = 0; i < sorted.size(); ++i)
        entries[i] = ForwardPassEntry{sorted[i].objectIndex, sorted[i].passWord};

    // Prologue.
    Camera& camera = loop.m_Camera;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    bool sRGBWrite = false;
    device.SetViewMatrix(loop.m_WorldToCamera);
    SetSRGBWriteForRun(loop, device, linearColorSpace, sRGBWrite);
    if (clearFrameBuffer)
        camera.ClearNoSkybox(false);
    if (settings != nullptr)
        settings->SetupAmbient();
    camera.InvokeCameraEvent(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    SphericalHarmonicsL2 ambientSH = settings != nullptr ? settings->GetFinalAmbientProbe() : zeroSH;
    QueueRenderables renderables(loop);
    DrawStateKey key;
    const ChannelAssigns* channels = nullptr;
    // Light rectangles change the device's scissor, so the state before the loop is noted for
    // RestoreScissor.
    const bool savedScissorOn = device.IsScissorEnabled();
    RectInt savedScissor;
    if (savedScissorOn)
        device.GetScissorRect(savedScissor);

    for (const ForwardPassEntry& entry : entries)
    {
        RenderObjectData& object = objects[size_t(entry.objectIndex)];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        renderables.CatchUp(object.queueIndex, batch);

        DrawStateKey next;
        next.material = object.material;
        next.shader = object.shader;
        next.subShader = object.subShaderIndex & 0x7FFF;
        // The hash stands for the renderer's custom properties; 0 is used when it has none.
        next.propertyHash = renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
        next.mirrored = object.subShaderIndex >> 15;
        next.lodFade = node.lodFade;
        next.lightmapIndices = object.lightmapIndices;
        next.lightMode = LightModeOf(entry.passWord);
        next.pass = PassIndexOf(entry.passWord);
        const size_t blockOffset = blockOffsets[size_t(entry.objectIndex)];
        const ForwardLightsBlock* block = nullptr;
        if (blockOffset != kNoLightBlock)
        {
            if (vertexLoop)
                next.vertexLights = GetVertexLitLights(lightBlocks, blockOffset, next.vertexLightCount);
            else
                next.block = block = &GetForwardLightsBlock(lightBlocks, blockOffset);
        }
        // Objects of a static batch are exempt. Others are not merged when they have several
        // accepted passes or when the caller disables dynamic batching.
        const bool noBatch = object.staticBatchIndex == 0 && ((entry.passWord & multiBit) || disableDynamicBatching);
        // An additive entry counts as a change even if its key is equal, because it sets the pass
        // up per light.
        const bool stateChanged = next.lightMode == kLightModeForwardAdd || !next.Equals(key);
        if (stateChanged)
        {
            // What the batch holds was added under the old state and has to be drawn before that
            // state changes.
            batch.Flush();
            key = next;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        else if (noBatch || DisablesBatching(*object.shader, node.lodFade))
            batch.Flush();

        if (vertexLoop)
            device.SetWorldMatrix(Matrix4x4f::identity);
        lightmapCache.Apply(renderer, object.staticBatchIndex);
        if (!vertexLoop)
        {
            // Ambient and probe light belong to the base pass alone; zero coefficients keep other
            // passes from adding it again.
            if (next.lightMode != kLightModeForwardBase)
                shCache.Apply(zeroSH);
            else if (block != nullptr)
            {
                SphericalHarmonicsL2 objectSH;
                // Second-order harmonics have 9 coefficients for each of 3 color channels, hence
                // 27.
                std::copy(block->sh, block->sh + 27, objectSH.sh);
                shCache.Apply(objectSH);
            }
            else
                shCache.Apply(ambientSH);
        }

        if (next.lightMode == kLightModeForwardAdd && !vertexLoop)
        {
            // One draw per pixel light, never batched: each light sets its own pass state, and a
            // local light draws only inside its screen rectangle.
            const int pixelLights = block != nullptr ? block->pixelLightCount : 0;
            for (int k = 0; k < pixelLights && lighting.setupForwardAddLight != nullptr; ++k)
            {
                const ActiveLight& light = *block->GetLights()[k];
                // Only the last pixel light is faded; the ones before it draw with fade 1.
                const float fade = k == pixelLights - 1 ? block->lastPixelLightFade : 1.0f;
                lighting.setupForwardAddLight(light, fade, context);
                const bool scissored = light.type != 1 /* directional */ && lighting.setScissorFromLightRect != nullptr;
                if (scissored)
                    lighting.setScissorFromLightRect(light.screenRect, loop.m_RenderRect, false, device,
                                                     TargetHeight(loop));
                // Set up again for each light, after setupForwardAddLight has received the context
                // for that light.
                const ChannelAssigns* lightChannels =
                    SetPassWithShader(*object.material, next.pass, *object.shader, context, next.subShader);
                if (lightChannels != nullptr)
                    batch.RenderSingle(renderer, node, object.subsetIndex, *lightChannels);
                if (scissored)
                    RestoreScissor(device, savedScissorOn, savedScissor);
            }
            // The pass set up last belongs to a light. No later entry relies on it: an additive
            // one counts as changed, and another light mode differs from the stored key.
            channels = nullptr;
            continue;
        }

        // Entries that agree with the key skip this and reuse channels from the entry that set the
        // state.
        if (stateChanged)
        {
            if (vertexLoop)
                SetVertexLights(lighting, next.vertexLights, next.vertexLightCount, device);
            else
                switch (next.lightMode)
                {
                    case kLightModeAlways: device.DisableLights(0); break;
                    case kLightModeVertex:
                    case kLightModeVertexLM:
                    case kLightModeVertexLMRGBM:
                        device.SetWorldMatrix(Matrix4x4f::identity);
                        // The light array holds the pixel lights first, so the vertex lights start
                        // at pixelLightCount: with 2 pixel lights, at index 2.
                        if (block != nullptr)
                            SetVertexLights(lighting, block->GetLights() + block->pixelLightCount,
                                            block->vertexLightCount, device);
                        else
                            device.DisableLights(0);
                        break;
                    case kLightModeForwardBase:
                        device.SetWorldMatrix(Matrix4x4f::identity);
                        // Base passes get their lights through setupForwardBaseLights, so the
                        // fixed-function ones are off.
                        device.DisableLights(0);
                        if (block != nullptr && lighting.setupForwardBaseLights != nullptr)
                            lighting.setupForwardBaseLights(*block, context);
                        break;
                    default: break;
                }
            // A null result leaves channels null, so this entry and the ones that share its state
            // are not drawn.
            channels = SetPassWithShader(*object.material, next.pass, *object.shader, context, next.subShader);
        }
        if (channels != nullptr)
            batch.Add(renderer, node, object.subsetIndex, *channels);
    }

    // Epilogue.
    batch.Flush();
    // The loops end in different order: the remaining queue renderables run after sRGB writing is
    // off in the vertex-lit loop, and before that in the forward loop.
    if (vertexLoop)
    {
        device.SetSRGBWrite(false);
        device.SetViewMatrix(loop.m_WorldToCamera);
        renderables.Finish();
    }
    else
    {
        renderables.Finish();
        device.SetSRGBWrite(false);
        device.SetViewMatrix(loop.m_WorldToCamera);
    }
    camera.InvokeCameraEvent(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
}
} // namespace

void DoForwardShaderRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, bool linearColorSpace, bool clearFrameBuffer)
{
    RunForwardLoop(loop, objects, opaque, disableDynamicBatching, linearColorSpace, clearFrameBuffer, false);
}

void DoForwardVertexRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool linearColorSpace, bool clearFrameBuffer)
{
    RunForwardLoop(loop, objects, opaque, false, linearColorSpace, clearFrameBuffer, true);
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, bool suppressQueueRenderables)
{
    // Set before the runs, as both the lights and the queue callbacks read it; cleared at the end
    // because the pointer is meant for this call only.
    loop.m_CullResults = &results;
    loop.PrepareFrame(suppressQueueRenderables, results.replacementShaderID != 0);
    BuildRenderObjects(loop, results);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    // The deferred paths are not built: they draw as forward.
    loop.m_QueueMin = 0;
    // QueueRenderables::Finish treats the end as exclusive, so a renderable at
    // kQueueTransparentFirst is left to the transparent run.
    loop.m_QueueMax = kQueueTransparentFirst;
    if (renderingPath == 0)
        DoForwardVertexRenderLoop(loop, loop.m_Opaque, true, linear, true);
    else
        DoForwardShaderRenderLoop(loop, loop.m_Opaque, true, false, linear, true);

    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(linear);
    // Comes before the transparent objects, which have to blend over the sky.
    loop.m_Camera.RenderSkybox();
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(false);

    // At this point the image holds the opaque objects and the sky, but not yet the transparent
    // objects.
    loop.RenderImageFilters(loop.m_Camera.GetTargetTexture(), true);

    loop.m_QueueMin = kQueueTransparentFirst;
    loop.m_QueueMax = kQueueLast;
    // No clear this time: the transparent objects blend over what the earlier steps left.
    if (renderingPath == 0)
        DoForwardVertexRenderLoop(loop, loop.m_Transparent, false, linear, false);
    else
        DoForwardShaderRenderLoop(loop, loop.m_Transparent, false, false, linear, false);
    loop.m_CullResults = nullptr;
}
