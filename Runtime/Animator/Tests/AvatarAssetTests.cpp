// The avatar asset: read back by the persistent manager in both byte orders, with and without
// type trees; an avatar without a constant; a damaged constant dropped with one error; the
// constant replaced (a packed copy, the users told); the node map repaired; the human queries
// and setters against the test rig's axes.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Tests/AssetFileTest.h"
#include "Runtime/Animator/Tests/AvatarTestRig.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"
#include "Tests/Support/LogCapture.h"

namespace AvatarAssetTest
{
// Receives kDidModifyAvatar on behalf of a test asset (its user list is a node).
int s_AvatarChanges = 0;
void CountAvatarChange(Object*, int, MessageData&) { ++s_AvatarChanges; }

// The axes of a mapped bone with axes, as the avatar holds them.
const Rig::Axes& AxesOf(const Avatar& avatar, int bone)
{
    const Rig::Skeleton& skeleton = *avatar.GetAsset()->m_Human->m_Skeleton;
    return skeleton.m_AxesArray[uint32_t(skeleton.m_Node[uint32_t(avatar.GetHumanSkeletonNode(bone))].m_AxesId)];
}

class AvatarAsset : public AnimatorAssetFileTest
{
protected:
    static void SetUpTestSuite() { SetUpClassesAndMessages(kDidModifyAvatar, &CountAvatarChange); }

    // An avatar holding the test rig (built in memory that is gone afterwards) and two paths.
    Avatar& Source(const char* name)
    {
        Avatar& avatar = *Make<Avatar>();
        avatar.SetName(name);
        AnimationMemoryList memory;
        avatar.SetAsset(*MakeTestAvatar(memory), {{11, "Hips"}, {22, "Hips/Spine"}});
        return avatar;
    }
};

TEST_F(AvatarAsset, ReadsBackInBothByteOrdersWithAndWithoutTypeTrees)
{
    for (const AssetFileForm& form : kAssetFileForms)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << form.byteOrder << " type trees " << form.typeTrees);
        Avatar& source = Source("Runner");
        Avatar* read = WriteAndLoad<Avatar>({&source}, form);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Runner");
        ASSERT_NE(read->GetAsset(), nullptr);
        ExpectTestAvatar(*read->GetAsset());
        EXPECT_TRUE(read->IsHuman());
        EXPECT_EQ(read->GetAvatarSize(), source.GetAvatarSize());
        EXPECT_EQ(read->GetPaths(), (Avatar::PathTable{{11, "Hips"}, {22, "Hips/Spine"}}));
        Reload();
    }
}

TEST_F(AvatarAsset, AnAvatarWithoutAConstantReadsAValidGenericOne)
{
    Avatar& source = *Make<Avatar>();
    EXPECT_FALSE(source.IsValid());
    Avatar* read = WriteAndLoad<Avatar>({&source}, kAssetFileForms[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsValid());
    EXPECT_FALSE(read->IsHuman());
    EXPECT_FALSE(read->HasRootMotion());
    EXPECT_EQ(read->GetHumanScale(), 1.0f);
    EXPECT_EQ(read->GetLeftFeetBottomHeight(), 0.0f);
    EXPECT_EQ(read->GetRightFeetBottomHeight(), 0.0f);
    EXPECT_EQ(read->GetHumanSkeletonNode(0), -1);
}

TEST_F(AvatarAsset, ADamagedConstantIsDroppedWithOneErrorNamingTheAvatar)
{
    for (const AssetFileForm& form : kAssetFileForms)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << form.byteOrder << " type trees " << form.typeTrees);
        Avatar& source = Source("Broken");
        const_cast<AvatarConstant*>(source.GetAsset())->m_Human->m_HumanBoneIndex[7] = 40;
        KavriTestSupport::LogCapture log;
        Avatar* read = WriteAndLoad<Avatar>({&source}, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetAsset(), nullptr);
        EXPECT_EQ(log.Count("'Broken' holds a damaged rig description"), 1);
        EXPECT_EQ(read->GetHumanSkeletonNode(7), -1);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.Count("'Broken'"), 1);
        Reload();
    }
}

TEST_F(AvatarAsset, SetAssetTakesAPackedCopyAndTellsTheUsers)
{
    Avatar& avatar = *Make<Avatar>();
    avatar.SetName("Built");
    PersistentTestAsset& user = *MakeAsset(0);
    UserListNode node(&user);
    avatar.GetUsers().AddUser(node);
    s_AvatarChanges = 0;
    size_t packed = 0;
    {
        AnimationMemoryList memory;
        AvatarConstant& constant = *MakeTestAvatar(memory);
        AnimationMemoryList scratch;
        ASSERT_NE(CopyBlob(constant, scratch, packed), nullptr);
        avatar.SetAsset(constant, {{11, "Hips"}});
    }
    EXPECT_EQ(s_AvatarChanges, 1);
    EXPECT_EQ(avatar.GetAvatarSize(), packed);
    ExpectTestAvatar(*avatar.GetAsset()); // the source's memory is gone
    EXPECT_EQ(avatar.GetPaths().size(), 1u);
    // Its own table given back is kept.
    avatar.SetAsset(*const_cast<AvatarConstant*>(avatar.GetAsset()), avatar.GetPaths());
    EXPECT_EQ(avatar.GetPaths().size(), 1u);

    // A damaged constant is refused with one error; the users still hear of the change.
    AnimationMemoryList memory;
    AvatarConstant& damaged = *MakeTestAvatar(memory);
    damaged.m_AvatarSkeleton->m_Node[1].m_ParentId = 4;
    KavriTestSupport::LogCapture log;
    avatar.SetAsset(damaged, {});
    EXPECT_EQ(log.Count("'Built' was given a damaged rig description"), 1);
    EXPECT_FALSE(avatar.IsValid());
    EXPECT_EQ(s_AvatarChanges, 3);

    avatar.MainThreadCleanup();
    EXPECT_EQ(s_AvatarChanges, 4);
}

TEST_F(AvatarAsset, AHumanNodeMapOfTheWrongLengthIsRebuiltFromTheIDs)
{
    Avatar& source = Source("Repaired");
    AvatarConstant& constant = *const_cast<AvatarConstant*>(source.GetAsset());
    constant.m_HumanSkeletonIndexArray.count = 2;
    Avatar* read = WriteAndLoad<Avatar>({&source}, kAssetFileForms[0]);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetAsset(), nullptr);
    ExpectTestAvatar(*read->GetAsset());
}

TEST_F(AvatarAsset, HumanQueriesReadTheBonesAxes)
{
    Avatar& avatar = Source("Queried");
    struct Case
    {
        int bone;
        int node;
        float length;
        float signY;
    };
    // Spine (node 1) and left upper leg (node 3) have axes; the head (node 2) none; the left
    // thumb is node 2; the right hand maps nothing.
    const Case cases[] = {
        {0, 0, 0.0f, 1.0f},   {7, 1, 0.5f, -1.0f},  {1, 3, 0.25f, -1.0f}, {10, 2, 0.0f, 1.0f},
        {8, -1, 0.0f, 1.0f},  {24, 2, 0.0f, 1.0f},  {25, -1, 0.0f, 1.0f}, {39, -1, 0.0f, 1.0f},
        {53, -1, 0.0f, 1.0f}, {54, -1, 0.0f, 1.0f}, {-1, -1, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(avatar.GetHumanSkeletonNode(c.bone), c.node) << c.bone;
        EXPECT_EQ(avatar.GetAxisLength(c.bone), c.length) << c.bone;
        EXPECT_EQ(avatar.GetLimitSign(c.bone).y, c.signY) << c.bone;
        // Zero muscle values are the identity for every bone.
        const float4 roll = avatar.GetZYRoll(c.bone, float4{});
        EXPECT_NEAR(roll.w, 1.0f, 1e-6f) << c.bone;
    }
    const float4 pre = avatar.GetPreRotation(7);
    EXPECT_NEAR(pre.z, 0.25f / std::sqrt(1.0625f), 1e-4f);
    EXPECT_EQ(avatar.GetPostRotation(10).w, 1.0f);
    EXPECT_EQ(avatar.GetHumanScale(), 1.7f);
    EXPECT_FALSE(avatar.HasRootMotion());
    // Only the hips have a collider; a finger index is no body bone.
    for (int bone : {0, 7, 23, 24, -1})
        EXPECT_EQ(avatar.HasCollider(bone), bone == 0) << bone;
    EXPECT_FALSE(Make<Avatar>()->HasCollider(0));

    // A rotation without roll below its parent comes back as itself times the post-rotation.
    for (int bone : {7, 1})
    {
        const Rig::Axes& axes = AxesOf(avatar, bone);
        const float4 parent = NormalizeFast(float4{0.1f, 0.2f, -0.1f, 1.0f});
        const float4 local = AxesToQuaternion(float4{0.0f, 0.3f, -0.2f, 0.0f}, axes);
        const float4 rotation = NormalizeFast(QuaternionMul(parent, local));
        const float4 expected = NormalizeFast(QuaternionMul(rotation, axes.m_PostQ));
        const float4 result = avatar.GetZYPostQ(bone, parent, rotation);
        const float sign =
            result.x * expected.x + result.y * expected.y + result.z * expected.z + result.w * expected.w < 0.0f ? -1.0f
                                                                                                                 : 1.0f;
        EXPECT_NEAR(result.x, sign * expected.x, 2e-3f) << bone;
        EXPECT_NEAR(result.y, sign * expected.y, 2e-3f) << bone;
        EXPECT_NEAR(result.z, sign * expected.z, 2e-3f) << bone;
        EXPECT_NEAR(result.w, sign * expected.w, 2e-3f) << bone;
    }
}

TEST_F(AvatarAsset, SettersChangeLimitsAndParametersInPlace)
{
    Avatar& avatar = Source("Tuned");
    PersistentTestAsset& user = *MakeAsset(0);
    UserListNode node(&user);
    avatar.GetUsers().AddUser(node);
    s_AvatarChanges = 0;

    // "Spine Front-Back" turns the spine about z: only z of its limits changes.
    const Rig::Axes before = AxesOf(avatar, 7);
    avatar.SetMuscleMinMax(0, -30.0f, 60.0f);
    const Rig::Axes& spine = AxesOf(avatar, 7);
    EXPECT_NEAR(spine.m_Limit.m_Min.z, -0.5236f, 1e-4f);
    EXPECT_NEAR(spine.m_Limit.m_Max.z, 1.0472f, 1e-4f);
    EXPECT_EQ(spine.m_Limit.m_Min.x, before.m_Limit.m_Min.x);
    EXPECT_EQ(spine.m_Limit.m_Max.y, before.m_Limit.m_Max.y);
    // "Left Upper Leg Twist In-Out" turns its bone about x; a muscle of an unmapped or axis-less
    // bone, or none at all, changes nothing.
    avatar.SetMuscleMinMax(20, -10.0f, 10.0f);
    EXPECT_NEAR(AxesOf(avatar, 1).m_Limit.m_Max.x, 0.17453f, 1e-4f);
    for (int muscle : {9, 34, -1, 92})
        avatar.SetMuscleMinMax(muscle, -1.0f, 1.0f);
    EXPECT_NEAR(AxesOf(avatar, 7).m_Limit.m_Max.z, 1.0472f, 1e-4f);

    const Rig::Human& human = *avatar.GetAsset()->m_Human;
    const float* const members[] = {&human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist,
                                    &human.m_LegTwist,   &human.m_ArmStretch,   &human.m_LegStretch,
                                    &human.m_FeetSpacing};
    for (int id = 0; id < 7; ++id)
    {
        avatar.SetParameter(id, 0.25f + float(id));
        EXPECT_EQ(*members[id], 0.25f + float(id)) << id;
    }
    avatar.SetParameter(7, 99.0f);
    avatar.SetParameter(-1, 99.0f);
    for (const float* member : members)
        EXPECT_NE(*member, 99.0f);
    EXPECT_EQ(s_AvatarChanges, 0);

    // Without a constant nothing is written anywhere.
    Avatar& empty = *Make<Avatar>();
    empty.SetParameter(0, 1.0f);
    empty.SetMuscleMinMax(0, -1.0f, 1.0f);
    EXPECT_FALSE(empty.IsValid());
}
} // namespace AvatarAssetTest
