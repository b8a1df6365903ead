/*
 * Resolves a body bone to its node and the node to its axes, each stage checking its own range so
 * that -1 or null passes on to the next and comes out as a default. The goal functions index two
 * fixed tables by goal number. HumanFoldMissingMass writes to the human, and its result depends on
 * the order of its steps.
 */
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"

namespace
{
const int kGoalMiddleBones[kHumanGoalCount] = {HumanTrait::kLeftLowerLeg, HumanTrait::kRightLowerLeg,
                                               HumanTrait::kLeftLowerArm, HumanTrait::kRightLowerArm};

// Unit quaternions as x, y, z, w. The feet share one; goal 2 is a half turn about the diagonal
// between X and Z, goal 3 a quarter turn about Y.
const float4 kGoalAxisRotations[kHumanGoalCount] = {
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f, 0.5f},
    {0.707107008f, 0.0f, 0.707107008f, 0.0f},
    {0.0f, 0.707107008f, 0.0f, 0.707107008f},
};

bool IsPresent(const Rig::Human& human, int bone) { return human.m_HumanBoneIndex[bone] != -1; }

// Adds the absent bone's share to the receiver's (in double precision) and clears it.
void FoldOnto(Rig::Human& human, int absent, int receiver)
{
    if (IsPresent(human, absent))
        return;
    float* mass = human.m_HumanBoneMass;
    mass[receiver] = float(double(mass[receiver]) + double(mass[absent]));
    mass[absent] = 0.0f;
}
} // namespace

int HumanBoneNode(const Rig::Human& human, int bone)
{
    if (bone < 0 || bone >= kHumanBodyBoneCount)
        return -1;
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 && uint32_t(node) < SkeletonNodeCount(human.m_Skeleton.Get()) ? node : -1;
}

Rig::Axes* SkeletonNodeAxes(const Rig::Skeleton* skeleton, int node)
{
    if (skeleton == nullptr || node < 0 || uint32_t(node) >= skeleton->m_Count || skeleton->m_Node.IsNull())
        return nullptr;
    const int32_t axes = skeleton->m_Node[uint32_t(node)].m_AxesId;
    return axes >= 0 && uint32_t(axes) < skeleton->m_AxesArray.count ? &skeleton->m_AxesArray[uint32_t(axes)] : nullptr;
}

const Rig::Axes* HumanBoneAxes(const Rig::Human& human, int bone)
{
    return SkeletonNodeAxes(human.m_Skeleton.Get(), HumanBoneNode(human, bone));
}

Rig::Axes HumanGetAxes(const Rig::Human& human, int bone)
{
    const Rig::Axes* axes = HumanBoneAxes(human, bone);
    return axes != nullptr ? *axes : Rig::Axes();
}

float HumanGetFootLength(const Rig::Human& human, bool left)
{
    const Rig::Axes* axes = HumanBoneAxes(human, left ? HumanTrait::kLeftFoot : HumanTrait::kRightFoot);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

float4 HumanGetHintPosition(const Rig::Human& human, const Rig::SkeletonPose& global, int goal)
{
    const int node = goal >= 0 && goal < kHumanGoalCount ? HumanBoneNode(human, kGoalMiddleBones[goal]) : -1;
    return node >= 0 && uint32_t(node) < global.m_X.count ? global.m_X[uint32_t(node)].t : float4{};
}

float4 HumanGoalAxisRotation(int goal)
{
    return goal >= 0 && goal < kHumanGoalCount ? kGoalAxisRotations[goal] : float4{0.0f, 0.0f, 0.0f, 1.0f};
}

void HumanFoldMissingMass(Rig::Human& human)
{
    using namespace HumanTrait;
    // The neck and shoulders go first because the chest may be absent too and must hold their
    // shares before it is folded itself. With masses neck 0.02, chest 0.1 and spine 0.1, and neck
    // and chest absent, the chest reaches 0.12 and the spine ends at 0.22.
    FoldOnto(human, kNeck, kChest);
    FoldOnto(human, kLeftShoulder, kChest);
    FoldOnto(human, kRightShoulder, kChest);
    FoldOnto(human, kChest, kSpine);
    FoldOnto(human, kLeftToes, kLeftFoot);
    FoldOnto(human, kRightToes, kRightFoot);
}
