#pragma once
// A whole humanoid for the pose, retargeting and IK tests: a T-posture facing +Z with its left
// side toward -X (a root node above the hips, every body bone but the jaw, eyes optional), its
// human set up by HumanSetupAxes from that posture, and three work poses of its skeleton.
// Proportions scale the legs, the spine-to-head column and the arms, so two rigs of different
// proportions share one muscle space. Bones can be left out (an optional bone only).
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"

struct HumanoidProportions
{
    float legs = 1.0f;
    float spine = 1.0f;
    float arms = 1.0f;
};

struct HumanoidRig
{
    AnimationMemoryList memory;
    Rig::Skeleton skeleton;
    Rig::Human human;
    Rig::SkeletonPose reference; // global reference posture
    Rig::SkeletonPose rest;      // the human's default local pose (set up from reference)
    Rig::SkeletonPose local;
    Rig::SkeletonPose global;
    Rig::SkeletonPose scratch;

    explicit HumanoidRig(const HumanoidProportions& proportions = {}, bool eyes = false,
                         std::initializer_list<int> missing = {});
    HumanoidRig(const HumanoidRig&) = delete;
    HumanoidRig& operator=(const HumanoidRig&) = delete;

    uint32_t Node(int bone) const { return uint32_t(human.m_HumanBoneIndex[bone]); }
    // local recomputed into global.
    void ComputeGlobal();
    // The reference posture's global position of a bone.
    float4 ReferencePosition(int bone) const { return reference.m_X[Node(bone)].t; }
};
