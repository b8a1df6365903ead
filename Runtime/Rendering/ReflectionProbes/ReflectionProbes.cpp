/*
 * Tracks the live probes and decides which reflection each renderer gets. RebuildProbeData copies
 * every cube probe into two parallel arrays, boxes and records, and stores the position there as
 * the probe's manager index; CalculateBlendData takes boxes and textures from those arrays, so a
 * changed probe counts once its snapshot is written again. GetClosestReflectionProbes reads the
 * live probes instead, through the same anchor, sorting and weighting helpers. Realtime renders
 * pass through two request lists, filled by Enqueue and drained by the Take and Pop calls, and
 * borrow texture pairs that the manager keeps for reuse.
 */
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageOperations.h"

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;

// Serves as the smallest volume that counts, which keeps divisions by a volume finite, and as the
// limit for a squared weight difference, that is a difference of about 0.0032.
const float kEpsilon = 1e-5f;

// The GPU ID and decode values of a probe texture; the default black cube's with no texture.
void TextureValues(Texture* texture, float intensity, int32_t& id, Vector4f& decode)
{
    if (texture != nullptr && texture->GetTextureID() != 0)
    {
        id = int32_t(texture->GetTextureID());
        decode = GetTextureDecodeValues(texture->GetUsageMode(),
                                        texture->GetActiveTextureColorSpace() == kLinearColorSpace, intensity);
        return;
    }
    Cubemap* black = GetBlackCubeTexture();
    id = black != nullptr ? int32_t(black->GetTextureID()) : 0;
    decode = GetTextureDecodeValues(0, false, 1.0f);
}

// -1 when the boxes do not overlap (touching overlaps); else the intersection's volume, at
// least the epsilon.
float OverlapVolume(const AABB& a, const AABB& b)
{
    const Vector3f minimum = Max(a.GetMin(), b.GetMin());
    const Vector3f maximum = Min(a.GetMax(), b.GetMax());
    // Strict comparisons let touching boxes through: x ranges 0 to 1 and 1 to 2 give volume 0,
    // which is raised to the epsilon below, so the callers' test for a volume above 0 still
    // accepts the probe.
    if (minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z)
        return -1.0f;
    const float volume = (maximum.x - minimum.x) * (maximum.y - minimum.y) * (maximum.z - minimum.z);
    return volume > kEpsilon ? volume : kEpsilon;
}

bool Inside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int a = 0; a < 3; ++a)
        if (innerMin[a] < outerMin[a] || innerMax[a] > outerMax[a])
            return false;
    return true;
}

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A probe that may light a renderer: its weight (overlap volume), importance and the squared
// distance its box centre is from the renderer's.
struct Candidate
{
    int index;
    float weight;
    int importance;
    float distance;
};

// Higher importance first; then the larger weight when the weights differ enough; then nearer.
bool CandidateBefore(const Candidate& a, const Candidate& b)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float difference = a.weight - b.weight;
    if (difference * difference > kEpsilon)
        return a.weight > b.weight;
    return a.distance < b.distance;
}

// The weight of the first of the sorted candidates (c0, c1; c1 null with only one).
float FirstBlend(int usage, const AABB& rendererBox, const Candidate& c0, const AABB& box0, const Candidate* c1,
                 const AABB* box1)
{
    // Simple usage, and an anchored probe in CalculateBlendData, give the first probe everything.
    if (usage == 3)
        return 1.0f;
    const Vector3f size = rendererBox.GetExtent() * 2.0f;
    const float volume = size.x * size.y * size.z;
    // The renderer's own volume, kept at the epsilon or more so that a flat renderer, whose volume
    // is 0, can still be divided by.
    const float e = volume > kEpsilon ? volume : kEpsilon;
    const float w0 = c0.weight;
    const float w1 = c1 != nullptr ? c1->weight : 0.0f;
    const int i0 = c0.importance;
    const int i1 = c1 != nullptr ? c1->importance : -1;
    if (w1 > 0.0f)
    {
        // A more important first probe gets the share of the renderer it covers: overlap 6 of
        // volume 8 gives 0.75, and the second probe fills the other 0.25.
        if (i1 < i0)
            return w0 / e;
        if (i1 > i0)
            return 1.0f - w1 / e;
        // With equal importance, a probe box nested in the other is weighted by its coverage, as
        // if it were the more important one.
        if (Inside(box0, *box1))
            return w0 / e;
        // The nested box is now the second one, so its share is taken from 1: overlap 2 of volume
        // 8 leaves the first probe 0.75.
        if (Inside(*box1, box0))
            return 1.0f - w1 / e;
        // Neither box holds the other, so the overlaps share in proportion: weights 6 and 3 give
        // about 0.67.
        return w0 / (w0 + w1);
    }
    // With one candidate, usage 2 leaves the part of the renderer outside the probe to the default
    // reflection, which CalculateBlendData puts in the second slot.
    if (usage == 2)
        return std::clamp(w0 / e, 0.0f, 1.0f);
    return 1.0f;
}

// The anchor rule: a registered cube probe on the anchor's object is the renderer's probe;
// otherwise the box moves to the anchor's position.
ReflectionProbe* ResolveAnchor(const Transform* anchor, AABB& box)
{
    if (anchor == nullptr || anchor->GetGameObjectPtr() == nullptr)
        return nullptr;
    ReflectionProbe* probe = anchor->GetGameObject().QueryComponent<ReflectionProbe>();
    // A probe with index -1 has no record, and it must not reach CalculateBlendData, which uses
    // the index directly on its arrays.
    if (probe != nullptr && probe->GetType() == kReflectionProbeCube && probe->GetManagerIndex() != -1)
        return probe;
    // The size stays, so overlap is measured as if the renderer stood at the anchor.
    box.SetCenterAndExtent(anchor->GetPosition(), box.GetExtent());
    return nullptr;
}

void UnionBox(const AABB& a, const AABB& b, Vector3f& center, Vector3f& extents)
{
    const Vector3f minimum = Min(a.GetMin(), b.GetMin());
    const Vector3f maximum = Max(a.GetMax(), b.GetMax());
    // Both corners are complete before the outputs are written, since CalculateBlendData builds
    // the first box from the same entry that receives the result.
    center = (minimum + maximum) * 0.5f;
    extents = (maximum - minimum) * 0.5f;
}
} // namespace

// Zeroing the raw bytes gives cleared data one fixed bit pattern, which the bytewise comparison of
// results relies on.
void ReflectionProbeBlendData::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

ReflectionProbes::ReflectionProbes() { m_DefaultBlendData.Clear(); }

ReflectionProbes::~ReflectionProbes()
{
    for (ReflectionProbeTexturePair* pair : m_Pairs)
    {
        // Only textures still in memory: nothing is loaded while the manager goes away.
        for (PPtr<RenderTexture>* texture : {&pair->textureA, &pair->textureB})
            if (Object* object = Object::IDToPointer(texture->GetInstanceID()))
                DestroySingleObject(object);
        KAVRI_DELETE(pair, kMemManager);
    }
    if (Object* cameraObject = Object::IDToPointer(m_ProbesCameraObject))
        DestroyObjectHighLevel(cameraObject);
}

// Keeps the bare address, so the probe has to be removed before it is destroyed. Its index is
// given in the next RebuildProbeData.
void ReflectionProbes::AddProbe(ReflectionProbe& probe) { m_Probes.push_back(&probe); }

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    probe.SetManagerIndex(-1);
    // Requests hold bare probe pointers; those of this probe must leave both lists, or a later
    // step would use a probe that is gone.
    const auto ofProbe = [&probe](const ReflectionProbeRequest& request) { return request.probe == &probe; };
    m_ImmediateRequests.erase(std::remove_if(m_ImmediateRequests.begin(), m_ImmediateRequests.end(), ofProbe),
                              m_ImmediateRequests.end());
    m_TimeSlicedRequests.erase(std::remove_if(m_TimeSlicedRequests.begin(), m_TimeSlicedRequests.end(), ofProbe),
                               m_TimeSlicedRequests.end());
    for (size_t i = 0; i < m_Probes.size(); ++i)
        if (m_Probes[i] == &probe)
        {
            // Moving the last entry into the gap avoids shifting the rest. The order changes,
            // which the next rebuild takes up in the indices.
            m_Probes[i] = m_Probes.back();
            m_Probes.pop_back();
            return;
        }
}

void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    RebuildProbeData();
}

void ReflectionProbes::BuildDefaultBlendData()
{
    m_DefaultBlendData.Clear();
    // Looked up by ID at each rebuild, so a texture that no longer exists gives null here and the
    // black cube in TextureValues.
    Texture* texture =
        m_DefaultTexture != 0 ? dynamic_pptr_cast<Texture>(Object::IDToPointer(m_DefaultTexture)) : nullptr;
    const float infinity = std::numeric_limits<float>::infinity();
    for (ReflectionProbeEntry& entry : m_DefaultBlendData.probes)
    {
        // With the centre cleared to 0, infinite extents make the default's box cover all space;
        // its box projection stays 0.
        entry.boxExtents = Vector3f(infinity, infinity, infinity);
        TextureValues(texture, texture != nullptr ? m_DefaultIntensity : 1.0f, entry.texture, entry.decodeValues);
    }
}

void ReflectionProbes::WriteCubeRecord(const ReflectionProbe& probe, Texture* texture, CubeRecord& record) const
{
    TextureValues(texture, texture != nullptr ? probe.GetIntensityMultiplier() : 1.0f, record.texture,
                  record.decodeValues);
    record.position = probe.GetPosition();
    record.boxProjection = probe.GetBoxProjection() ? 1.0f : 0.0f;
    record.importance = probe.GetImportance();
}

void ReflectionProbes::RebuildProbeData()
{
    m_CubeBoxes.clear();
    m_CubeRecords.clear();
    m_CubeBoxes.reserve(m_Probes.size());
    m_CubeRecords.reserve(m_Probes.size());
    BuildDefaultBlendData();
    int cards = 0;
    for (ReflectionProbe* probe : m_Probes)
    {
        int index = 0;
        if (probe->GetType() == kReflectionProbeCube)
        {
            // The new last slot becomes the probe's index. Both arrays grow together, because
            // UpdateProbeData fills box and record at the same index.
            index = int(m_CubeBoxes.size());
            m_CubeBoxes.emplace_back();
            m_CubeRecords.emplace_back();
        }
        else if (probe->GetType() == kReflectionProbeCard)
            index = cards++;
        UpdateProbeData(*probe, index);
    }
}

void ReflectionProbes::UpdateProbeData(ReflectionProbe& probe, int index)
{
    if (index == -1)
        return;
    probe.SetManagerIndex(index);
    if (probe.GetType() != kReflectionProbeCube || size_t(index) >= m_CubeBoxes.size())
        return;
    m_CubeBoxes[size_t(index)] = probe.GetBounds();
    WriteCubeRecord(probe, probe.GetTexture(), m_CubeRecords[size_t(index)]);
}

void ReflectionProbes::SetProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int index = probe.GetManagerIndex();
    if (probe.GetType() != kReflectionProbeCube || index < 0 || size_t(index) >= m_CubeRecords.size())
        return;
    CubeRecord& record = m_CubeRecords[size_t(index)];
    // This lasts until the next UpdateProbeData for the probe, which writes the probe's own
    // GetTexture result again.
    TextureValues(texture, texture != nullptr ? probe.GetIntensityMultiplier() : 1.0f, record.texture,
                  record.decodeValues);
}

void ReflectionProbes::Update()
{
    ScheduleEveryFrameProbes();
    RebuildProbeData();
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

void ReflectionProbes::Enqueue(int type, ReflectionProbe& probe, int faces)
{
    if (!IsRegistered(probe))
        return;
    // These steps do not set the pending flag; RenderProbe does so once it has queued the whole
    // series.
    if (type != kProbeRequestFullRender)
    {
        m_TimeSlicedRequests.push_back(ReflectionProbeRequest{&probe, faces, type});
        return;
    }
    for (const ReflectionProbeRequest& request : m_ImmediateRequests)
        if (request.probe == &probe)
            return;
    probe.SetRequestPending(true);
    m_ImmediateRequests.push_back(ReflectionProbeRequest{&probe, faces, type});
}

// Called from Update each frame. RenderProbe runs without force, so a probe whose earlier request
// is still pending is left to finish it.
void ReflectionProbes::ScheduleEveryFrameProbes()
{
    // A render may add requests but never registers probes: the list stays as it is.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->GetRefreshMode() == kReflectionProbeRefreshEveryFrame &&
            probe->GetMode() == kReflectionProbeRealtime)
            probe->RenderProbe(probe->GetTimeSlicingMode(), PPtr<Texture>(), false);
}

std::vector<ReflectionProbeRequest> ReflectionProbes::TakeImmediateRequests()
{
    std::vector<ReflectionProbeRequest> requests;
    // Swapping empties the member before the requests run, so that requests made while they run
    // wait in it for the next call.
    requests.swap(m_ImmediateRequests);
    return requests;
}

bool ReflectionProbes::PopTimeSlicedRequest(ReflectionProbeRequest& out)
{
    if (m_TimeSlicedRequests.empty())
        return false;
    out = m_TimeSlicedRequests.front();
    m_TimeSlicedRequests.pop_front();
    return true;
}

ReflectionProbeTexturePair& ReflectionProbes::PairOf(ReflectionProbe& probe)
{
    // The pair stays with the probe across its queued steps, so faces and filtering work in the
    // same two textures.
    if (probe.GetTexturePair() == nullptr)
        probe.SetTexturePair(&AcquireRenderTexturePair(probe));
    return *probe.GetTexturePair();
}

Camera& ReflectionProbes::GetProbesCamera()
{
    Kavri::GameObject* object = dynamic_pptr_cast<Kavri::GameObject>(Object::IDToPointer(m_ProbesCameraObject));
    // The object is found by ID on each call, so the camera is made anew if the object was
    // destroyed.
    if (object == nullptr)
    {
        object = &CreateGameObjectWithHideFlags("Reflection Probes Camera", true, 61, "Camera", nullptr);
        m_ProbesCameraObject = object->GetInstanceID();
        object->QueryComponent<Camera>()->SetEnabled(false);
    }
    return *object->QueryComponent<Camera>();
}

ReflectionProbeTexturePair& ReflectionProbes::AcquireRenderTexturePair(const ReflectionProbe& probe)
{
    const int32_t device = IsGfxDevice() ? int32_t(GetGfxDevice().GetRenderer()) : -1;
    const int32_t type = probe.GetType();
    const int32_t resolution = probe.GetResolution();
    const uint8_t hdr = probe.GetHDR() ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    // The same rule as the sRGB setting in CreateReflectionRenderTexture, so a pair is reused only
    // where that setting agrees.
    const uint8_t sRGB = colorSpace == kLinearColorSpace && !probe.GetHDR() ? 1 : 0;
    // Each call below takes the key so far, so the result covers all six settings.
    Hash128 key;
    key = SpookyHash128(&device, sizeof(device), key);
    key = SpookyHash128(&type, sizeof(type), key);
    key = SpookyHash128(&resolution, sizeof(resolution), key);
    key = SpookyHash128(&hdr, sizeof(hdr), key);
    key = SpookyHash128(&colorSpace, sizeof(colorSpace), key);
    key = SpookyHash128(&sRGB, sizeof(sRGB), key);
    // Pairs stay in the list for the manager's lifetime; only inUse changes, so free ones are
    // reused instead of allocated again.
    for (ReflectionProbeTexturePair* pair : m_Pairs)
        if (!pair->inUse && pair->key == key)
        {
            pair->inUse = true;
            return *pair;
        }
    ReflectionProbeTexturePair* pair = KAVRI_NEW(ReflectionProbeTexturePair, kMemManager)();
    pair->key = key;
    pair->inUse = true;
    pair->textureA = CreateReflectionProbeRenderTexture(probe);
    pair->textureB = CreateReflectionProbeRenderTexture(probe);
    m_Pairs.push_back(pair);
    return *pair;
}

RenderTexture* CreateReflectionProbeRenderTexture(const ReflectionProbe& probe)
{
    return CreateReflectionRenderTexture(probe.GetName(), probe.GetResolution(), probe.GetHDR(),
                                         probe.GetType() == kReflectionProbeCube ? kTexDimCube : kTexDim2D);
}

RenderTexture* CreateReflectionRenderTexture(const char* name, int resolution, bool hdr, int dimension)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->Reset();
    texture->SetHideFlags(61);
    texture->SetName(name);
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    if (IsGfxDevice())
        texture->SetColorFormat(hdr ? GetGfxDevice().GetDefaultHDRRTFormat() : GetGfxDevice().GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == kLinearColorSpace && !hdr);
    texture->SetMipMap(true);
    // Automatic generation would overwrite the levels the filter writes.
    texture->SetGenerateMips(false);
    texture->Create();
    texture->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return texture;
}

void ReflectionProbes::CalculateBlendData(const AABB& rendererBox, const Transform* anchor, int usage,
                                          ReflectionProbeBlendData& out) const
{
    AABB box = rendererBox;
    std::vector<Candidate> candidates;
    if (ReflectionProbe* probe = ResolveAnchor(anchor, box))
    {
        const int index = probe->GetManagerIndex();
        // The anchored probe needs no overlap: its weight of 1 is not used for blending, as usage
        // 3 makes the blend 1.
        candidates.push_back(Candidate{index, 1.0f, m_CubeRecords[size_t(index)].importance, 0.0f});
        usage = 3;
    }
    else
    {
        for (size_t i = 0; i < m_CubeBoxes.size(); ++i)
        {
            const float volume = OverlapVolume(m_CubeBoxes[i], box);
            if (volume > 0.0f)
                candidates.push_back(Candidate{int(i), volume, m_CubeRecords[i].importance,
                                               SquaredDistance(m_CubeBoxes[i].GetCenter(), box.GetCenter())});
        }
        std::sort(candidates.begin(), candidates.end(), CandidateBefore);
    }
    if (candidates.empty())
    {
        out = m_DefaultBlendData;
        // The cleared default has blend 0, so the full weight is set here.
        out.blend = 1.0f;
        return;
    }
    out.Clear();
    for (size_t k = 0; k < 2; ++k)
    {
        ReflectionProbeEntry& entry = out.probes[k];
        if (k >= candidates.size())
        {
            // The default fills the missing second slot and shows through with weight 1 - blend
            // under usage 2.
            entry = m_DefaultBlendData.probes[1];
            continue;
        }
        const AABB& probeBox = m_CubeBoxes[size_t(candidates[k].index)];
        const CubeRecord& record = m_CubeRecords[size_t(candidates[k].index)];
        entry.boxCenter = probeBox.GetCenter();
        entry.boxExtents = probeBox.GetExtent();
        entry.texture = record.texture;
        entry.decodeValues = record.decodeValues;
        entry.position = record.position;
        entry.boxProjection = record.boxProjection;
    }
    const bool two = candidates.size() > 1;
    out.blend = FirstBlend(usage, box, candidates[0], m_CubeBoxes[size_t(candidates[0].index)],
                           two ? &candidates[1] : nullptr, two ? &m_CubeBoxes[size_t(candidates[1].index)] : nullptr);
    // A projection box is widened until it holds the renderer. Slots without projection are
    // skipped, which also keeps the default's infinite box out: its centre would come out as
    // infinity minus infinity, which is not a number.
    for (ReflectionProbeEntry& entry : out.probes)
        if (entry.boxProjection > 0.0f)
            UnionBox(AABB(entry.boxCenter, entry.boxExtents), box, entry.boxCenter, entry.boxExtents);
}

void ReflectionProbes::GetClosestReflectionProbes(const AABB& rendererBox, const Transform* anchor, int usage,
                                                  std::vector<ReflectionProbeBlendInfo>& out) const
{
    if (usage == 0)
        return;
    out.clear();
    out.shrink_to_fit();
    AABB box = rendererBox;
    if (ReflectionProbe* probe = ResolveAnchor(anchor, box))
    {
        out.push_back(ReflectionProbeBlendInfo{probe, 1.0f});
        return;
    }
    std::vector<Candidate> candidates;
    std::vector<AABB> bounds;
    // Runs over every registered probe and its current bounds, cards included, not over the cube
    // snapshot.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        const AABB probeBox = m_Probes[i]->GetBounds();
        const float volume = OverlapVolume(probeBox, box);
        if (volume > 0.0f)
            candidates.push_back(Candidate{int(i), volume, m_Probes[i]->GetImportance(),
                                           SquaredDistance(box.GetCenter(), probeBox.GetCenter())});
    }
    if (candidates.empty())
        return;
    std::sort(candidates.begin(), candidates.end(), CandidateBefore);
    for (const Candidate& candidate : candidates)
        out.push_back(ReflectionProbeBlendInfo{m_Probes[size_t(candidate.index)], 0.0f});
    if (usage == 3)
    {
        out[0].weight = 1.0f;
        return;
    }
    const bool two = candidates.size() > 1;
    const AABB box0 = out[0].probe->GetBounds();
    const AABB box1 = two ? out[1].probe->GetBounds() : AABB();
    const float blend =
        FirstBlend(usage, box, candidates[0], box0, two ? &candidates[1] : nullptr, two ? &box1 : nullptr);
    // A single probe can have less than 1 here under usage 2; the remainder is the default
    // reflection's, which gets no entry.
    out[0].weight = blend;
    if (two)
        out[1].weight = 1.0f - blend;
}

ReflectionProbes* GetReflectionProbesPtr() { return s_ReflectionProbes; }

// Valid only between CreateReflectionProbes and DestroyReflectionProbes; code that may run outside
// uses GetReflectionProbesPtr.
ReflectionProbes& GetReflectionProbes() { return *s_ReflectionProbes; }

void CreateReflectionProbes()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = KAVRI_NEW(ReflectionProbes, kMemManager)();
}

void DestroyReflectionProbes()
{
    KAVRI_DELETE(s_ReflectionProbes, kMemManager);
    s_ReflectionProbes = nullptr;
}
