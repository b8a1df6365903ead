// Reads and the mass repair on a human description: axes with their default, foot lengths,
// hint positions, goal rotations, and absent bones' masses folded onto their neighbours.
#include <gtest/gtest.h>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"

using namespace HumanTrait;

// The steps share one avatar and map more of its bones as they go, so their order matters: the
// absent reads need the chest, and the first foot length the left foot, before either gets an
// index.
TEST(HumanConstant, AxesFootLengthsAndHintsOfPresentBones)
{
    AnimationMemoryList memory;
    AvatarConstant& avatar = *MakeTestAvatar(memory);
    Rig::Human& human = *avatar.m_Human;
    EXPECT_EQ(HumanGetAxes(human, kSpine).m_Length, 0.5f);
    EXPECT_EQ(HumanGetAxes(human, kLeftUpperLeg).m_Type, uint32_t(Rig::kAxesRollSwing));
    // Two bones the test avatar leaves unmapped, then an index just outside each end of the bone
    // range. All must give the same default, whose limit has its minimum of 1 above its maximum of
    // -1.
    for (int absent : {int(kHead), int(kChest), -1, kBodyBoneCount})
    {
        const Rig::Axes axes = HumanGetAxes(human, absent);
        EXPECT_EQ(axes.m_Type, 3u) << absent;
        EXPECT_EQ(axes.m_Limit.m_Min.x, 1.0f) << absent;
        EXPECT_EQ(axes.m_Limit.m_Max.x, -1.0f) << absent;
    }
    // A bone index past the skeleton reads as absent, never past the nodes.
    human.m_HumanBoneIndex[kChest] = 9;
    EXPECT_EQ(HumanBoneNode(human, kChest), -1);

    // Feet: unmapped, then mapped onto nodes with and without axes.
    EXPECT_EQ(HumanGetFootLength(human, true), 0.0f);
    // The flag picks the side, true being the left foot. The right foot's node has no axes, so its
    // length is 0, the same as for an unmapped foot.
    human.m_HumanBoneIndex[kLeftFoot] = 3;
    human.m_HumanBoneIndex[kRightFoot] = 2;
    EXPECT_EQ(HumanGetFootLength(human, true), 0.25f);
    EXPECT_EQ(HumanGetFootLength(human, false), 0.0f);

    // Hints: the lower leg's or arm's position in the pose.
    human.m_HumanBoneIndex[kLeftLowerLeg] = 2;
    const Rig::SkeletonPose& pose = *human.m_SkeletonPose;
    // Goal 0 reads the left lower leg just mapped to node 2. Goal 4 is past the last goal and must
    // give zero as a missing bone does.
    EXPECT_EQ(HumanGetHintPosition(human, pose, 0).y, pose.m_X[2].t.y);
    EXPECT_EQ(HumanGetHintPosition(human, pose, 2).y, 0.0f); // no lower arm
    EXPECT_EQ(HumanGetHintPosition(human, pose, 4).y, 0.0f);
}

TEST(HumanConstant, GoalRotations)
{
    struct Case
    {
        int goal;
        float4 rotation;
    };
    // Both feet share one rotation while each hand has its own; indices outside 0 to 3 give the
    // identity. The comparison is exact, so a rotation computed with different rounding would
    // fail.
    const Case cases[] = {
        {0, {0.5f, -0.5f, 0.5f, 0.5f}},
        {1, {0.5f, -0.5f, 0.5f, 0.5f}},
        {2, {0.707107008f, 0, 0.707107008f, 0}},
        {3, {0, 0.707107008f, 0, 0.707107008f}},
        {4, {0, 0, 0, 1}},
        {-1, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const float4 r = HumanGoalAxisRotation(c.goal);
        EXPECT_EQ(r.x, c.rotation.x) << c.goal;
        EXPECT_EQ(r.y, c.rotation.y) << c.goal;
        EXPECT_EQ(r.z, c.rotation.z) << c.goal;
        EXPECT_EQ(r.w, c.rotation.w) << c.goal;
    }
}

TEST(HumanConstant, AbsentBonesFoldTheirMassOntoNeighbours)
{
    struct Case
    {
        const char* what;
        std::vector<int> absent;
        std::vector<std::pair<int, std::vector<int>>> receives; // bone: the default shares it sums
    };
    // A share must end on a present bone. With the chest there, the neck's goes to the chest; with
    // the chest gone too, the spine collects five shares: its own and those of chest, neck and
    // both shoulders.
    const Case cases[] = {
        {"every bone present", {}, {{kChest, {kChest}}, {kSpine, {kSpine}}}},
        {"no neck", {kNeck}, {{kChest, {kChest, kNeck}}, {kSpine, {kSpine}}}},
        {"no neck, shoulders or chest",
         {kNeck, kLeftShoulder, kRightShoulder, kChest},
         {{kSpine, {kSpine, kChest, kNeck, kLeftShoulder, kRightShoulder}}}},
        {"no toes",
         {kLeftToes, kRightToes},
         {{kLeftFoot, {kLeftFoot, kLeftToes}}, {kRightFoot, {kRightFoot, kRightToes}}}},
        {"no eyes or jaw: they keep their shares", {kLeftEye, kJaw}, {{kHead, {kHead}}}},
    };
    float defaults[kHumanBodyBoneCount];
    GetDefaultHumanBoneMasses(defaults);
    for (const Case& c : cases)
    {
        // A fresh description for each case, since folding changes the masses in place.
        Rig::Human human;
        // The index serves only to mark a bone as present; no skeleton is set here.
        for (int bone = 0; bone < kBodyBoneCount; ++bone)
            human.m_HumanBoneIndex[bone] = bone;
        for (int bone : c.absent)
            human.m_HumanBoneIndex[bone] = -1;
        HumanFoldMissingMass(human);
        float total = 0.0f;
        for (float share : human.m_HumanBoneMass)
            total += share;
        // Folding moves mass without losing it or counting it twice, so the shares still sum to 1.
        EXPECT_NEAR(total, 1.0f, 1e-6f) << c.what;
        for (const auto& [bone, sources] : c.receives)
        {
            double expected = 0.0;
            for (int source : sources)
                expected += defaults[source];
            EXPECT_NEAR(human.m_HumanBoneMass[bone], expected, 1e-6) << c.what << " " << bone;
        }
        // The eyes and jaw are exempt: they keep their shares when absent, so zero would be the
        // wrong expectation for them.
        for (int bone : c.absent)
            if (bone != kLeftEye && bone != kJaw)
                EXPECT_EQ(human.m_HumanBoneMass[bone], 0.0f) << c.what << " " << bone;
    }
}
