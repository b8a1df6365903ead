/*
 * Builds one small humanoid avatar by hand and checks an avatar against the same values.
 * MakeTestAvatar assembles skeletons, poses, hands and index maps, allocating its records from the
 * caller's memory list, and ExpectTestAvatar walks the result with the pose and skeleton helpers.
 * The expected values are repeated as literals on the checking side, so a value changed in the
 * builder must be changed there too. The three poses differ only in scale and node count, which
 * lets the checks notice when one pose lands in another's place.
 */
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animator/Constants/AvatarConstant.h"

namespace
{
template<class T> T* New(AnimationMemoryList& memory) { return AnimationMemoryListNew<T>(memory); }

// The node count comes from nodes alone, so ids needs one entry per node. An axes index in a node
// refers to a position in axes, with -1 for a node without axes.
Rig::Skeleton* MakeSkeleton(const std::vector<Rig::Node>& nodes, const std::vector<uint32_t>& ids,
                            const std::vector<Rig::Axes>& axes, AnimationMemoryList& memory)
{
    Rig::Skeleton* skeleton = New<Rig::Skeleton>(memory);
    // This array and the one for the ids are only carriers: the skeleton keeps their data pointers
    // and shares the single m_Count between them, while the axes keep a count of their own.
    BlobArray<Rig::Node> nodeArray;
    FillBlobArray(nodeArray, nodes, memory);
    BlobArray<uint32_t> idArray;
    FillBlobArray(idArray, ids, memory);
    skeleton->m_Count = uint32_t(nodes.size());
    skeleton->m_Node.Set(nodeArray.data.Get());
    skeleton->m_ID.Set(idArray.data.Get());
    FillBlobArray(skeleton->m_AxesArray, axes, memory);
    return skeleton;
}

// Node i at (i, 2i, scale, 0) with a rotation of i / 10 about z, scale s.
Rig::SkeletonPose* MakePose(uint32_t count, float scale, AnimationMemoryList& memory)
{
    std::vector<xform> transforms(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // With scale 2, node 3 gets t = (3, 6, 2, 0) and q = (0, 0, 0.3, 1). The quaternion is not
        // normalized, and ExpectPose compares its z with the same i / 10 expression.
        transforms[i].t = float4{float(i), float(2 * i), scale, 0.0f};
        transforms[i].q = float4{0.0f, 0.0f, float(i) / 10.0f, 1.0f};
        transforms[i].s = float4{scale, scale, scale, 1.0f};
    }
    Rig::SkeletonPose* pose = New<Rig::SkeletonPose>(memory);
    FillBlobArray(pose->m_X, transforms, memory);
    return pose;
}

// Components differ within the limits, and the two rotations use different axes, so a swapped
// component or a mix-up of m_PreQ and m_PostQ changes a value that ExpectTestAvatar reads.
Rig::Axes TestAxes(uint32_t type, float length)
{
    Rig::Axes axes;
    axes.m_PreQ = float4{0.0f, 0.0f, 0.25f, 1.0f};
    axes.m_PostQ = float4{0.5f, 0.0f, 0.0f, 1.0f};
    axes.m_Sgn = float4{1.0f, -1.0f, 1.0f, 1.0f};
    axes.m_Limit.m_Min = float4{-0.5f, -0.6f, -0.7f, 0.0f};
    axes.m_Limit.m_Max = float4{0.5f, 0.6f, 0.7f, 0.0f};
    axes.m_Length = length;
    axes.m_Type = type;
    return axes;
}

// Exact comparison works because MakePose computed the values with the same float expressions. A
// failed ASSERT leaves only this helper, and the caller carries on with its next check.
void ExpectPose(const Rig::SkeletonPose* pose, uint32_t count, float scale)
{
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->m_X.count, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(pose->m_X[i].t.y, float(2 * i));
        EXPECT_EQ(pose->m_X[i].t.z, scale);
        EXPECT_EQ(pose->m_X[i].q.z, float(i) / 10.0f);
        EXPECT_EQ(pose->m_X[i].s.x, scale);
    }
}

// The length of parents is the expected node count; ids and axes are read at the same indices and
// must be at least as long.
void ExpectSkeleton(const Rig::Skeleton* skeleton, const std::vector<int32_t>& parents,
                    const std::vector<uint32_t>& ids, const std::vector<int32_t>& axes)
{
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->m_Count, parents.size());
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        EXPECT_EQ(skeleton->m_Node[i].m_ParentId, parents[i]) << i;
        EXPECT_EQ(skeleton->m_Node[i].m_AxesId, axes[i]) << i;
        EXPECT_EQ(skeleton->m_ID[i], ids[i]) << i;
    }
}
} // namespace

AvatarConstant* MakeTestAvatar(AnimationMemoryList& memory)
{
    AvatarConstant* avatar = New<AvatarConstant>(memory);
    // Each pair is a parent index and an axes index. Nodes 2 and 4 both hang from node 1, and no
    // avatar node has axes.
    avatar->m_AvatarSkeleton.Set(
        MakeSkeleton({{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {1, -1}}, {0, 11, 22, 33, 44}, {}, memory));
    avatar->m_AvatarSkeletonPose.Set(MakePose(kTestAvatarNodes, 1.0f, memory));
    avatar->m_DefaultPose.Set(MakePose(kTestAvatarNodes, 2.0f, memory));
    FillBlobArray(avatar->m_SkeletonNameIDArray, std::vector<uint32_t>{100, 101, 102, 103, 104}, memory);

    Rig::Human* human = New<Rig::Human>(memory);
    human->m_RootX.t = float4{0.0f, 1.0f, 0.0f, 0.0f};
    // These are avatar nodes 1 to 4 renumbered from 0, with the same ids, so parents drop by one:
    // avatar node 4 under node 1 becomes human node 3 under node 0. Nodes 1 and 3 use axes 0 and
    // 1.
    human->m_Skeleton.Set(MakeSkeleton({{-1, -1}, {0, 0}, {1, -1}, {0, 1}}, {11, 22, 33, 44},
                                       {TestAxes(Rig::kAxesSwingRoll, 0.5f), TestAxes(Rig::kAxesRollSwing, 0.25f)},
                                       memory));
    human->m_SkeletonPose.Set(MakePose(kTestHumanNodes, 3.0f, memory));
    Rig::Hand* left = New<Rig::Hand>(memory);
    left->m_HandBoneIndex[0] = 2;
    human->m_LeftHand.Set(left);
    human->m_RightHand.Set(New<Rig::Hand>(memory));
    Rig::Handle handle;
    handle.m_ParentHumanIndex = 10;
    handle.m_ID = 7;
    FillBlobArray(human->m_Handles, std::vector<Rig::Handle>{handle}, memory);
    Rig::Collider collider;
    collider.m_Type = 2;
    collider.m_MaxLimitZ = 45.0f;
    FillBlobArray(human->m_ColliderArray, std::vector<Rig::Collider>{collider}, memory);
    // The values are human skeleton nodes, not avatar nodes: the left upper leg's 3 is avatar node
    // 4. Slots not assigned here keep their default of -1.
    human->m_HumanBoneIndex[0] = 0;  // hips
    human->m_HumanBoneIndex[1] = 3;  // left upper leg
    human->m_HumanBoneIndex[7] = 1;  // spine
    human->m_HumanBoneIndex[10] = 2; // head
    human->m_ColliderIndex[0] = 0;
    human->m_Scale = 1.7f;
    human->m_ArmTwist = 0.4f;
    human->m_FeetSpacing = 0.1f;
    human->m_HasLeftHand = true;
    avatar->m_Human.Set(human);
    // The two maps are inverses: human node 2 is avatar node 3, and entry 3 of the reverse map is
    // 2. The avatar root has no human node, hence the leading -1.
    FillBlobArray(avatar->m_HumanSkeletonIndexArray, std::vector<int32_t>{1, 2, 3, 4}, memory);
    FillBlobArray(avatar->m_HumanSkeletonReverseIndexArray, std::vector<int32_t>{-1, 0, 1, 2, 3}, memory);
    return avatar;
}

void ExpectTestAvatar(const AvatarConstant& avatar)
{
    EXPECT_TRUE(AvatarConstantIsValid(avatar));
    EXPECT_TRUE(IsHumanAvatarConstant(avatar));
    ExpectSkeleton(avatar.m_AvatarSkeleton.Get(), {-1, 0, 1, 2, 1}, {0, 11, 22, 33, 44}, {-1, -1, -1, -1, -1});
    ExpectPose(avatar.m_AvatarSkeletonPose.Get(), kTestAvatarNodes, 1.0f);
    ExpectPose(avatar.m_DefaultPose.Get(), kTestAvatarNodes, 2.0f);
    ASSERT_EQ(avatar.m_SkeletonNameIDArray.count, kTestAvatarNodes);
    EXPECT_EQ(avatar.m_SkeletonNameIDArray[4], 104u);

    ASSERT_NE(avatar.m_Human.Get(), nullptr);
    const Rig::Human& human = *avatar.m_Human;
    EXPECT_EQ(human.m_RootX.t.y, 1.0f);
    ExpectSkeleton(human.m_Skeleton.Get(), {-1, 0, 1, 0}, {11, 22, 33, 44}, {-1, 0, -1, 1});
    const BlobArray<Rig::Axes>& axes = human.m_Skeleton->m_AxesArray;
    ASSERT_EQ(axes.count, 2u);
    EXPECT_EQ(axes[0].m_Type, uint32_t(Rig::kAxesSwingRoll));
    EXPECT_EQ(axes[0].m_Length, 0.5f);
    EXPECT_EQ(axes[1].m_Type, uint32_t(Rig::kAxesRollSwing));
    EXPECT_EQ(axes[1].m_PreQ.z, 0.25f);
    EXPECT_EQ(axes[1].m_PostQ.x, 0.5f);
    EXPECT_EQ(axes[1].m_Sgn.y, -1.0f);
    EXPECT_EQ(axes[1].m_Limit.m_Min.z, -0.7f);
    EXPECT_EQ(axes[1].m_Limit.m_Max.y, 0.6f);
    ExpectPose(human.m_SkeletonPose.Get(), kTestHumanNodes, 3.0f);
    ASSERT_NE(human.m_LeftHand.Get(), nullptr);
    ASSERT_NE(human.m_RightHand.Get(), nullptr);
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[0], 2);
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[14], -1);
    EXPECT_EQ(human.m_RightHand->m_HandBoneIndex[0], -1);
    ASSERT_EQ(human.m_Handles.count, 1u);
    EXPECT_EQ(human.m_Handles[0].m_ParentHumanIndex, 10u);
    EXPECT_EQ(human.m_Handles[0].m_ID, 7u);
    ASSERT_EQ(human.m_ColliderArray.count, 1u);
    EXPECT_EQ(human.m_ColliderArray[0].m_Type, 2u);
    EXPECT_EQ(human.m_ColliderArray[0].m_MaxLimitZ, 45.0f);
    const int32_t bones[kHumanBodyBoneCount] = {0,  3,  -1, -1, -1, -1, -1, 1,  -1, -1, 2,  -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < kHumanBodyBoneCount; ++i)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[i], bones[i]) << i;
        EXPECT_EQ(human.m_ColliderIndex[i], i == 0 ? 0 : -1) << i;
    }
    // The builder leaves the bone masses, m_ForeArmTwist and m_LegStretch alone, so these lines
    // pin their defaults. The mass is a quotient and is compared with a few units of rounding
    // allowed.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.5f);
    EXPECT_EQ(human.m_Scale, 1.7f);
    EXPECT_EQ(human.m_ArmTwist, 0.4f);
    EXPECT_EQ(human.m_ForeArmTwist, 0.5f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_EQ(human.m_FeetSpacing, 0.1f);
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);

    ASSERT_EQ(avatar.m_HumanSkeletonIndexArray.count, kTestHumanNodes);
    ASSERT_EQ(avatar.m_HumanSkeletonReverseIndexArray.count, kTestAvatarNodes);
    for (uint32_t i = 0; i < kTestHumanNodes; ++i)
    {
        EXPECT_EQ(avatar.m_HumanSkeletonIndexArray[i], int32_t(i + 1));
        EXPECT_EQ(avatar.m_HumanSkeletonReverseIndexArray[i + 1], int32_t(i));
    }
    EXPECT_EQ(avatar.m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(avatar.m_RootMotionBoneIndex, -1);
    // Checked by node count, not by pointer, because the builder leaves this skeleton unset and a
    // record written null reads back as its empty default.
    EXPECT_EQ(SkeletonNodeCount(avatar.m_RootMotionSkeleton.Get()), 0u);
    EXPECT_EQ(avatar.m_RootMotionSkeletonIndexArray.count, 0u);
}
