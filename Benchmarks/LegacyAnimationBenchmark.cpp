// One frame of legacy animation against a plain loop writing the same curves' values.
//
//  - LegacyAnimation/Component: 1,000 game objects, each with 10 bone children and an Animation
//    component playing one looping clip (a position and a rotation curve per bone, 8 keys each);
//    one frame is one pass of the animation manager's update list: advance, blend, write and
//    announce the transform changes.
//  - LegacyAnimation/PlainLoop: the same 20,000 curves evaluated at the same times and written to
//    the same transforms by a plain loop over the engine's curves and transforms, each bone
//    announcing its change once.
//  - LegacyAnimation/PlainArrays: the anchor, a plain program's frame: the same keys in flat
//    arrays, each bone's seven values (position and rotation, whose keys share their times)
//    evaluated by a Hermite segment from the last segment found, the rotation normalised, and
//    written to flat arrays of local poses. The goal is the component within 2x of this loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
constexpr int kObjectCount = 1000;
constexpr int kBoneCount = 10;
constexpr int kKeyCount = 8;
// With eight keys over 2 seconds, neighbouring keys lie 2/7 s apart, about 17 frames of kFrame.
// One loop of the clip takes 120 frames.
constexpr float kLength = 2.0f;
constexpr double kFrame = 1.0 / 60.0;

// Keeps plain pointers to the transforms, so that the plain loop reaches each bone without a
// lookup by name.
struct Rig
{
    Transform* root = nullptr;
    Transform* bones[kBoneCount] = {};
};

// Everything the three benchmarks measure on: one clip shared by all rigs, and the rigs that play
// it. The constructor first brings up the class registry, then creates the objects.
struct Scene
{
    AnimationClip* clip = nullptr;
    std::vector<Rig> rigs;
    std::vector<Animation*> animations;
    // Playback time in seconds, advanced by both the component benchmark and the plain loop. It
    // carries over between runs, so the manager is never handed an earlier time than before.
    double time = 0.0;

    Scene()
    {
        // Registration and class initialisation come first because the Produce and
        // CreateGameObject calls further down look classes up by ID and by name.
        RunStaticInitializers();
        RegisterAnimationClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        Kavri::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Object::CallPostInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();

        clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName("Sway");
        clip->SetLegacy(true);
        clip->SetWrapMode(kWrapModeLoop);
        for (int b = 0; b < kBoneCount; ++b)
        {
            Vector3Curve position;
            QuaternionCurve rotation;
            // Must stay the same string as the bone's object name below, since the path is what
            // ties a curve to its child.
            position.path = rotation.path = ("B" + std::to_string(b)).c_str();
            std::vector<AnimationCurveVec3::Keyframe> positionKeys;
            std::vector<AnimationCurveQuat::Keyframe> rotationKeys;
            for (int k = 0; k < kKeyCount; ++k)
            {
                // Dividing by kKeyCount - 1 puts the first key at 0 and the last exactly at
                // kLength: k = 7 gives 2.0. The segment search in the plain arrays relies on the
                // keys covering the whole loop.
                const float t = kLength * float(k) / float(kKeyCount - 1);
                const float angle = 0.3f * std::sin(t * 3.0f + float(b));
                positionKeys.push_back(
                    {t, Vector3f(float(b), std::cos(t + float(b)), 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0.5f, 0)});
                // Each key is a unit quaternion, as sin² + cos² = 1. With zero slopes the four
                // components are eased separately between keys, so values in between drift off
                // unit length and the plain versions have to normalise them.
                rotationKeys.push_back({t, Quaternionf(0, std::sin(angle), 0, std::cos(angle)), Quaternionf(0, 0, 0, 0),
                                        Quaternionf(0, 0, 0, 0)});
            }
            position.curve.Assign(positionKeys.data(), positionKeys.data() + positionKeys.size());
            rotation.curve.Assign(rotationKeys.data(), rotationKeys.data() + rotationKeys.size());
            clip->GetPositionCurves().push_back(position);
            clip->GetRotationCurves().push_back(rotation);
        }
        for (int i = 0; i < kObjectCount; ++i)
        {
            Rig rig;
            Kavri::GameObject& root = CreateGameObject("Rig", "Transform", "Animation", nullptr);
            rig.root = static_cast<Transform*>(root.QueryComponentTransform());
            for (int b = 0; b < kBoneCount; ++b)
            {
                Kavri::GameObject& bone = CreateGameObject(("B" + std::to_string(b)).c_str(), "Transform", nullptr);
                rig.bones[b] = static_cast<Transform*>(bone.QueryComponentTransform());
                rig.bones[b]->SetParent(rig.root, Transform::kDefaultParentingOptions);
            }
            Animation* animation = root.QueryComponent<Animation>();
            animation->SetClips({PPtr<AnimationClip>(clip)});
            // PlayDefaultAnimation takes no clip, so the default one is set before it is called.
            animation->SetClip(clip);
            animation->PlayDefaultAnimation(kPlayStopAll);
            animations.push_back(animation);
            rigs.push_back(rig);
        }
    }
};

// Builds the scene on the first call and returns the same one afterwards. Benchmarks call it
// before their timed loop, which keeps the set-up out of the measurement.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_LegacyAnimation_Component(benchmark::State& state)
{
    Scene& scene = GetScene();
    AnimationManager& manager = *GetAnimationManagerPtr();
    manager.Update(false, scene.time); // bindings made before timing
    for (auto _ : state)
    {
        scene.time += kFrame;
        manager.Update(false, scene.time);
    }
    benchmark::DoNotOptimize(scene.rigs[0].bones[0]->GetLocalPosition());
}

void BM_LegacyAnimation_PlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<Vector3Curve>& positions = scene.clip->GetPositionCurves();
    std::vector<QuaternionCurve>& rotations = scene.clip->GetRotationCurves();
    for (auto _ : state)
    {
        scene.time += kFrame;
        // Wraps the time into the clip: 2.5 s becomes 0.5 s. A double just under 2 can round to
        // 2.0f, which is the last key's time and so still inside the curve.
        const float t = float(std::fmod(scene.time, double(kLength)));
        for (Rig& rig : scene.rigs)
            for (int b = 0; b < kBoneCount; ++b)
            {
                Transform& bone = *rig.bones[b];
                bone.SetLocalPositionWithoutNotification(positions[size_t(b)].curve.EvaluateClamp(t));
                bone.SetLocalRotationWithoutNotification(NormalizeSafe(rotations[size_t(b)].curve.EvaluateClamp(t)));
                // Sent after both silent setters, so one announcement covers both changes and
                // whoever receives it sees the finished pose.
                bone.SendTransformChanged(kChangePosition | kChangeRotation);
            }
    }
    benchmark::DoNotOptimize(scene.rigs[0].bones[0]->GetLocalPosition());
}

// One bone's keys for the plain anchor: the position's three values and the rotation's four.
struct PlainKey
{
    float time;
    // Slots 0 to 2 are the position and 3 to 6 the rotation. The output poses use the same layout,
    // and the normalisation depends on it.
    float value[7];
    float inSlope[7];
    float outSlope[7];
};

// Flattens the clip's keys before timing, then touches no engine object in the timed loop. It
// keeps its own clock from 0, so it leaves the scene's time alone.
void BM_LegacyAnimation_PlainArrays(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<PlainKey> keys(size_t(kBoneCount) * kKeyCount);
    for (int b = 0; b < kBoneCount; ++b)
        for (int k = 0; k < kKeyCount; ++k)
        {
            const auto& position = scene.clip->GetPositionCurves()[size_t(b)].curve.GetKey(k);
            const auto& rotation = scene.clip->GetRotationCurves()[size_t(b)].curve.GetKey(k);
            PlainKey& key = keys[size_t(b * kKeyCount + k)];
            // One time serves both curves only because the scene gives key k of each the same t.
            // Different key times would need separate segments.
            key.time = position.time;
            for (int c = 0; c < 3; ++c)
            {
                key.value[c] = position.value[c];
                key.inSlope[c] = position.inSlope[c];
                key.outSlope[c] = position.outSlope[c];
            }
            for (int c = 0; c < 4; ++c)
            {
                key.value[3 + c] = rotation.value[c];
                key.inSlope[3 + c] = rotation.inSlope[c];
                key.outSlope[3 + c] = rotation.outSlope[c];
            }
        }
    const size_t poses = size_t(kObjectCount) * kBoneCount;
    std::vector<float> localPoses(poses * 7);
    // The segment found last, per pose. A pose index is rig * 10 + bone, so pose 23 is bone 3 of
    // rig 2 and its keys start at 24.
    std::vector<int> lastSegment(poses, 0);
    double time = 0.0;
    for (auto _ : state)
    {
        time += kFrame;
        const float t = float(std::fmod(time, double(kLength)));
        for (size_t pose = 0; pose < poses; ++pose)
        {
            const PlainKey* bone = &keys[(pose % kBoneCount) * kKeyCount];
            int& segment = lastSegment[pose];
            // Usually false, since a segment lasts about 17 frames. It turns true when t passes
            // the segment's end or wraps back to the start of the clip.
            if (t < bone[segment].time || t > bone[segment + 1].time)
            {
                segment = 0;
                // Stops at segment 6 at the latest, so segment + 1 stays a valid key. For t = 1.0
                // it passes the keys at 0.286, 0.571 and 0.857 and stops at segment 3, which ends
                // at 1.143.
                while (segment < kKeyCount - 2 && t > bone[segment + 1].time)
                    ++segment;
            }
            const PlainKey& a = bone[segment];
            const PlainKey& b = bone[segment + 1];
            const float span = b.time - a.time;
            const float u = (t - a.time) / span;
            const float u2 = u * u, u3 = u2 * u;
            // Hermite weights: at u = 0 only h00 is 1, at u = 1 only h01, so the curve meets both
            // keys. Halfway they are 0.5, 0.125, 0.5 and -0.125.
            const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
            float* out = &localPoses[pose * 7];
            // Slopes are per second while u runs from 0 to 1, hence the factor span. The segment
            // uses the left key's out slope and the right key's in slope.
            for (int c = 0; c < 7; ++c)
                out[c] = h00 * a.value[c] + h10 * span * a.outSlope[c] + h01 * b.value[c] + h11 * span * b.inSlope[c];
            const float length = std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5] + out[6] * out[6]);
            // A length near zero gives a zero rotation instead of a division by zero.
            const float scale = length > 1e-5f ? 1.0f / length : 0.0f;
            for (int c = 3; c < 7; ++c)
                out[c] *= scale;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(localPoses.data());
}
} // namespace

BENCHMARK(BM_LegacyAnimation_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAnimation_PlainArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAnimation_PlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The thread ID and this thread's memory are set up before any benchmark runs, because the
    // first one to call GetScene creates the engine objects.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is an error and ends
    // the program before the scene is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
