// A bone's axes set up from a reference posture: limits and signs from its description (mirrored
// for the right side), the main axis toward its child or away from it, the length, the frames
// that make the reference posture read zero muscle values, and the hand's child rules.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include "Runtime/Animator/Human/HumanBoneDescriptions.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

namespace HumanAxesSetupTest
{
// A chain of nodes, each with axes except where told, at the given global positions and
// rotations.
struct Chain
{
    AnimationMemoryList memory;
    Rig::Skeleton skeleton;
    Rig::SkeletonPose pose;

    Chain(const std::vector<float4>& positions, const std::vector<float4>& rotations, int32_t withoutAxes = -1)
    {
        const uint32_t count = uint32_t(positions.size());
        Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
        uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
        std::vector<Rig::Axes> axes;
        std::vector<xform> transforms(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i].m_ParentId = int32_t(i) - 1;
            nodes[i].m_AxesId = int32_t(i) == withoutAxes ? -1 : int32_t(axes.size());
            if (int32_t(i) != withoutAxes)
                axes.push_back(Rig::Axes());
            ids[i] = i;
            transforms[i].t = positions[i];
            transforms[i].q = rotations[i];
        }
        skeleton.m_Count = count;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        FillBlobArray(skeleton.m_AxesArray, axes, memory);
        FillBlobArray(pose.m_X, transforms, memory);
    }
    Rig::Axes& AxesOf(uint32_t node) { return skeleton.m_AxesArray[uint32_t(skeleton.m_Node[node].m_AxesId)]; }
    // The node's local rotation in the posture.
    float4 Local(uint32_t node)
    {
        return NormalizeFast(QuaternionMul(QuaternionConjugate(pose.m_X[node - 1].q), pose.m_X[node].q));
    }
};

const float4 kIdentity{0, 0, 0, 1};

TEST(HumanAxesSetup, TheReferencePostureReadsZeroMuscleValues)
{
    // Hips, spine and chest up a bent back; the spine's adjustment is the identity.
    const float4 hipsRotation = NormalizeFast(float4{0.1f, 0.2f, 0.0f, 1.0f});
    const float4 spineRotation = NormalizeFast(float4{-0.2f, 0.1f, 0.3f, 1.0f});
    Chain chain({{0, 1, 0, 0}, {0, 1.2f, 0.05f, 0}, {0, 1.5f, 0.0f, 0}}, {hipsRotation, spineRotation, kIdentity});
    const HumanBoneDescription& spine = *GetHumanBoneDescription(HumanTrait::kSpine);
    SkeletonSetupAxes(chain.skeleton, chain.pose, spine, 1, 2, true, 1.0f);
    Rig::Axes& axes = chain.AxesOf(1);
    EXPECT_NEAR(axes.m_Length, std::sqrt(0.3f * 0.3f + 0.05f * 0.05f), 1e-5f);
    EXPECT_NEAR(axes.m_Limit.m_Min.x, -40.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(axes.m_Limit.m_Max.w, 0.0f);
    EXPECT_EQ(axes.m_Type, uint32_t(Rig::kAxesSwingRoll));
    const float4 values = QuaternionToAxes(chain.Local(1), axes);
    EXPECT_NEAR(values.x, 0.0f, 1e-3f);
    EXPECT_NEAR(values.y, 0.0f, 1e-3f);
    EXPECT_NEAR(values.z, 0.0f, 1e-3f);
    // The main axis (the frame's x, through the post-rotation) points at the child.
    const float4 mainAxis = QuaternionRotate(QuaternionMul(spineRotation, axes.m_PostQ), float4{1, 0, 0, 0});
    EXPECT_NEAR(mainAxis.y, 0.3f / axes.m_Length, 1e-3f);
    EXPECT_NEAR(mainAxis.z, -0.05f / axes.m_Length, 1e-3f);
}

TEST(HumanAxesSetup, SidesFactorsAxisCodesAndNodesWithoutAxes)
{
    const HumanBoneDescription& upperArm = *GetHumanBoneDescription(HumanTrait::kLeftUpperArm);
    struct Case
    {
        const char* what;
        bool left;
        float factor;
        float length;
        float4 sign;
        float mainAxisX; // of the frame in the posture's space
    };
    const Case cases[] = {
        {"left, toward the child", true, 1.0f, 2.0f, {1, 1, -1, 1}, 1.0f},
        {"right: signs mirrored", false, 1.0f, 2.0f, {-1, 1, 1, -1}, 1.0f},
        {"away from the child, scaled", true, -0.5f, 1.0f, {1, 1, -1, 1}, -1.0f},
    };
    for (const Case& c : cases)
    {
        Chain chain({{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}, {kIdentity, kIdentity, kIdentity});
        SkeletonSetupAxes(chain.skeleton, chain.pose, upperArm, 1, 2, c.left, c.factor);
        const Rig::Axes& axes = chain.AxesOf(1);
        EXPECT_FLOAT_EQ(axes.m_Length, c.length) << c.what;
        EXPECT_EQ(axes.m_Sgn.x, c.sign.x) << c.what;
        EXPECT_EQ(axes.m_Sgn.z, c.sign.z) << c.what;
        EXPECT_EQ(axes.m_Sgn.w, c.sign.w) << c.what;
        EXPECT_NEAR(QuaternionRotate(axes.m_PostQ, float4{1, 0, 0, 0}).x, c.mainAxisX, 1e-4f) << c.what;
    }
    // The mirrored adjustment is the inverse rotation: the right side's pre-rotation undoes the left's.
    Chain left({{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}, {kIdentity, kIdentity, kIdentity});
    Chain right({{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}, {kIdentity, kIdentity, kIdentity});
    SkeletonSetupAxes(left.skeleton, left.pose, upperArm, 1, 2, true, 1.0f);
    SkeletonSetupAxes(right.skeleton, right.pose, upperArm, 1, 2, false, 1.0f);
    const float4 mirrored = QuaternionConjugate(left.AxesOf(1).m_PreQ);
    const float4& pre = right.AxesOf(1).m_PreQ;
    EXPECT_NEAR(std::fabs(mirrored.x * pre.x + mirrored.y * pre.y + mirrored.z * pre.z + mirrored.w * pre.w), 1.0f,
                1e-5f);
    EXPECT_GT(std::fabs(left.AxesOf(1).m_PreQ.y), 0.1f);

    // An axis code sets the main axis whatever the child; the length stays measured.
    Chain foot({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 3, 0}}, {kIdentity, kIdentity, kIdentity});
    SkeletonSetupAxes(foot.skeleton, foot.pose, *GetHumanBoneDescription(HumanTrait::kLeftFoot), 1, 2, true, 1.0f);
    EXPECT_NEAR(QuaternionRotate(foot.AxesOf(1).m_PostQ, float4{1, 0, 0, 0}).y, -1.0f, 1e-4f); // code -2
    EXPECT_FLOAT_EQ(foot.AxesOf(1).m_Length, 3.0f);

    // A node without axes is left alone.
    Chain bare({{0, 0, 0, 0}, {0, 1, 0, 0}}, {kIdentity, kIdentity}, 1);
    SkeletonSetupAxes(bare.skeleton, bare.pose, upperArm, 1, -1, true, 1.0f);
    EXPECT_EQ(bare.AxesOf(0).m_Type, 3u);
    EXPECT_EQ(bare.AxesOf(0).m_Length, 1.0f);
}

TEST(HumanAxesSetup, FingersMeasureTowardTheNextPhalanxOrAwayFromThePrevious)
{
    // Hand at 0; the thumb: proximal alone; the index: proximal, intermediate and distal 1 apart.
    Chain chain({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}},
                {kIdentity, kIdentity, kIdentity, kIdentity, kIdentity});
    chain.skeleton.m_Node[2].m_ParentId = 0;
    int32_t hand[HumanTrait::kFingerBoneCount];
    std::fill(std::begin(hand), std::end(hand), -1);
    hand[0] = 1; // thumb proximal
    hand[3] = 2; // index proximal
    hand[4] = 3; // index intermediate
    hand[5] = 4; // index distal
    HandSetupAxes(hand, chain.pose, chain.skeleton, true);
    // No child, axis code 0: the default frame, the identity rotation, length 1.
    EXPECT_EQ(chain.AxesOf(1).m_Length, 1.0f);
    EXPECT_NEAR(chain.AxesOf(1).m_PostQ.w, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(chain.AxesOf(2).m_Length, 1.0f);  // toward the intermediate
    EXPECT_FLOAT_EQ(chain.AxesOf(3).m_Length, 1.0f);  // toward the distal
    EXPECT_FLOAT_EQ(chain.AxesOf(4).m_Length, 0.75f); // away from the intermediate
    EXPECT_NEAR(QuaternionRotate(chain.AxesOf(4).m_PostQ, float4{1, 0, 0, 0}).z, 1.0f, 1e-4f);
    EXPECT_EQ(chain.AxesOf(4).m_Sgn.x, -1.0f); // the finger descriptions' signs
}
} // namespace HumanAxesSetupTest
