#pragma once
// The reflection-probe manager: the registered probes, a per-frame snapshot of each cube probe
// (its world box, texture, decode values, position and importance), the scene's default
// reflection, and the choice of up to two probes and a blend for each renderer that uses them
// (CalculateBlendData; the scripting form is GetClosestReflectionProbes). It also holds the
// realtime queue and the textures realtime renders work in; the render loops above run the
// queue's steps (ProcessRealtimeProbeQueue, Runtime/RenderLoops). Main thread only.
#include <cstdint>
#include <deque>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/PPtr.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;

// Two cubes of equal settings a realtime render works in: A receives the faces and the final
// filtered levels, B is its partner while filtering. Free while inUse is false.
struct ReflectionProbeTexturePair
{
    Hash128 key;
    bool inUse = false;
    PPtr<RenderTexture> textureA;
    PPtr<RenderTexture> textureB;
};

// One step of a realtime render.
enum ReflectionProbeRequestType
{
    kProbeRequestRenderFaces = 0,
    kProbeRequestFilterFirstMip = 1,
    kProbeRequestFilterRestAndFinish = 2,
    kProbeRequestFullRender = 3
};

struct ReflectionProbeRequest
{
    ReflectionProbe* probe;
    int faces; // bit i = cube face i
    int type;  // ReflectionProbeRequestType
};

// One probe of a renderer's result: every field 4 bytes wide, so that two results compare
// bytewise (equal inputs give bitwise-equal records).
struct ReflectionProbeEntry
{
    Vector3f boxCenter;
    Vector3f boxExtents;
    int32_t texture; // GPU texture ID
    Vector4f decodeValues;
    Vector3f position;
    float boxProjection; // 1 when the shaders project onto the box
};

// A renderer's reflection: two probes and the weight of the first (the second gets 1 - blend).
struct ReflectionProbeBlendData
{
    ReflectionProbeEntry probes[2];
    float blend;

    // Every field zero.
    void Clear();
};
static_assert(sizeof(ReflectionProbeBlendData) == 2 * 60 + 4, "blend data is packed 4-byte fields");

// The scripting result's element.
struct ReflectionProbeBlendInfo
{
    ReflectionProbe* probe;
    float weight;
};

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();

    // The probe list in registration order (removal moves the last entry into the gap).
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // The default reflection (texture instance ID, 0 for none) and its intensity; rebuilds.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }

    // Gives every registered probe its index (cube probes: the next cube index with a box and a
    // record; card probes: their own sequence; other types 0) and writes their snapshot.
    void RebuildProbeData();
    // Writes one probe's snapshot at the index (nothing for -1).
    void UpdateProbeData(ReflectionProbe& probe, int index);
    // Overwrites the texture and decode values of the probe's cube record.
    void SetProbeTexture(ReflectionProbe& probe, Texture* texture);
    // Once per frame, after the off-screen cameras: every-frame realtime probes asked to render,
    // then the snapshot rebuilt (the render loops then run the realtime queue).
    void Update();

    // The realtime queue. A full render goes to the immediate list (once per probe), the other
    // steps to the back of the time-sliced queue; requests of probes not in the list are dropped.
    void Enqueue(int type, ReflectionProbe& probe, int faces);
    void ScheduleEveryFrameProbes();
    size_t GetImmediateRequestCount() const { return m_ImmediateRequests.size(); }
    const std::deque<ReflectionProbeRequest>& GetTimeSlicedRequests() const { return m_TimeSlicedRequests; }
    // What one processing of the queue runs: the whole immediate list (emptied), and the front
    // step of the time-sliced queue (false when it is empty).
    std::vector<ReflectionProbeRequest> TakeImmediateRequests();
    bool PopTimeSlicedRequest(ReflectionProbeRequest& out);
    // The hidden, disabled camera probes render through ("Reflection Probes Camera", made on first
    // use).
    Camera& GetProbesCamera();
    // The first free pair of the probe's settings, taken; a new one when none is free.
    ReflectionProbeTexturePair& AcquireRenderTexturePair(const ReflectionProbe& probe);
    size_t GetTexturePairCount() const { return m_Pairs.size(); }
    // The pair the probe's running render works in (taken on first use).
    ReflectionProbeTexturePair& PairOf(ReflectionProbe& probe);

    const ReflectionProbeBlendData& GetDefaultBlendData() const { return m_DefaultBlendData; }
    // The renderer's reflection for usage 1 (blend probes), 2 (blend with the default) or 3
    // (simple), from its world box and probe anchor (null for none).
    void CalculateBlendData(const AABB& rendererBox, const Transform* anchor, int usage,
                            ReflectionProbeBlendData& out) const;
    // The scripting form: every overlapping registered probe with its weight; usage 0 leaves
    // the list as it was.
    void GetClosestReflectionProbes(const AABB& rendererBox, const Transform* anchor, int usage,
                                    std::vector<ReflectionProbeBlendInfo>& out) const;

    // The snapshot (cube probes by manager index).
    size_t GetCubeCount() const { return m_CubeBoxes.size(); }
    const AABB& GetCubeBox(size_t index) const { return m_CubeBoxes[index]; }

private:
    struct CubeRecord
    {
        int32_t texture;
        Vector4f decodeValues;
        Vector3f position;
        float boxProjection;
        int32_t importance;
    };

    void WriteCubeRecord(const ReflectionProbe& probe, Texture* texture, CubeRecord& record) const;
    void BuildDefaultBlendData();
    bool IsRegistered(const ReflectionProbe& probe) const;

    std::vector<ReflectionProbe*> m_Probes;
    std::vector<AABB> m_CubeBoxes;
    std::vector<CubeRecord> m_CubeRecords;
    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    ReflectionProbeBlendData m_DefaultBlendData;

    std::vector<ReflectionProbeRequest> m_ImmediateRequests;
    std::deque<ReflectionProbeRequest> m_TimeSlicedRequests;
    std::vector<ReflectionProbeTexturePair*> m_Pairs; // owned, live as long as the manager
    int32_t m_ProbesCameraObject = 0;                 // instance ID of the camera's game object
};

// A new render texture of the probe's resolution and format (a cube for a cube probe) with mip
// levels the filter fills; hidden, owned by the caller.
RenderTexture* CreateReflectionProbeRenderTexture(const ReflectionProbe& probe);
// The same for any reflection: a hidden square texture of the resolution (a cube for
// kTexDimCube) in the device's default (HDR) render-texture format, with mip levels the filter
// fills, owned by the caller.
RenderTexture* CreateReflectionRenderTexture(const char* name, int resolution, bool hdr, int dimension);

// The manager: created with the render settings' class initialization, destroyed at its
// clean-up; null outside.
ReflectionProbes* GetReflectionProbesPtr();
ReflectionProbes& GetReflectionProbes();
void CreateReflectionProbes();
void DestroyReflectionProbes();
