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
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/RenderLoops/CameraRender.h"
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

void RenderLoop::PrepareFrame(bool suppressQueueRenderables, bool hasReplacementShader)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_RenderRect = m_Camera.GetCameraRect(true);
    const int sortMode = m_Camera.GetSortMode();
    m_SortOrthographic = sortMode == 1 ? false : sortMode == 2 ? true : m_Camera.GetOrthographic();
    m_SuppressQueueRenderables = suppressQueueRenderables;
    m_HasReplacementShader = hasReplacementShader;
    m_Opaque.clear();
    m_Transparent.clear();
    std::fill(std::begin(m_BuiltinTextures), std::end(m_BuiltinTextures), nullptr);
}

void RenderLoop::SetTempTexture(int slot, RenderTexture* texture)
{
    if (slot >= 0 && slot < kBuiltinRTSlotCount && slot != kBuiltinRTActive)
        m_BuiltinTextures[slot] = texture;
}

RenderTexture* RenderLoop::GetTempTexture(int slot) const
{
    if (slot == kBuiltinRTActive)
        return RenderTexture::GetActive();
    return slot >= 0 && slot < kBuiltinRTSlotCount ? m_BuiltinTextures[slot] : nullptr;
}

void RenderLoop::ReleaseTempTextures()
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    for (RenderTexture*& texture : m_BuiltinTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
}

bool LODFadeEqual(float a, float b)
{
    const int signA = (a > 0.0f) - (a < 0.0f), signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}

bool ForwardLightsBlockEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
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
    for (const VisibleNode& node : results.visibleNodes)
    {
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
                continue; // no material (no default stands in), no shader, or no replacement sub-shader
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

namespace ForwardLoopImpl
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
int LightModeOf(uint32_t word) { return int((word >> 8) & 0xFF); }

// Sorting. Each entry gets a 128-bit key (two words, compared high word first) and one stable
// radix sort orders them, so that equal keys keep the entries' order (object, then pass):
// - opaque: layer/order and queue, first passes first, the draw state (lightmaps, static batch
//   descending, shader, material, pass), then front to back and priority descending;
// - transparent: layer/order and queue, back to front, priority, material slot, first passes
//   first, then the draw state.
// The layer/order-and-queue values and the draw states are replaced by their rank among the
// values met this run, which keeps their order and fits them in 32 bits.
struct PassSortItem
{
    uint64_t low;
    uint64_t high;
    uint32_t entry;
};

// The draw state an entry is grouped by, in comparison order: the lightmaps and the static batch
// (already turned for the loop's direction), the shader and material instance IDs (in unsigned
// order), the pass; each pair packed in one word, so that it is written and compared whole.
struct PassState
{
    uint64_t lightmapAndBatch;
    uint64_t shaderAndMaterial;
    uint32_t pass;

    bool operator==(const PassState& o) const
    {
        return lightmapAndBatch == o.lightmapAndBatch && shaderAndMaterial == o.shaderAndMaterial && pass == o.pass;
    }
    bool operator<(const PassState& o) const
    {
        if (lightmapAndBatch != o.lightmapAndBatch)
            return lightmapAndBatch < o.lightmapAndBatch;
        if (shaderAndMaterial != o.shaderAndMaterial)
            return shaderAndMaterial < o.shaderAndMaterial;
        return pass < o.pass;
    }
    uint32_t Hash() const
    {
        const uint64_t h = (lightmapAndBatch * 0x9E3779B97F4A7C15ull ^ shaderAndMaterial) * 0xC2B2AE3D27D4EB4Full;
        return uint32_t(h >> 32) ^ pass * 0x165667B1u;
    }
};

// The distinct values of one run with their order: Insert hands out an index per distinct
// value (in the order met), Finish turns indices into ranks in value order.
template<class Value> class ValueRanks
{
public:
    void Reset(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_Values.clear();
        m_Slots.assign(capacity, -1);
        m_HaveLast = false;
    }

    uint32_t Insert(const Value value, uint32_t hash)
    {
        if (m_HaveLast && m_LastValue == value)
            return m_LastIndex;
        const size_t mask = m_Slots.size() - 1;
        size_t slot = hash & mask;
        while (m_Slots[slot] >= 0)
        {
            if (m_Values[size_t(m_Slots[slot])] == value)
                return Remember(value, uint32_t(m_Slots[slot]));
            slot = (slot + 1) & mask;
        }
        m_Slots[slot] = int32_t(m_Values.size());
        m_Values.push_back(value);
        return Remember(value, uint32_t(m_Values.size() - 1));
    }

    void Finish()
    {
        m_Order.resize(m_Values.size());
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Order[i] = uint32_t(i);
        std::sort(m_Order.begin(), m_Order.end(), [this](uint32_t a, uint32_t b) { return m_Values[a] < m_Values[b]; });
        m_Ranks.resize(m_Values.size());
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Ranks[m_Order[i]] = uint32_t(i);
    }

    uint32_t Rank(uint32_t index) const { return m_Ranks[index]; }

private:
    uint32_t Remember(const Value value, uint32_t index)
    {
        m_HaveLast = true;
        m_LastValue = value;
        m_LastIndex = index;
        return index;
    }

    std::vector<Value> m_Values;
    std::vector<int32_t> m_Slots;
    std::vector<uint32_t> m_Order;
    std::vector<uint32_t> m_Ranks;
    Value m_LastValue{};
    uint32_t m_LastIndex = 0;
    bool m_HaveLast = false;
};

// Signed instance IDs in unsigned order.
uint32_t OrderedID(int32_t id) { return uint32_t(id) ^ 0x80000000u; }

// A float's order as an unsigned word (both zeros alike).
uint32_t OrderedFloat(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Stable least-significant-byte-first radix sort by (high, low), skipping the bytes that every
// key shares.
void RadixSortPassItems(std::vector<PassSortItem>& items, std::vector<PassSortItem>& scratch)
{
    const size_t count = items.size();
    if (count < 2)
        return;
    uint64_t lowAnd = ~uint64_t(0), lowOr = 0, highAnd = ~uint64_t(0), highOr = 0;
    for (const PassSortItem& item : items)
    {
        lowAnd &= item.low;
        lowOr |= item.low;
        highAnd &= item.high;
        highOr |= item.high;
    }
    const uint64_t lowVaries = lowAnd ^ lowOr, highVaries = highAnd ^ highOr;
    scratch.resize(count);
    PassSortItem* from = items.data();
    PassSortItem* to = scratch.data();
    for (int digit = 0; digit < 16; ++digit)
    {
        const bool high = digit >= 8;
        const int shift = (digit & 7) * 8;
        if ((((high ? highVaries : lowVaries) >> shift) & 0xFF) == 0)
            continue;
        uint32_t offsets[256] = {};
        for (size_t i = 0; i < count; ++i)
            ++offsets[((high ? from[i].high : from[i].low) >> shift) & 0xFF];
        uint32_t sum = 0;
        for (uint32_t& offset : offsets)
        {
            const uint32_t n = offset;
            offset = sum;
            sum += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[offsets[((high ? from[i].high : from[i].low) >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + count, items.data());
}

// Whether a pass of the light mode is drawn: forward sub-shaders take "ALWAYS", "FORWARDBASE"
// and, with pixel lights, "FORWARDADD"; vertex-lit ones "ALWAYS", "VERTEX" unlightmapped and the
// lightmapped vertex modes lightmapped.
bool AcceptPass(int lightMode, bool vertexLitSubShader, bool lightmapped, bool rgbmLightmaps, bool hasPixelLights)
{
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

// The passes an object draws, in pass order, as entry words (see ForwardPassEntry): the same for
// every object of one shader, sub-shader and light situation, so each run finds them once.
struct PassList
{
    uint32_t first = 0;
    int count = 0;
};

class PassListCache
{
public:
    void Reset()
    {
        m_Words.clear();
        m_Keys.clear();
        m_Lists.clear();
        std::fill(m_Slots, m_Slots + kSlotCount, -1);
    }

    PassList Find(const RuntimeShader* shader, int subShader, const RuntimeSubShader& sub, bool vertexLitSubShader,
                  bool lightmapped, bool hasPixelLights, bool vertexLoop, uint32_t firstBit, uint32_t multiBit)
    {
        const Key key{shader, subShader,
                      uint32_t(vertexLitSubShader) | uint32_t(lightmapped) << 1 | uint32_t(hasPixelLights) << 2};
        const size_t slot =
            ((reinterpret_cast<uintptr_t>(shader) >> 4) * 31u + size_t(subShader) * 7u + key.flags) % kSlotCount;
        const int index = m_Slots[slot];
        if (index >= 0 && m_Keys[size_t(index)] == key)
            return m_Lists[size_t(index)];
        return Build(key, slot, sub, vertexLitSubShader, lightmapped, hasPixelLights, vertexLoop, firstBit, multiBit);
    }

    const uint32_t* Words(const PassList& list) const { return m_Words.data() + list.first; }

private:
    struct Key
    {
        const RuntimeShader* shader;
        int subShader;
        uint32_t flags;
        bool operator==(const Key& o) const
        {
            return shader == o.shader && subShader == o.subShader && flags == o.flags;
        }
    };

    __attribute__((noinline)) PassList Build(const Key& key, size_t slot, const RuntimeSubShader& sub,
                                             bool vertexLitSubShader, bool lightmapped, bool hasPixelLights,
                                             bool vertexLoop, uint32_t firstBit, uint32_t multiBit)
    {
        PassList list;
        list.first = uint32_t(m_Words.size());
        int accepted = 0;
        for (const RuntimePassRef& pass : sub.passes)
            if (AcceptPass(pass->lightMode, vertexLitSubShader, lightmapped, false, hasPixelLights))
                ++accepted;
        bool first = true;
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            const int mode = sub.passes[p]->lightMode;
            if (!AcceptPass(mode, vertexLitSubShader, lightmapped, false, hasPixelLights))
                continue;
            uint32_t word = uint32_t(p) | (vertexLoop ? 0u : uint32_t(mode) << 8);
            if (accepted >= 2)
                word |= multiBit;
            if (first)
                word |= firstBit;
            first = false;
            m_Words.push_back(word);
            ++list.count;
        }
        m_Keys.push_back(key);
        m_Lists.push_back(list);
        m_Slots[slot] = int(m_Lists.size() - 1);
        return list;
    }

    enum
    {
        kSlotCount = 64
    };
    std::vector<uint32_t> m_Words;
    std::vector<Key> m_Keys;
    std::vector<PassList> m_Lists;
    int m_Slots[kSlotCount] = {};
};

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

// The camera renderables of the run's queue range, called between the objects at their queue.
class QueueRenderables
{
public:
    QueueRenderables(const RenderLoop& loop)
        : m_Loop(loop), m_It(GetRenderManager().GetCameraRenderables().begin()), m_LastQueue(loop.m_QueueMin)
    {
    }

    // Before an object of this queue: every renderable up to it when the queue is new.
    bool CatchUp(int queue, BatchRenderer& batch)
    {
        if (queue <= m_LastQueue)
            return false;
        batch.Flush();
        if (!m_Loop.m_SuppressQueueRenderables)
            CallWhile([queue](int key) { return key <= queue; });
        m_LastQueue = queue;
        return true;
    }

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
    // The sub-shader and property-block hash, then the lightmaps, mirroring, light mode and
    // pass, each pair packed in one word (compared whole, written whole).
    uint64_t subShaderAndHash = ~uint64_t(0);
    uint64_t lightmapModeAndPass = ~uint64_t(0);
    float lodFade = -1.0f;
    // The forward loop's light block of the object, or the vertex-lit loop's light list.
    const ForwardLightsBlock* block = nullptr;
    const ActiveLight* const* vertexLights = nullptr;
    int vertexLightCount = -1;
    bool receivesShadows = false;

    // passWord: an entry's pass word (pass index in bits 0-7, light mode in bits 8-15).
    void Set(uint32_t subShaderWord, uint32_t propertyHash, uint32_t lightmapIndices, uint32_t passWord)
    {
        subShaderAndHash = uint64_t(subShaderWord) | uint64_t(propertyHash) << 32;
        lightmapModeAndPass = uint64_t(lightmapIndices) | uint64_t(passWord & 0xFFFFu) << 32;
    }

    bool Equals(const DrawStateKey& o) const
    {
        return material == o.material && shader == o.shader && subShaderAndHash == o.subShaderAndHash &&
               lightmapModeAndPass == o.lightmapModeAndPass && receivesShadows == o.receivesShadows &&
               (lodFade == o.lodFade || LODFadeEqual(lodFade, o.lodFade)) && LightsEqual(o);
    }

private:
    bool LightsEqual(const DrawStateKey& o) const
    {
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

const size_t kNoLightBlock = ~size_t(0);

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
        object.subShaderIndex = uint16_t((object.subShaderIndex & 0x8000) | chosen);
    }
    if (chosen >= int(object.shader->subShaders.size()))
        return -1;
    const uint32_t groups = object.shader->subShaders[size_t(chosen)].lightModeGroups;
    // A sub-shader with vertex passes and no forward ones is drawn the vertex-lit way.
    vertexLit = (groups & 1u) != 0 && (groups & 4u) == 0;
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
    const RenderTexture* target = loop.m_Camera.GetTargetTexture();
    sRGBWrite = linearColorSpace && (target == nullptr || target->GetSRGBReadWrite());
    device.SetSRGBWrite(sRGBWrite);
}

void RunForwardLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque, bool disableDynamicBatching,
                    bool linearColorSpace, bool clearFrameBuffer, bool vertexLoop)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t firstBit = vertexLoop ? kVertexFirstPass : kForwardFirstPass;
    const uint32_t multiBit = vertexLoop ? kVertexMultiPass : kForwardMultiPass;

    // The objects' lights: one ForwardLightsBlock per object in the forward loop, one
    // {count, pointers} record in the vertex-lit loop, all in one buffer. Without a cull no
    // object gets lights.
    CullResults* cull = loop.m_CullResults;
    const RenderSettings* settings = GetRenderSettingsPtr();
    ForwardLoopScratch& scratch = loop.GetForwardScratch();
    dynamic_array<uint8_t> lightBlocks(kMemTempAlloc);
    std::vector<size_t>& blockOffsets = scratch.blockOffsets;
    blockOffsets.assign(objects.size(), kNoLightBlock);
    ForwardLightSettings lightSettings;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        lightSettings.pixelLightLimit = quality->GetCurrent().pixelLightCount;
    if (settings != nullptr)
        std::copy(settings->GetFinalAmbientProbe().sh, settings->GetFinalAmbientProbe().sh + 27,
                  lightSettings.ambientSH);
    const bool objectLights = cull != nullptr;
    if (objectLights)
    {
        lightBlocks.reserve(objects.size() * (vertexLoop ? 16 : 140));
        SyncJobGroup(cull->perObjectLightsJob);
    }
    // Shadows: opaque objects of the forward loop receive them.
    const QualitySettings* qualityForShadows = GetQualitySettingsPtr();
    ForwardShadows shadows(loop.m_Camera, cull != nullptr ? cull->shadowCullData : nullptr, loop.m_WorldToCamera,
                           qualityForShadows != nullptr ? qualityForShadows->GetShadowDistance() : 0.0f,
                           opaque && !vertexLoop && objectLights);

    // The entries, with the values they sort by: each object's accepted passes (found once per
    // shader, sub-shader and light situation), its layer/order-and-queue value and its draw
    // state as indices into the run's distinct values.
    std::vector<ForwardPassEntry>& entries = scratch.entries;
    entries.clear();
    entries.reserve(objects.size() * 2);
    std::vector<PassSortItem>& sortItems = scratch.sortItems;
    sortItems.clear();
    sortItems.reserve(objects.size() * 2);
    ValueRanks<uint64_t>& layers = scratch.layers;
    ValueRanks<PassState>& states = scratch.states;
    layers.Reset(objects.size());
    states.Reset(objects.size() * 2);
    PassListCache& passLists = scratch.passLists;
    passLists.Reset();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& object = objects[i];
        bool vertexLitSubShader = false;
        const int subShader = ChooseSubShader(object, vertexLitSubShader);
        if (subShader < 0)
            continue;
        const bool lightmapped = (object.lightmapIndices & 0xFFFE) != 0xFFFE;
        const RuntimeSubShader& sub = object.shader->subShaders[size_t(subShader)];
        bool hasPixelLights = false;
        if (objectLights)
        {
            int lightCount = 0;
            const PerObjectLight* nodeLights = NodeLights(cull, *object.visibleNode, lightCount);
            blockOffsets[i] = lightBlocks.size();
            if (vertexLoop)
                WriteVertexLitLights(lightBlocks, nodeLights, lightCount, cull->activeLights);
            else
            {
                lightSettings.flags =
                    (lightmapped ? uint32_t(kForwardLightsLightmapped) : 0u) |
                    (vertexLitSubShader ? uint32_t(kForwardLightsVertexLit) : 0u) |
                    (!vertexLitSubShader && !sub.hasForwardAddPass ? uint32_t(kForwardLightsNoAdditivePass) : 0u);
                SetupObjectLights(lightBlocks, nodeLights, lightCount, cull->activeLights, *object.visibleNode,
                                  lightSettings);
                const ForwardLightsBlock& objectBlock = GetForwardLightsBlock(lightBlocks, blockOffsets[i]);
                hasPixelLights = objectBlock.pixelLightCount != 0;
                if (shadows.Possible())
                    shadows.AddReceiver(*object.visibleNode, objectBlock, sub.forwardAddSupportsShadows);
            }
        }
        const PassList& passes = passLists.Find(object.shader, subShader, sub, vertexLitSubShader, lightmapped,
                                                hasPixelLights, vertexLoop, firstBit, multiBit);
        if (passes.count == 0)
            continue;
        const uint64_t layerValue = uint64_t(object.sortingKey) << 32 | uint32_t(int32_t(object.queueIndex) + 0x8000);
        const uint32_t layer = layers.Insert(layerValue, uint32_t(layerValue ^ layerValue >> 29) * 0x9E3779B1u);
        PassState state;
        const uint32_t lightmap = vertexLoop ? (object.lightmapIndices & 0xFFFF) : object.lightmapIndices;
        const uint32_t staticBatch =
            vertexLoop ? OrderedID(object.staticBatchIndex) : ~OrderedID(object.staticBatchIndex);
        state.lightmapAndBatch = uint64_t(lightmap) << 32 | staticBatch;
        state.shaderAndMaterial =
            uint64_t(vertexLoop ? 0u : OrderedID(ShaderSortID(object))) << 32 | OrderedID(MaterialSortID(object));
        const uint32_t* words = passLists.Words(passes);
        for (int p = 0; p < passes.count; ++p)
        {
            const uint32_t word = words[p];
            state.pass = uint32_t(PassIndexOf(word));
            const uint32_t stateIndex = states.Insert(state, state.Hash());
            const uint32_t notFirst = (word & firstBit) != 0 ? 0u : 1u;
            PassSortItem item;
            item.entry = uint32_t(entries.size());
            if (opaque)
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
            sortItems.push_back(item);
            entries.push_back(ForwardPassEntry{int32_t(i), word});
        }
    }
    // The indices become ranks (the values' order), then one sort.
    layers.Finish();
    states.Finish();
    for (PassSortItem& item : sortItems)
    {
        if (opaque)
            item.high = uint64_t(layers.Rank(uint32_t(item.high >> 32))) << 32 | (item.high & 0x80000000u) |
                        states.Rank(uint32_t(item.high & 0x7FFFFFFFu));
        else
        {
            item.high = uint64_t(layers.Rank(uint32_t(item.high >> 32))) << 32 | (item.high & 0xFFFFFFFFu);
            item.low = (item.low & ~uint64_t(0x7FFFFFFFu)) | states.Rank(uint32_t(item.low & 0x7FFFFFFFu));
        }
    }
    RadixSortPassItems(sortItems, scratch.sortScratch);
    std::vector<ForwardPassEntry>& sortedEntries = scratch.sortedEntries;
    sortedEntries.resize(sortItems.size());
    for (size_t i = 0; i < sortItems.size(); ++i)
        sortedEntries[i] = entries[sortItems[i].entry];

    // Prologue.
    Camera& camera = loop.m_Camera;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    bool sRGBWrite = false;
    shadows.RenderMaps(context);
    device.SetViewMatrix(loop.m_WorldToCamera);
    SetSRGBWriteForRun(loop, device, linearColorSpace, sRGBWrite);
    if (clearFrameBuffer)
        ClearCameraNoSkybox(camera, false);
    if (settings != nullptr)
        settings->SetupAmbient();
    InvokeCameraEvent(camera, opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    BatchRenderer batch;
    batch.SetDevice(device);
    PerObjectSHCache shCache(batch);
    PerObjectReflectionProbeCache probeCache(batch);
    PerObjectLightmapSTCache lightmapCache(batch);
    const ReflectionProbeBlendData defaultProbes = probeCache.GetCurrent();
    ReflectionProbeBlendData objectProbes;
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    SphericalHarmonicsL2 ambientSH = settings != nullptr ? settings->GetFinalAmbientProbe() : zeroSH;
    QueueRenderables renderables(loop);
    DrawStateKey key;
    const SphericalHarmonicsL2* appliedSH = nullptr;
    const ChannelAssigns* channels = nullptr;
    const bool savedScissorOn = device.IsScissorEnabled();
    RectInt savedScissor;
    if (savedScissorOn)
        device.GetScissorRect(savedScissor);

    const size_t entryCount = sortedEntries.size();
    for (size_t e = 0; e < entryCount; ++e)
    {
        // The walk visits objects in draw order, not in memory order: fetch the nodes and
        // renderers of the next entries ahead of their turn.
        if (e + 8 < entryCount)
            __builtin_prefetch(objects[size_t(sortedEntries[e + 8].objectIndex)].visibleNode);
        if (e + 4 < entryCount)
        {
            const VisibleNode* ahead = objects[size_t(sortedEntries[e + 4].objectIndex)].visibleNode;
            __builtin_prefetch(ahead->renderer);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
        }
        const ForwardPassEntry& entry = sortedEntries[e];
        RenderObjectData& object = objects[size_t(entry.objectIndex)];
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        renderables.CatchUp(object.queueIndex, batch);

        const int subShader = object.subShaderIndex & 0x7FFF;
        const int lightMode = LightModeOf(entry.passWord);
        const int passIndex = PassIndexOf(entry.passWord);
        DrawStateKey next;
        next.material = object.material;
        next.shader = object.shader;
        // The sub-shader word carries the mirroring bit.
        next.Set(object.subShaderIndex, object.customPropertiesHash, object.lightmapIndices, entry.passWord);
        next.lodFade = node.lodFade;
        next.receivesShadows = shadows.HasShadows() && shadows.Receives(node);
        const size_t blockOffset = blockOffsets[size_t(entry.objectIndex)];
        const ForwardLightsBlock* block = nullptr;
        if (blockOffset != kNoLightBlock)
        {
            if (vertexLoop)
                next.vertexLights = GetVertexLitLights(lightBlocks, blockOffset, next.vertexLightCount);
            else
                next.block = block = &GetForwardLightsBlock(lightBlocks, blockOffset);
        }
        const bool noBatch = object.staticBatchIndex == 0 && ((entry.passWord & multiBit) || disableDynamicBatching);
        const bool stateChanged = lightMode == kLightModeForwardAdd || !next.Equals(key);
        if (stateChanged)
        {
            batch.Flush();
            key = next;
            SetupLODFadeKeywords(device, context, node.lodFade);
        }
        else if (noBatch || DisablesBatching(*object.shader, node.lodFade))
            batch.Flush();

        if (vertexLoop)
            device.SetWorldMatrix(Matrix4x4f::identity);
        // An unlightmapped object keeps the identity scale/offset the cache already holds.
        const bool lightmapped = (object.lightmapIndices & 0xFFFF) < 0xFFFE || (object.lightmapIndices >> 16) < 0xFFFE;
        if (lightmapped || !lightmapCache.IsUsingDefaults())
            lightmapCache.Apply(renderer, object.staticBatchIndex);
        if (!vertexLoop)
        {
            // The zero and ambient sets stay put during the run: once applied, the cache holds
            // them until another set is applied.
            const SphericalHarmonicsL2* shSource = lightMode != kLightModeForwardBase ? &zeroSH
                                                   : block != nullptr                 ? nullptr
                                                                                      : &ambientSH;
            if (shSource == nullptr)
            {
                SphericalHarmonicsL2 objectSH;
                std::copy(block->sh, block->sh + 27, objectSH.sh);
                shCache.Apply(objectSH);
                appliedSH = nullptr;
            }
            else if (shSource != appliedSH)
            {
                shCache.Apply(*shSource);
                appliedSH = shSource;
            }
            GetRendererReflectionProbes(renderer, node.transform.worldAABB, defaultProbes, objectProbes);
            probeCache.Apply(objectProbes);
        }

        if (lightMode == kLightModeForwardAdd && !vertexLoop)
        {
            // One draw per pixel light, never batched: each light sets its own pass state, and a
            // local light draws only inside its screen rectangle.
            const int pixelLights = block != nullptr ? block->pixelLightCount : 0;
            for (int k = 0; k < pixelLights; ++k)
            {
                const ActiveLight& light = *block->GetLights()[k];
                const float fade = k == pixelLights - 1 ? block->lastPixelLightFade : 1.0f;
                SetupForwardAddLight(light, fade, context);
                const bool scissored = light.type != 1 /* directional */;
                if (scissored)
                    SetScissorFromLightRect(light.screenRect, loop.m_RenderRect, false, device, TargetHeight(loop));
                const bool shadowed = next.receivesShadows && shadows.SetupAddReceiver(light, context);
                const ChannelAssigns* lightChannels =
                    SetPassWithShader(*object.material, passIndex, *object.shader, context, subShader);
                if (lightChannels != nullptr)
                    batch.RenderSingle(renderer, node, object.subsetIndex, *lightChannels);
                if (shadowed)
                    shadows.SetNoShadows(context);
                if (scissored)
                    RestoreScissor(device, savedScissorOn, savedScissor);
            }
            channels = nullptr;
            continue;
        }

        if (stateChanged)
        {
            if (vertexLoop)
                SetVertexLights(next.vertexLights, next.vertexLightCount, device);
            else
                switch (lightMode)
                {
                    case kLightModeAlways: device.DisableLights(0); break;
                    case kLightModeVertex:
                    case kLightModeVertexLM:
                    case kLightModeVertexLMRGBM:
                        device.SetWorldMatrix(Matrix4x4f::identity);
                        if (block != nullptr)
                            SetVertexLights(block->GetLights() + block->pixelLightCount, block->vertexLightCount,
                                            device);
                        else
                            device.DisableLights(0);
                        break;
                    case kLightModeForwardBase:
                        device.SetWorldMatrix(Matrix4x4f::identity);
                        device.DisableLights(0);
                        if (block != nullptr)
                            SetupForwardBaseLights(*block, context);
                        if (next.receivesShadows && block != nullptr)
                            shadows.SetupBaseReceiver(*block, context);
                        break;
                    default: break;
                }
            channels = SetPassWithShader(*object.material, passIndex, *object.shader, context, subShader);
        }
        if (channels != nullptr)
            batch.Add(renderer, node, object.subsetIndex, *channels);
        if (lightMode == kLightModeForwardBase && next.receivesShadows)
            shadows.SetNoShadows(context);
    }

    // Epilogue.
    batch.Flush();
    shadows.SetNoShadows(context);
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
    InvokeCameraEvent(camera, opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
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

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, bool suppressQueueRenderables)
{
    loop.m_CullResults = &results;
    loop.PrepareFrame(suppressQueueRenderables, results.replacementShaderID != 0);
    BuildRenderObjects(loop, results);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    loop.m_QueueMin = 0;
    loop.m_QueueMax = kQueueTransparentFirst;
    if (renderingPath == 2 || renderingPath == 3)
    {
        // The deferred paths hand back the objects without a sub-shader for them; those draw
        // forward over the lit image, without clearing and without dynamic batching.
        DeferredLoopResult deferred;
        if (renderingPath == 2)
            DoPrePassRenderLoop(loop, loop.m_Opaque, results.activeLights, linear, deferred);
        else
            DoDeferredRenderLoop(loop, loop.m_Opaque, results.activeLights, linear, deferred);
        if (!deferred.forwardObjects.empty())
            DoForwardShaderRenderLoop(loop, deferred.forwardObjects, true, true, linear, false);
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
    loop.m_CullResults = nullptr;
}
