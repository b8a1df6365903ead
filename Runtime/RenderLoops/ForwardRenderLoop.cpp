// The forward and vertex-lit loops: one run per object list of a camera (opaque or transparent).
// A run finds each object's lights and accepted passes, sorts the (object, pass) entries, then
// walks them in order through a batch renderer, setting a pass up only where the draw state
// changes.
#include "Runtime/RenderLoops/RenderLoop.h"

#include <algorithm>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/ForwardDrawState.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"
#include "Runtime/RenderLoops/ForwardPassLists.h"
#include "Runtime/RenderLoops/ForwardPassSorting.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/QueueRenderables.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace ForwardLoopImpl
{
// Buffers a camera's forward loop keeps between runs, so that a frame allocates nothing per object.
struct ForwardLoopScratch
{
    std::vector<ForwardPassEntry> entries;
    std::vector<ForwardPassEntry> sortedEntries;
    std::vector<size_t> blockOffsets;
    std::vector<PassSortItem> sortItems;
    std::vector<PassSortItem> sortScratch;
    ValueRanks<uint64_t> layers;
    ValueRanks<PassState> states;
    PassListCache passLists;
};

const size_t kNoLightBlock = ~size_t(0);

int ShaderSortID(const RenderObjectData& o)
{
    return o.material != nullptr ? o.material->GetShaderPPtr().GetInstanceID() : 0;
}

int MaterialSortID(const RenderObjectData& o) { return o.material != nullptr ? o.material->GetInstanceID() : 0; }

// The node's sorted lights from the cull's per-object lists (none without them).
const PerObjectLight* NodeLights(const CullResults* cull, const VisibleNode& node, int& count)
{
    count = 0;
    if (cull == nullptr || cull->visibleNodes.empty() || cull->perObjectLightOffsets.empty())
        return nullptr;
    const VisibleNode* first = cull->visibleNodes.data();
    if (&node < first || &node >= first + cull->visibleNodes.size())
        return nullptr;
    const size_t index = size_t(&node - first);
    if (index + 1 >= cull->perObjectLightOffsets.size())
        return nullptr;
    const int32_t begin = cull->perObjectLightOffsets[index];
    const int32_t end = cull->perObjectLightOffsets[index + 1];
    if (begin < 0 || end <= begin || size_t(end) > cull->perObjectLights.size())
        return nullptr;
    count = end - begin;
    return cull->perObjectLights.data() + begin;
}

bool DisablesBatching(const RuntimeShader& shader, float lodFade)
{
    return shader.batchingMode == 1 || (shader.batchingMode == 2 && lodFade != 0.0f);
}

// The sub-shader a vertex-lit object draws with: the first with lightmapped vertex passes for a
// lightmapped object, else the first with vertex passes (or passes drawn on every path); -1 for
// none.
int VertexLitFallbackSubShader(const RuntimeShader& shader, bool lightmapped)
{
    if (lightmapped)
        for (size_t i = 0; i < shader.subShaders.size(); ++i)
            if (!shader.subShaders[i].passes.empty() && (shader.subShaders[i].lightModeGroups & 2u) != 0)
                return int(i);
    return shader.pathSubShaders[0];
}

// The sub-shader the loop draws (stored in the object for later runs), or -1. The forward loop
// takes the active one, and the vertex-lit fallback when the active one has nothing to draw; the
// vertex-lit loop always takes the fallback (a forward sub-shader's passes need pixel lights it
// does not set up). vertexLit: the passes are accepted the vertex-lit way.
int ChooseSubShader(RenderObjectData& object, bool vertexLoop, bool lightmapped, bool& vertexLit)
{
    const RuntimeShader& shader = *object.shader;
    const int subShaderCount = int(shader.subShaders.size());
    int chosen = object.subShaderIndex & 0x7FFF;
    if (chosen == kSubShaderNotChosen)
    {
        chosen = vertexLoop ? -1 : shader.activeSubShader;
        if (chosen < 0 || chosen >= subShaderCount || shader.subShaders[size_t(chosen)].passes.empty())
            chosen = VertexLitFallbackSubShader(shader, lightmapped);
        if (chosen < 0 || chosen >= subShaderCount)
            return -1;
        object.subShaderIndex = uint16_t((object.subShaderIndex & 0x8000) | chosen);
    }
    if (chosen >= subShaderCount)
        return -1;
    const uint32_t groups = shader.subShaders[size_t(chosen)].lightModeGroups;
    // A sub-shader with vertex passes and no forward ones is drawn the vertex-lit way.
    vertexLit = vertexLoop || ((groups & 3u) != 0 && (groups & 4u) == 0);
    return chosen;
}

// The fixed-function lights from a light list; none for an empty one.
void SetVertexLights(const ActiveLight* const* lights, int count, GfxDevice& device)
{
    if (lights != nullptr && count > 0)
        SetLightShaderParameters(count, lights);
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
    // What the camera draws into now: an intermediate texture of its image filters or HDR
    // rendering, else its target texture, else the screen.
    const RenderTexture* target = loop.m_Camera.GetCurrentTargetTexture();
    sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    device.SetSRGBWrite(sRGBWrite);
}

// --- The run ---

// What one run reads once and builds before its walk.
struct ForwardRun
{
    ForwardRun(RenderLoop& renderLoop, std::vector<RenderObjectData>& runObjects, bool opaqueRun,
               bool noDynamicBatching, bool linear, bool vertexLit);

    RenderLoop& loop;
    std::vector<RenderObjectData>& objects;
    GfxDevice& device;
    CullResults* cull;
    const RenderSettings* settings;
    const LightmapSettings* lightmapSettings;
    ForwardLoopScratch& scratch;
    bool opaque;
    bool disableDynamicBatching;
    bool linearColorSpace;
    bool vertexLoop;
    uint32_t firstBit; // the pass-word bits of an object's first pass and of a multi-pass object
    uint32_t multiBit;
    // The objects' lights: one ForwardLightsBlock per object in the forward loop, one
    // {count, pointers} record in the vertex-lit loop, all in one buffer (scratch.blockOffsets:
    // each object's, kNoLightBlock for none). Without a cull no object gets lights.
    dynamic_array<uint8_t> lightBlocks;
    ForwardLightSettings lightSettings;
    bool objectLights = false;
    size_t previousBlock = kNoLightBlock; // the last block written (ShareEqualLightBlock)
};

ForwardRun::ForwardRun(RenderLoop& renderLoop, std::vector<RenderObjectData>& runObjects, bool opaqueRun,
                       bool noDynamicBatching, bool linear, bool vertexLit)
    : loop(renderLoop), objects(runObjects), device(GetGfxDevice()), cull(renderLoop.m_CullResults),
      settings(GetRenderSettingsPtr()), lightmapSettings(GetLightmapSettingsPtr()),
      scratch(renderLoop.GetForwardScratch()), opaque(opaqueRun), disableDynamicBatching(noDynamicBatching),
      linearColorSpace(linear), vertexLoop(vertexLit), firstBit(vertexLit ? kVertexFirstPass : kForwardFirstPass),
      multiBit(vertexLit ? kVertexMultiPass : kForwardMultiPass), lightBlocks(kMemTempAlloc)
{
    scratch.blockOffsets.assign(objects.size(), kNoLightBlock);
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        lightSettings.pixelLightLimit = quality->GetCurrent().pixelLightCount;
    if (settings != nullptr)
        std::copy(settings->GetFinalAmbientProbe().sh, settings->GetFinalAmbientProbe().sh + 27,
                  lightSettings.ambientSH);
    objectLights = cull != nullptr;
    if (objectLights)
    {
        lightSettings.probesTetrahedralized = cull->lightProbesTetrahedralized;
        lightSettings.probesPresent = cull->lightProbesPresent;
        lightBlocks.reserve(objects.size() * (vertexLoop ? 16 : 140));
        SyncJobGroup(cull->perObjectLightsJob);
    }
}

// Shadows: opaque objects of the forward loop receive them.
ForwardShadows MakeRunShadows(const ForwardRun& run)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return ForwardShadows(run.loop.m_Camera, run.cull != nullptr ? run.cull->shadowCullData : nullptr,
                          run.loop.m_WorldToCamera, quality != nullptr ? quality->GetShadowDistance() : 0.0f,
                          run.opaque && !run.vertexLoop && run.objectLights);
}

// --- The entries ---

// Object i's block just written: the same as the previous written one (most objects of a scene
// see the same lights and ambient), it is dropped and i takes the previous one, so that the walk
// compares and applies it as the same block.
void ShareEqualLightBlock(ForwardRun& run, size_t i)
{
    size_t& offset = run.scratch.blockOffsets[i];
    if (run.previousBlock != kNoLightBlock &&
        ForwardLightsBlocksIdentical(GetForwardLightsBlock(run.lightBlocks, run.previousBlock),
                                     GetForwardLightsBlock(run.lightBlocks, offset)))
    {
        run.lightBlocks.resize_uninitialized(offset);
        offset = run.previousBlock;
        return;
    }
    run.previousBlock = offset;
}

// Writes object i's lights into the run's buffer and notes it as a shadow receiver; true when
// the object has pixel lights.
bool WriteObjectLights(ForwardRun& run, ForwardShadows& shadows, size_t i, const RuntimeSubShader& sub,
                       bool vertexLitSubShader, bool lightmapped)
{
    const RenderObjectData& object = run.objects[i];
    int lightCount = 0;
    const PerObjectLight* nodeLights = NodeLights(run.cull, *object.visibleNode, lightCount);
    run.scratch.blockOffsets[i] = run.lightBlocks.size();
    if (run.vertexLoop)
    {
        WriteVertexLitLights(run.lightBlocks, nodeLights, lightCount, run.cull->activeLights);
        return false;
    }
    run.lightSettings.flags =
        (lightmapped ? uint32_t(kForwardLightsLightmapped) : 0u) |
        (vertexLitSubShader ? uint32_t(kForwardLightsVertexLit) : 0u) |
        (!vertexLitSubShader && !sub.hasForwardAddPass ? uint32_t(kForwardLightsNoAdditivePass) : 0u);
    SetupObjectLights(run.lightBlocks, nodeLights, lightCount, run.cull->activeLights, *object.visibleNode,
                      run.lightSettings);
    ShareEqualLightBlock(run, i);
    const ForwardLightsBlock& objectBlock = GetForwardLightsBlock(run.lightBlocks, run.scratch.blockOffsets[i]);
    if (shadows.Possible())
        shadows.AddReceiver(*object.visibleNode, objectBlock, sub.forwardAddSupportsShadows);
    return objectBlock.pixelLightCount != 0;
}

// One entry per accepted pass of object i, each with its sort item: the layer/order-and-queue
// value and the draw state as indices into the run's distinct values (ranked later).
void AddPassEntries(ForwardRun& run, size_t i, const PassList& passes)
{
    ForwardLoopScratch& scratch = run.scratch;
    const RenderObjectData& object = run.objects[i];
    const uint64_t layerValue = uint64_t(object.sortingKey) << 32 | uint32_t(int32_t(object.queueIndex) + 0x8000);
    const uint32_t layer = scratch.layers.Insert(layerValue, uint32_t(layerValue ^ layerValue >> 29) * 0x9E3779B1u);
    PassState state;
    const uint32_t lightmap = run.vertexLoop ? (object.lightmapIndices & 0xFFFF) : object.lightmapIndices;
    const uint32_t staticBatch =
        run.vertexLoop ? OrderedID(object.staticBatchIndex) : ~OrderedID(object.staticBatchIndex);
    state.lightmapAndBatch = uint64_t(lightmap) << 32 | staticBatch;
    state.shaderAndMaterial =
        uint64_t(run.vertexLoop ? 0u : OrderedID(ShaderSortID(object))) << 32 | OrderedID(MaterialSortID(object));
    const uint32_t* words = scratch.passLists.Words(passes);
    for (int p = 0; p < passes.count; ++p)
    {
        const uint32_t word = words[p];
        state.pass = uint32_t(PassIndexOf(word));
        const uint32_t stateIndex = scratch.states.Insert(state, state.Hash());
        const uint32_t notFirst = (word & run.firstBit) != 0 ? 0u : 1u;
        PassSortItem item;
        item.entry = uint32_t(scratch.entries.size());
        if (run.opaque)
        {
            item.high = uint64_t(layer) << 32 | notFirst << 31 | stateIndex;
            item.low = uint64_t(~OrderedFloat(object.sortDistance)) << 32 |
                       uint64_t(0xFFFFu - object.distanceSortPriority) << 16;
        }
        else
        {
            item.high = uint64_t(layer) << 32 | OrderedFloat(object.sortDistance);
            item.low = uint64_t(object.distanceSortPriority) << 48 | uint64_t(object.materialIndex) << 32 |
                       notFirst << 31 | stateIndex;
        }
        scratch.sortItems.push_back(item);
        scratch.entries.push_back(ForwardPassEntry{int32_t(i), word});
    }
}

// The entries, with the values they sort by: each object's accepted passes (found once per
// shader, sub-shader and light situation), its layer/order-and-queue value and its draw state.
void CollectForwardEntries(ForwardRun& run, ForwardShadows& shadows)
{
    ForwardLoopScratch& scratch = run.scratch;
    const size_t objectCount = run.objects.size();
    scratch.entries.clear();
    scratch.entries.reserve(objectCount * 2);
    scratch.sortItems.clear();
    scratch.sortItems.reserve(objectCount * 2);
    scratch.layers.Reset(objectCount);
    scratch.states.Reset(objectCount * 2);
    scratch.passLists.Reset(IsSoftVegetationEnabled() ? static_cast<uint32_t>(kPassRequiresSoftVegetation) : 0u,
                            RgbmLightmapPassesUsable(GetGraphicsCaps()));
    for (size_t i = 0; i < objectCount; ++i)
    {
        RenderObjectData& object = run.objects[i];
        bool vertexLitSubShader = false;
        const bool lightmapped = (object.lightmapIndices & 0xFFFE) != 0xFFFE;
        const int subShader = ChooseSubShader(object, run.vertexLoop, lightmapped, vertexLitSubShader);
        if (subShader < 0)
            continue;
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        const bool hasPixelLights =
            run.objectLights && WriteObjectLights(run, shadows, i, sub, vertexLitSubShader, lightmapped);
        const PassList& passes = scratch.passLists.Find(object.shader, subShader, sub, vertexLitSubShader, lightmapped,
                                                        hasPixelLights, run.vertexLoop, run.firstBit, run.multiBit);
        if (passes.count != 0)
            AddPassEntries(run, i, passes);
    }
}

// The indices become ranks (the values' order), then one sort.
void SortForwardEntries(ForwardRun& run)
{
    ForwardLoopScratch& scratch = run.scratch;
    scratch.layers.Finish();
    scratch.states.Finish();
    for (PassSortItem& item : scratch.sortItems)
    {
        if (run.opaque)
            item.high = uint64_t(scratch.layers.Rank(uint32_t(item.high >> 32))) << 32 | (item.high & 0x80000000u) |
                        scratch.states.Rank(uint32_t(item.high & 0x7FFFFFFFu));
        else
        {
            item.high = uint64_t(scratch.layers.Rank(uint32_t(item.high >> 32))) << 32 | (item.high & 0xFFFFFFFFu);
            item.low = (item.low & ~uint64_t(0x7FFFFFFFu)) | scratch.states.Rank(uint32_t(item.low & 0x7FFFFFFFu));
        }
    }
    RadixSortPassItems(scratch.sortItems, scratch.sortScratch);
    scratch.sortedEntries.resize(scratch.sortItems.size());
    for (size_t i = 0; i < scratch.sortItems.size(); ++i)
        scratch.sortedEntries[i] = scratch.entries[scratch.sortItems[i].entry];
}

// --- The walk ---

// Prologue: the shadow maps, the camera's view and colour-space write, the clear, the ambient and
// the event before the objects.
void BeginForwardWalk(ForwardRun& run, ForwardShadows& shadows, Tintral::ShaderPassContext& context,
                      bool clearFrameBuffer)
{
    Camera& camera = run.loop.m_Camera;
    bool sRGBWrite = false;
    shadows.RenderMaps(context);
    run.device.SetViewMatrix(run.loop.m_WorldToCamera);
    SetSRGBWriteForRun(run.loop, run.device, run.linearColorSpace, sRGBWrite);
    if (clearFrameBuffer)
        ClearCameraNoSkybox(camera, false);
    if (run.settings != nullptr)
        run.settings->SetupAmbient();
    if (!run.vertexLoop)
        SetLightmapDecodeVectors(run.lightmapSettings, run.device);
    InvokeCameraEvent(camera, run.opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);
}

SphericalHarmonicsL2 ZeroHarmonics()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

// The walk over the sorted entries: the per-object caches, the camera renderables and the draw
// state the previous entry left. Made after the prologue, whose ambient and probes it reads.
class ForwardWalk
{
public:
    ForwardWalk(ForwardRun& run, ForwardShadows& shadows, Tintral::ShaderPassContext& context, BatchRenderer& batch);

    void DrawEntry(size_t e);
    // Epilogue: the last batch, no shadows, the renderables left, the event after the objects.
    void Finish();

private:
    void PrefetchAhead(size_t e) const;
    DrawStateKey MakeKey(const ForwardPassEntry& entry, const RenderObjectData& object,
                         const ForwardLightsBlock*& block) const;
    void ApplyObjectValues(const RenderObjectData& object, int lightMode, const ForwardLightsBlock* block);
    void DrawAdditiveLights(const RenderObjectData& object, const ForwardLightsBlock* block, int passIndex,
                            bool receivesShadows);
    void SetupPassLights(int lightMode, const ForwardLightsBlock* block, const DrawStateKey& next);

    ForwardRun& m_Run;
    ForwardShadows& m_Shadows;
    Tintral::ShaderPassContext& m_Context;
    BatchRenderer& m_Batch;
    PerObjectSHCache m_SHCache;
    PerObjectReflectionProbeCache m_ProbeCache;
    PerObjectLightmapSTCache m_LightmapCache;
    const ReflectionProbeBlendData m_DefaultProbes;
    ReflectionProbeBlendData m_ObjectProbes;
    const SphericalHarmonicsL2 m_ZeroSH;
    const SphericalHarmonicsL2 m_AmbientSH;
    QueueRenderables m_Renderables;
    DrawStateKey m_Key;
    // The zero or ambient set the cache holds (null: an object's own set, or none yet), or the
    // light block whose set it holds (null: none).
    const SphericalHarmonicsL2* m_AppliedSH = nullptr;
    const ForwardLightsBlock* m_AppliedBlock = nullptr;
    // The probe cache holds the default record (as it does from the start).
    bool m_ProbesAtDefaults = true;
    // Without a probe manager every renderer takes the defaults.
    const bool m_ProbeManager = GetReflectionProbesPtr() != nullptr;
    const ChannelAssigns* m_Channels = nullptr;
    const bool m_SavedScissorOn;
    RectInt m_SavedScissor;
};

ForwardWalk::ForwardWalk(ForwardRun& run, ForwardShadows& shadows, Tintral::ShaderPassContext& context,
                         BatchRenderer& batch)
    : m_Run(run), m_Shadows(shadows), m_Context(context), m_Batch(batch), m_SHCache(batch), m_ProbeCache(batch),
      m_LightmapCache(batch), m_DefaultProbes(m_ProbeCache.GetCurrent()), m_ZeroSH(ZeroHarmonics()),
      m_AmbientSH(run.settings != nullptr ? run.settings->GetFinalAmbientProbe() : m_ZeroSH), m_Renderables(run.loop),
      m_SavedScissorOn(run.device.IsScissorEnabled())
{
    if (m_SavedScissorOn)
        run.device.GetScissorRect(m_SavedScissor);
}

// The walk visits objects in draw order, not in memory order: fetch the nodes and renderers of
// the next entries ahead of their turn.
void ForwardWalk::PrefetchAhead(size_t e) const
{
    const std::vector<ForwardPassEntry>& sorted = m_Run.scratch.sortedEntries;
    if (e + 16 < sorted.size())
        __builtin_prefetch(m_Run.objects[size_t(sorted[e + 16].objectIndex)].visibleNode);
    if (e + 8 < sorted.size())
    {
        const VisibleNode* ahead = m_Run.objects[size_t(sorted[e + 8].objectIndex)].visibleNode;
        __builtin_prefetch(ahead->renderer);
        __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
    }
}

// The entry's draw state; block: the forward loop's light block of the object (null in the
// vertex-lit loop and for an object without lights).
DrawStateKey ForwardWalk::MakeKey(const ForwardPassEntry& entry, const RenderObjectData& object,
                                  const ForwardLightsBlock*& block) const
{
    const VisibleNode& node = *object.visibleNode;
    DrawStateKey next;
    next.material = object.material;
    next.shader = object.shader;
    // The sub-shader word carries the mirroring bit.
    next.Set(object.subShaderIndex, object.customPropertiesHash, object.lightmapIndices, entry.passWord);
    next.lodFade = node.lodFade;
    next.receivesShadows = m_Shadows.HasShadows() && m_Shadows.Receives(node);
    block = nullptr;
    const size_t blockOffset = m_Run.scratch.blockOffsets[size_t(entry.objectIndex)];
    if (blockOffset != kNoLightBlock)
    {
        if (m_Run.vertexLoop)
            next.vertexLights = GetVertexLitLights(m_Run.lightBlocks, blockOffset, next.vertexLightCount);
        else
            next.block = block = &GetForwardLightsBlock(m_Run.lightBlocks, blockOffset);
    }
    return next;
}

// The object's lightmap scale/offset, and in the forward loop its harmonics and reflection probes.
void ForwardWalk::ApplyObjectValues(const RenderObjectData& object, int lightMode, const ForwardLightsBlock* block)
{
    const VisibleNode& node = *object.visibleNode;
    BaseRenderer& renderer = *node.renderer;
    // An unlightmapped object keeps the identity scale/offset the cache already holds.
    const bool lightmapped = (object.lightmapIndices & 0xFFFF) < 0xFFFE || (object.lightmapIndices >> 16) < 0xFFFE;
    if (lightmapped || !m_LightmapCache.IsUsingDefaults())
        m_LightmapCache.Apply(renderer, object.staticBatchIndex);
    if (m_Run.vertexLoop)
        return;
    // The zero and ambient sets stay put during the run: once applied, the cache holds them until
    // another set is applied.
    const SphericalHarmonicsL2* shSource = lightMode != kLightModeForwardBase ? &m_ZeroSH
                                           : block != nullptr                 ? nullptr
                                                                              : &m_AmbientSH;
    // Objects that share a light block (WriteObjectLights) share its harmonics too.
    if (shSource == nullptr)
    {
        if (block != m_AppliedBlock)
        {
            SphericalHarmonicsL2 objectSH;
            std::copy(block->sh, block->sh + 27, objectSH.sh);
            m_SHCache.Apply(objectSH);
            m_AppliedBlock = block;
        }
        m_AppliedSH = nullptr;
    }
    else if (shSource != m_AppliedSH)
    {
        m_SHCache.Apply(*shSource);
        m_AppliedSH = shSource;
        m_AppliedBlock = nullptr;
    }
    // Renderers without probes take the defaults, which stay applied until another record is.
    if (!m_ProbeManager || RendererTakesDefaultReflectionProbes(renderer))
    {
        if (!m_ProbesAtDefaults)
            m_ProbeCache.Apply(m_DefaultProbes);
        m_ProbesAtDefaults = true;
    }
    else
    {
        GetRendererReflectionProbes(renderer, node.transform.worldAABB, m_DefaultProbes, m_ObjectProbes);
        m_ProbeCache.Apply(m_ObjectProbes);
        m_ProbesAtDefaults = false;
    }
}

// One draw per pixel light, never batched: each light sets its own pass state, and a local light
// draws only inside its screen rectangle.
void ForwardWalk::DrawAdditiveLights(const RenderObjectData& object, const ForwardLightsBlock* block, int passIndex,
                                     bool receivesShadows)
{
    GfxDevice& device = m_Run.device;
    const VisibleNode& node = *object.visibleNode;
    const int subShader = object.subShaderIndex & 0x7FFF;
    const int pixelLights = block != nullptr ? block->pixelLightCount : 0;
    for (int k = 0; k < pixelLights; ++k)
    {
        const ActiveLight& light = *block->GetLights()[k];
        const float fade = k == pixelLights - 1 ? block->lastPixelLightFade : 1.0f;
        SetupForwardAddLight(light, fade, m_Context);
        const bool scissored = light.type != 1 /* directional */;
        if (scissored)
            SetScissorFromLightRect(light.screenRect, m_Run.loop.m_RenderRect, false, device, TargetHeight(m_Run.loop));
        const bool shadowed = receivesShadows && m_Shadows.SetupAddReceiver(light, m_Context);
        const ChannelAssigns* lightChannels =
            SetPassWithShader(*object.material, passIndex, *object.shader, m_Context, subShader);
        if (lightChannels != nullptr)
            m_Batch.RenderSingle(*node.renderer, node, object.subsetIndex, *lightChannels);
        if (shadowed)
            m_Shadows.SetNoShadows(m_Context);
        if (scissored)
            RestoreScissor(device, m_SavedScissorOn, m_SavedScissor);
    }
}

// The lights of a pass whose state changed: the vertex-lit loop's list, or by the pass's light
// mode none, the block's vertex lights, or the base pass's lights and shadow receiver.
void ForwardWalk::SetupPassLights(int lightMode, const ForwardLightsBlock* block, const DrawStateKey& next)
{
    GfxDevice& device = m_Run.device;
    if (m_Run.vertexLoop)
    {
        // Fixed-function lights are placed through the current world matrix.
        device.SetWorldMatrix(Matrix4x4f::identity);
        SetVertexLights(next.vertexLights, next.vertexLightCount, device);
        return;
    }
    switch (lightMode)
    {
        case kLightModeAlways: device.DisableLights(0); break;
        case kLightModeVertex:
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            device.SetWorldMatrix(Matrix4x4f::identity);
            if (block != nullptr)
                SetVertexLights(block->GetLights() + block->pixelLightCount, block->vertexLightCount, device);
            else
                device.DisableLights(0);
            break;
        case kLightModeForwardBase:
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.DisableLights(0);
            if (block != nullptr)
                SetupForwardBaseLights(*block, m_Context);
            if (next.receivesShadows && block != nullptr)
                m_Shadows.SetupBaseReceiver(*block, m_Context);
            break;
        default: break;
    }
}

void ForwardWalk::DrawEntry(size_t e)
{
    PrefetchAhead(e);
    const ForwardPassEntry& entry = m_Run.scratch.sortedEntries[e];
    RenderObjectData& object = m_Run.objects[size_t(entry.objectIndex)];
    const VisibleNode& node = *object.visibleNode;
    GfxDevice& device = m_Run.device;
    m_Renderables.CatchUp(object.queueIndex, m_Batch);

    const int lightMode = LightModeOf(entry.passWord);
    const int passIndex = PassIndexOf(entry.passWord);
    const ForwardLightsBlock* block = nullptr;
    const DrawStateKey next = MakeKey(entry, object, block);
    const bool noBatch =
        object.staticBatchIndex == 0 && ((entry.passWord & m_Run.multiBit) || m_Run.disableDynamicBatching);
    const bool stateChanged = lightMode == kLightModeForwardAdd || !next.Equals(m_Key);
    if (stateChanged)
    {
        m_Batch.Flush();
        m_Key = next;
        SetupLODFadeKeywords(device, m_Context, node.lodFade);
    }
    else if (noBatch || DisablesBatching(*object.shader, node.lodFade))
        m_Batch.Flush();

    if (m_Run.vertexLoop)
        device.SetWorldMatrix(Matrix4x4f::identity);
    ApplyObjectValues(object, lightMode, block);
    if (stateChanged)
        SetupRendererLightmaps(m_Run.lightmapSettings, object.lightmapIndices, m_Context, device);
    if (lightMode == kLightModeForwardAdd && !m_Run.vertexLoop)
    {
        DrawAdditiveLights(object, block, passIndex, next.receivesShadows);
        m_Channels = nullptr;
        return;
    }
    if (stateChanged)
    {
        SetupPassLights(lightMode, block, next);
        m_Channels =
            SetPassWithShader(*object.material, passIndex, *object.shader, m_Context, object.subShaderIndex & 0x7FFF);
    }
    if (m_Channels != nullptr)
        m_Batch.Add(*node.renderer, node, object.subsetIndex, *m_Channels);
    if (lightMode == kLightModeForwardBase && next.receivesShadows)
        m_Shadows.SetNoShadows(m_Context);
}

void ForwardWalk::Finish()
{
    GfxDevice& device = m_Run.device;
    m_Batch.Flush();
    m_Shadows.SetNoShadows(m_Context);
    if (m_Run.vertexLoop)
    {
        device.SetSRGBWrite(false);
        device.SetViewMatrix(m_Run.loop.m_WorldToCamera);
        m_Renderables.Finish();
    }
    else
    {
        m_Renderables.Finish();
        device.SetSRGBWrite(false);
        device.SetViewMatrix(m_Run.loop.m_WorldToCamera);
    }
    InvokeCameraEvent(m_Run.loop.m_Camera,
                      m_Run.opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
}

void DrawForwardEntries(ForwardRun& run, ForwardShadows& shadows, bool clearFrameBuffer)
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    BeginForwardWalk(run, shadows, context, clearFrameBuffer);
    BatchRenderer batch;
    batch.SetDevice(run.device);
    ForwardWalk walk(run, shadows, context, batch);
    const size_t entryCount = run.scratch.sortedEntries.size();
    for (size_t e = 0; e < entryCount; ++e)
        walk.DrawEntry(e);
    walk.Finish();
}

void RunForwardLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque, bool disableDynamicBatching,
                    bool linearColorSpace, bool clearFrameBuffer, bool vertexLoop)
{
    if (!IsGfxDevice())
        return;
    ForwardRun run(loop, objects, opaque, disableDynamicBatching, linearColorSpace, vertexLoop);
    ForwardShadows shadows = MakeRunShadows(run);
    CollectForwardEntries(run, shadows);
    SortForwardEntries(run);
    DrawForwardEntries(run, shadows, clearFrameBuffer);
}
} // namespace ForwardLoopImpl

ForwardLoopImpl::ForwardLoopScratch& RenderLoop::GetForwardScratch()
{
    if (m_ForwardScratch == nullptr)
        m_ForwardScratch = std::make_shared<ForwardLoopImpl::ForwardLoopScratch>();
    return *m_ForwardScratch;
}

void DoForwardShaderRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, bool linearColorSpace, bool clearFrameBuffer)
{
    ForwardLoopImpl::RunForwardLoop(loop, objects, opaque, disableDynamicBatching, linearColorSpace, clearFrameBuffer,
                                    false);
}

void DoForwardVertexRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool linearColorSpace, bool clearFrameBuffer)
{
    ForwardLoopImpl::RunForwardLoop(loop, objects, opaque, false, linearColorSpace, clearFrameBuffer, true);
}
