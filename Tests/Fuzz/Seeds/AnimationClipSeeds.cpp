// Clips with every kind of curve, events and (once) compressed rotations, each written in both
// byte orders, prefixed with the fuzz target's mode byte.
#include "Tests/Fuzz/Seeds/AnimationClipSeeds.h"
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"

namespace
{
typedef AnimationCurve::Keyframe SeedKey;

// The mode byte goes in front after the clip is written, so it stays outside the stream and is not
// swapped. Nothing here ties mode to kSwap: the caller must pass a pair that agrees, such as true
// with 1.
template<bool kSwap> std::vector<uint8_t> StoredClip(AnimationClip& clip, uint8_t mode)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    clip.VirtualRedirectTransfer(transfer);
    // Finishing has to come before the copy below, since the cached writer may still hold data
    // that has not reached bytes.
    transfer.GetCachedWriter().FinishWriting();
    std::vector<uint8_t> input(1, mode);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// The clip comes from Object::Produce and belongs to the caller, who must end it with
// DestroySingleObject.
AnimationClip& SeedClip(bool compressed)
{
    AnimationClip& clip = *static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    clip.SetName("Seed");
    clip.SetLegacy(true);
    clip.SetCompressed(compressed);
    AnimationCurve curve;
    const SeedKey keys[] = {SeedKey(0.0f, 0.0f, 0.0f, 1.0f), SeedKey(0.5f, 1.0f, 0.0f, 0.0f), SeedKey(1.0f, 0.25f)};
    curve.Assign(keys, keys + 3);
    clip.SetCurve("Arm", ClassID(Transform), ClipScriptReference(), "m_LocalRotation.y", &curve);
    clip.SetCurve("Arm", ClassID(Transform), ClipScriptReference(), "m_LocalPosition.x", &curve);
    clip.SetCurve("Arm/Hand", ClassID(Transform), ClipScriptReference(), "m_LocalScale.z", &curve);
    clip.SetCurve("", 114, ClipScriptReference(), "speed", &curve);
    // The clip is new, so the entry added here is the one at index 0. Its single key holds a
    // default pointer, so the seed refers to no other object.
    clip.GetPPtrCurves().emplace_back();
    clip.GetPPtrCurves()[0].curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>()});
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    event.data = "left";
    clip.AddEvent(event);
    return clip;
}
} // namespace

void WriteAnimationClipSeeds(AnimationClipSeedEmitter emit)
{
    for (bool compressed : {false, true})
    {
        AnimationClip& clip = SeedClip(compressed);
        const std::string name = compressed ? "compressed" : "plain";
        const std::vector<uint8_t> little = StoredClip<false>(clip, 0);
        const std::vector<uint8_t> big = StoredClip<true>(clip, 1);
        // The same stream as little; only the leading byte differs, 2 instead of 0.
        const std::vector<uint8_t> tree = StoredClip<false>(clip, 2);
        // The vectors live for one pass of the loop, so the emitter has to use or copy the bytes
        // before it returns.
        emit("AnimationClipFuzzer", name + "-le", little.data(), little.size());
        emit("AnimationClipFuzzer", name + "-be", big.data(), big.size());
        emit("AnimationClipFuzzer", name + "-tree", tree.data(), tree.size());
        DestroySingleObject(&clip);
    }
}
