// One input is a stored animation clip: the first byte chooses the byte order and whether it is
// read through the clip's own type tree; the rest is the clip's data. Whatever reads is then used
// the way the engine uses a loaded clip: awoken (which repairs bad curves), its range and length
// asked, every curve evaluated before, inside and after its keys, the compiled clip sampled
// forwards and backwards, its events walked over intervals, and it is written back (compressed
// and not) and read again.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum ClipFuzzMode : uint8_t
{
    kClipFuzzSwapped = 1,
    kClipFuzzTypeTree = 2,
    kClipFuzzCompressBack = 4
};

dynamic_array<uint8_t> WriteClipBack(AnimationClip& clip)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    clip.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

template<class Curve> void EvaluateAround(const Curve& curve)
{
    const auto [first, last] = curve.GetRange();
    for (float t : {first - 1.5f, first, (first + last) * 0.5f, last, last + 2.25f, first})
    {
        curve.Evaluate(t);
        curve.EvaluateClamp(t);
    }
}

void UseLoadedClip(AnimationClip& clip)
{
    const auto [start, stop] = clip.GetRange();
    clip.GetLength();
    clip.GetApparentSpeed();
    clip.IsHumanMotion();
    for (const QuaternionCurve& record : clip.GetRotationCurves())
        EvaluateAround(record.curve);
    for (const Vector3Curve& record : clip.GetPositionCurves())
        EvaluateAround(record.curve);
    for (const FloatCurve& record : clip.GetFloatCurves())
        EvaluateAround(record.curve);
    int fired = 0;
    const auto count = [&fired](const AnimationEvent&) { ++fired; };
    ForEachEventInInterval(clip.GetEvents(), start, stop, true, false, count);
    ForEachEventInInterval(clip.GetEvents(), stop, start, false, false, count);
    ForEachEventInInterval(clip.GetEvents(), stop, start, true, true, count);
    const ClipMuscleConstant* constant = clip.GetMuscleClip();
    if (constant == nullptr || constant->m_Clip.IsNull())
        return;
    const Clip& data = *constant->m_Clip;
    AnimationMemoryList memory;
    StreamedClipCache cache;
    CreateStreamedClipCache(data, memory, cache);
    // Bounded: a hostile count must not make the sampler's output huge.
    const uint32_t curves = data.CurveCount();
    if (curves > (1u << 16))
        return;
    std::vector<float> values(curves);
    for (float t : {constant->m_StartTime, constant->m_StopTime, -1.0f, 0.5f, 1e30f, 0.0f})
        SampleClip(data, cache, t, values.data());
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);

    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    if (mode & kClipFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(*clip, bytes, (mode & kClipFuzzSwapped) != 0);
    else
        KavriFuzz::ReadObjectStreamed(*clip, bytes, (mode & kClipFuzzSwapped) != 0);
    clip->AwakeFromLoad(kDidLoadFromDisk);
    UseLoadedClip(*clip);

    if (mode & kClipFuzzCompressBack)
        clip->SetCompressed(!clip->IsCompressed());
    const dynamic_array<uint8_t> written = WriteClipBack(*clip);
    AnimationClip* again = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    KavriFuzz::ReadObjectStreamed(*again, written, false);
    again->AwakeFromLoad(kDidLoadFromDisk);
    UseLoadedClip(*again);
    DestroySingleObject(again);
    DestroySingleObject(clip);
    return 0;
}

KAVRI_FUZZ_TARGET(AnimationClipFuzzer, InitializeTarget, TestOneInput);
