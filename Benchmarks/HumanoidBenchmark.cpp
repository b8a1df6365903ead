// One frame of 200 humanoid characters with foot IK against a plain loop doing the same
// muscle-to-pose arithmetic.
//
//  - Humanoid/BM_Humanoids_IK: 200 characters of one human avatar (a T-posture of 18 body bones
//    set up by the avatar's own axes set-up), each with its own humanoid evaluation records and a
//    muscle pose that moves with the frame: the pose retargeted at the character's root, both feet
//    given position goals with weight 1, the IK step, and the solved pose carried into the avatar
//    skeleton's pose.
//  - Humanoid/BM_PlainLoop_IK, the anchor: per character the same muscles turned into bone
//    rotations (each bone's three angles from its limits, composed about its axes frame), the
//    local pose composed into world space, and each leg bent by the law of cosines to put its foot
//    on the same goal, with the standard library's trigonometry. The goal is the characters within
//    2x of the plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

using namespace HumanTrait;

namespace
{
constexpr int kCharacterCount = 200;

struct PostureJoint
{
    int bone;
    int parent; // node
    float x, y, z;
};
// World positions of the T-posture; node 0 is the root above the hips.
const PostureJoint kPosture[] = {
    {-1, -1, 0, 0, 0},
    {kHips, 0, 0, 1, 0},
    {kLeftUpperLeg, 1, -0.1f, 0.95f, 0},
    {kLeftLowerLeg, 2, -0.1f, 0.5f, 0.02f},
    {kLeftFoot, 3, -0.1f, 0.08f, 0},
    {kRightUpperLeg, 1, 0.1f, 0.95f, 0},
    {kRightLowerLeg, 5, 0.1f, 0.5f, 0.02f},
    {kRightFoot, 6, 0.1f, 0.08f, 0},
    {kSpine, 1, 0, 1.1f, 0},
    {kChest, 8, 0, 1.3f, 0},
    {kNeck, 9, 0, 1.5f, 0},
    {kHead, 10, 0, 1.6f, 0},
    {kLeftShoulder, 9, -0.05f, 1.45f, 0},
    {kLeftUpperArm, 12, -0.2f, 1.45f, 0},
    {kLeftLowerArm, 13, -0.45f, 1.45f, -0.02f},
    {kLeftHand, 14, -0.7f, 1.45f, 0},
    {kRightShoulder, 9, 0.05f, 1.45f, 0},
    {kRightUpperArm, 16, 0.2f, 1.45f, 0},
    {kRightLowerArm, 17, 0.45f, 1.45f, -0.02f},
    {kRightHand, 18, 0.7f, 1.45f, 0},
};
constexpr uint32_t kNodes = uint32_t(std::size(kPosture));

// The avatar: its skeleton is the human skeleton itself.
struct HumanAvatar
{
    AnimationMemoryList memory;
    Rig::Skeleton skeleton;
    Rig::SkeletonPose reference, rest;
    Rig::Human human;
    AvatarConstant avatar;
    HumanAvatar()
    {
        Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, kNodes);
        uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, kNodes);
        std::vector<xform> world(kNodes);
        std::vector<int32_t> identity(kNodes);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            nodes[i] = Rig::Node{kPosture[i].parent, i == 0 ? -1 : int32_t(i - 1)};
            ids[i] = i + 1;
            world[i].t = float4{kPosture[i].x, kPosture[i].y, kPosture[i].z, 0};
            identity[i] = int32_t(i);
            if (kPosture[i].bone >= 0)
                human.m_HumanBoneIndex[kPosture[i].bone] = int32_t(i);
        }
        skeleton.m_Count = kNodes;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        FillBlobArray(skeleton.m_AxesArray, std::vector<Rig::Axes>(kNodes - 1), memory);
        FillBlobArray(reference.m_X, world, memory);
        FillBlobArray(rest.m_X, std::vector<xform>(kNodes), memory);
        human.m_Skeleton.Set(&skeleton);
        human.m_SkeletonPose.Set(&rest);
        HumanSetupAxes(human, reference);
        avatar.m_AvatarSkeleton.Set(&skeleton);
        avatar.m_AvatarSkeletonPose.Set(&rest);
        avatar.m_Human.Set(&human);
        FillBlobArray(avatar.m_HumanSkeletonIndexArray, identity, memory);
        FillBlobArray(avatar.m_HumanSkeletonReverseIndexArray, identity, memory);
    }
};

// The muscles every character plays, moving with the frame.
float MuscleValue(int muscle, int character, int frame)
{
    return 0.4f * std::sin(0.05f * float(frame) + 0.3f * float(muscle) + 0.1f * float(character));
}

void BM_Humanoids_IK(benchmark::State& state)
{
    HumanAvatar rig;
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    std::vector<HumanEvaluation*> characters;
    std::vector<AvatarMemory> memories(kCharacterCount);
    for (int c = 0; c < kCharacterCount; ++c)
    {
        characters.push_back(CreateHumanEvaluation(rig.avatar, allocator));
        memories[size_t(c)].m_AvatarX.t = float4{float(c % 20), 0, float(c / 20), 0};
    }
    int frame = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < kCharacterCount; ++c)
        {
            HumanEvaluation& evaluation = *characters[size_t(c)];
            AvatarMemory& memory = memories[size_t(c)];
            for (int k = 0; k < kBodyMuscleCount; ++k)
                evaluation.m_EvaluatedPose->m_DoFArray[k] = MuscleValue(k, c, frame);
            RetargetEvaluatedPose(rig.avatar, memory, evaluation);
            for (int goal = 0; goal < 2; ++goal)
            {
                HumanGoal& foot = evaluation.m_IKPose->m_GoalArray[goal];
                foot.m_X.t = memory.m_AvatarX.t + float4{goal == 0 ? -0.1f : 0.1f, 0.15f, 0.1f, 0};
                foot.m_WeightT = 1.0f;
            }
            AvatarIKStep(rig.avatar, memory, evaluation, true);
            HumanSkeletonPoseToAvatarPose(rig.avatar, memory, evaluation);
        }
        benchmark::DoNotOptimize(characters[0]->m_AvatarPose->m_X[4].t.x);
        ++frame;
    }
    for (HumanEvaluation* evaluation : characters)
        DestroyHumanEvaluation(evaluation, allocator);
}

// --- The plain loop ---
struct Quat
{
    float x, y, z, w;
};
struct Vec
{
    float x, y, z;
};
Quat Mul(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat Conj(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
Vec Rotate(const Quat& q, const Vec& v)
{
    const Quat r = Mul(Mul(q, Quat{v.x, v.y, v.z, 0}), Conj(q));
    return {r.x, r.y, r.z};
}
Quat AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}
Quat FromFloat4(const float4& q) { return {q.x, q.y, q.z, q.w}; }
float Length(const Vec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

void BM_PlainLoop_IK(benchmark::State& state)
{
    HumanAvatar rig;
    // Per node: its bone's three muscles, axes frame, limits and rest translation.
    struct PlainBone
    {
        int parent;
        int muscles[3];
        Quat pre, post;
        float min[3], max[3];
        Vec t;
    };
    std::vector<PlainBone> bones(kNodes);
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        PlainBone& b = bones[i];
        b.parent = kPosture[i].parent;
        const xform& rest = rig.rest.m_X[i];
        b.t = {rest.t.x, rest.t.y, rest.t.z};
        const int axesId = rig.skeleton.m_Node[i].m_AxesId;
        const Rig::Axes axes = axesId >= 0 ? rig.skeleton.m_AxesArray[uint32_t(axesId)] : Rig::Axes();
        b.pre = FromFloat4(axes.m_PreQ);
        b.post = FromFloat4(axes.m_PostQ);
        const float mins[3] = {axes.m_Limit.m_Min.x, axes.m_Limit.m_Min.y, axes.m_Limit.m_Min.z};
        const float maxs[3] = {axes.m_Limit.m_Max.x, axes.m_Limit.m_Max.y, axes.m_Limit.m_Max.z};
        for (int a = 0; a < 3; ++a)
        {
            b.muscles[a] = kPosture[i].bone >= 0 ? MuscleFromBone(kPosture[i].bone, a) : -1;
            b.min[a] = mins[a];
            b.max[a] = maxs[a];
        }
    }
    struct Leg
    {
        uint32_t top, middle, end;
    };
    const Leg legs[2] = {{2, 3, 4}, {5, 6, 7}};
    std::vector<Quat> globalQ(kNodes * size_t(kCharacterCount));
    std::vector<Vec> globalT(kNodes * size_t(kCharacterCount));
    int frame = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < kCharacterCount; ++c)
        {
            Quat* q = &globalQ[size_t(c) * kNodes];
            Vec* t = &globalT[size_t(c) * kNodes];
            const Vec root{float(c % 20), 0, float(c / 20)};
            for (uint32_t i = 0; i < kNodes; ++i)
            {
                const PlainBone& b = bones[i];
                Quat local{0, 0, 0, 1};
                if (b.muscles[0] >= 0 || b.muscles[1] >= 0 || b.muscles[2] >= 0)
                {
                    float angle[3];
                    for (int a = 0; a < 3; ++a)
                    {
                        const float v = b.muscles[a] >= 0 ? MuscleValue(b.muscles[a], c, frame) : 0.0f;
                        angle[a] = v < 0 ? -v * b.min[a] : v * b.max[a];
                    }
                    const Quat swing = Mul(AxisAngle(0, 0, 1, angle[2]), AxisAngle(0, 1, 0, angle[1]));
                    local = Mul(Mul(b.pre, Mul(swing, AxisAngle(1, 0, 0, angle[0]))), Conj(b.post));
                }
                if (b.parent < 0)
                {
                    q[i] = local;
                    t[i] = {root.x + b.t.x, root.y + b.t.y, root.z + b.t.z};
                    continue;
                }
                q[i] = Mul(q[b.parent], local);
                const Vec offset = Rotate(q[b.parent], b.t);
                t[i] = {t[b.parent].x + offset.x, t[b.parent].y + offset.y, t[b.parent].z + offset.z};
            }
            // Each leg bent by the law of cosines so its foot reaches the goal's distance.
            for (int side = 0; side < 2; ++side)
            {
                const Leg& leg = legs[side];
                const Vec goal{root.x + (side == 0 ? -0.1f : 0.1f), 0.15f, root.z + 0.1f};
                const float upper = Length(Sub(t[leg.middle], t[leg.top]));
                const float lower = Length(Sub(t[leg.end], t[leg.middle]));
                const float reach = std::min(Length(Sub(goal, t[leg.top])), upper + lower);
                const float cosine = (upper * upper + lower * lower - reach * reach) / (2 * upper * lower);
                const float bend = 3.14159265f - std::acos(std::max(-1.0f, std::min(1.0f, cosine)));
                q[leg.middle] = Mul(q[leg.middle], AxisAngle(1, 0, 0, bend));
                const Vec shin = Rotate(q[leg.middle], bones[leg.end].t);
                t[leg.end] = {t[leg.middle].x + shin.x, t[leg.middle].y + shin.y, t[leg.middle].z + shin.z};
            }
        }
        benchmark::DoNotOptimize(globalT[4].x);
        ++frame;
    }
}
} // namespace

BENCHMARK(BM_Humanoids_IK)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop_IK)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
