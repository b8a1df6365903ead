// A new human set up from a reference posture: the body's orientation and mass centre, the root
// and scale, the local pose, every present body bone's axes (zero muscle values in the posture
// for the bones without an adjustment, lengths from their children or the ground) and the
// default colliders with their indices.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include "Runtime/Animator/Human/HumanBody.h"
#include "Runtime/Animator/Human/HumanColliderSetup.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

using namespace HumanTrait;

namespace HumanSetupTest
{
// One row of the posture table. Position is in the posture's global space, not relative to the
// parent, and parent is a row of kPosture, not a bone number: the left foot's parent 3 is the left
// lower leg's row. Row numbers become node indices in Humanoid, so inserting a row shifts the
// parents written in the later ones.
struct Joint
{
    int bone; // -1: the root above the hips
    int parent;
    float4 position;
};

// A T-posture facing +Z, its left side toward -X, 1.6 tall; no toes, eyes or jaw.
const Joint kPosture[] = {
    {-1, -1, {0, 0, 0, 0}},
    {kHips, 0, {0, 1, 0, 0}},
    {kLeftUpperLeg, 1, {-0.1f, 0.95f, 0, 0}},
    {kLeftLowerLeg, 2, {-0.1f, 0.5f, 0, 0}},
    {kLeftFoot, 3, {-0.1f, 0.08f, 0, 0}},
    {kRightUpperLeg, 1, {0.1f, 0.95f, 0, 0}},
    {kRightLowerLeg, 5, {0.1f, 0.5f, 0, 0}},
    {kRightFoot, 6, {0.1f, 0.08f, 0, 0}},
    {kSpine, 1, {0, 1.1f, 0, 0}},
    {kChest, 8, {0, 1.3f, 0, 0}},
    {kNeck, 9, {0, 1.5f, 0, 0}},
    {kHead, 10, {0, 1.6f, 0, 0}},
    {kLeftShoulder, 9, {-0.05f, 1.45f, 0, 0}},
    {kLeftUpperArm, 12, {-0.2f, 1.45f, 0, 0}},
    {kLeftLowerArm, 13, {-0.45f, 1.45f, 0, 0}},
    {kLeftHand, 14, {-0.7f, 1.45f, 0, 0}},
    {kRightShoulder, 9, {0.05f, 1.45f, 0, 0}},
    {kRightUpperArm, 16, {0.2f, 1.45f, 0, 0}},
    {kRightLowerArm, 17, {0.45f, 1.45f, 0, 0}},
    {kRightHand, 18, {0.7f, 1.45f, 0, 0}},
};
// 20 rows: the root and 19 bones. The axes and collider arrays leave out the root and hold kNodes
// - 1 entries.
constexpr uint32_t kNodes = uint32_t(std::size(kPosture));

// Builds a skeleton straight from kPosture, one node per row. The human refers to the skeleton and
// local pose that sit beside it, so these must live as long as it is used. Only global holds the
// posture after construction; local is filled by HumanSetupAxes.
struct Humanoid
{
    AnimationMemoryList memory;
    Rig::Human human;
    Rig::Skeleton skeleton;
    Rig::SkeletonPose local;
    Rig::SkeletonPose global;

    // The posture turned by rotation about the origin and moved by offset.
    explicit Humanoid(const float4& rotation = {0, 0, 0, 1}, const float4& offset = {})
    {
        Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, kNodes);
        uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, kNodes);
        std::vector<xform> transforms(kNodes);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            // The second value is the node's place in the axes array: none (-1) for the root, i -
            // 1 for the others, which fits its kNodes - 1 entries.
            nodes[i] = Rig::Node{kPosture[i].parent, i == 0 ? -1 : int32_t(i - 1)};
            ids[i] = i;
            const float4 turned = QuaternionRotate(rotation, kPosture[i].position);
            transforms[i].t = float4{turned.x + offset.x, turned.y + offset.y, turned.z + offset.z, 0};
            // Every joint gets the same global rotation, so each bone's rotation relative to its
            // parent is the identity, whatever rotation was passed in.
            transforms[i].q = rotation;
            // The root row's -1 must not reach the index table. Bones without a row keep the
            // table's initial value, which the collider test expects to be -1.
            if (kPosture[i].bone >= 0)
                human.m_HumanBoneIndex[kPosture[i].bone] = int32_t(i);
        }
        skeleton.m_Count = kNodes;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
        FillBlobArray(skeleton.m_AxesArray, std::vector<Rig::Axes>(kNodes - 1), memory);
        FillBlobArray(global.m_X, transforms, memory);
        FillBlobArray(local.m_X, std::vector<xform>(kNodes), memory);
        FillBlobArray(human.m_ColliderArray, std::vector<Rig::Collider>(kNodes - 1), memory);
        human.m_Skeleton.Set(&skeleton);
        human.m_SkeletonPose.Set(&local);
    }

    // The bone's local rotation in the posture.
    float4 LocalRotation(int bone)
    {
        // For present bones only: an absent one gives node -1, which the unsigned cast would turn
        // into a huge index. The parent needs no check, as even the hips have the root above them.
        const int node = human.m_HumanBoneIndex[bone];
        const int parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
        return NormalizeFast(
            QuaternionMul(QuaternionConjugate(global.m_X[uint32_t(parent)].q), global.m_X[uint32_t(node)].q));
    }
};

TEST(HumanSetup, TheBodyFacesWhereThePostureFaces)
{
    Humanoid upright;
    const float4 body = HumanComputeBodyOrientation(upright.human, upright.global);
    // q and -q are the same rotation, so only the size of w counts; a size of 1 means no turn.
    EXPECT_NEAR(std::fabs(body.w), 1.0f, 1e-4f);
    // Turned about +Y: the body turns with it, wherever it stands; the mass centre moves along.
    const float angle = 0.7f;
    // A quaternion holds half the angle: 0.7 about +Y gives y = sin 0.35, about 0.343, and w = cos
    // 0.35, about 0.939.
    const float4 turn{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
    const float4 offset{3, 0.5f, -2, 0};
    Humanoid turned(turn, offset);
    const float4 turnedBody = HumanComputeBodyOrientation(turned.human, turned.global);
    // The dot product of two unit quaternions is 1 or -1 when they are the same rotation. The x
    // and z terms are left out because they are zero in turn.
    EXPECT_NEAR(std::fabs(turnedBody.y * turn.y + turnedBody.w * turn.w), 1.0f, 1e-4f);
    const float4 centre = HumanComputeMassCenter(upright.human, upright.global);
    const float4 moved = HumanComputeMassCenter(turned.human, turned.global);
    // The posture was turned about the origin first and moved afterwards, so the expected centre
    // is turned before the offset is added.
    const float4 expected = QuaternionRotate(turn, centre);
    EXPECT_NEAR(moved.x, expected.x + offset.x, 1e-4f);
    EXPECT_NEAR(moved.y, expected.y + offset.y, 1e-4f);
    EXPECT_NEAR(moved.z, expected.z + offset.z, 1e-4f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f); // left and right balance
    // A loose band, from just under the hips at 1.0 to the chest at 1.3, so the test doesn't pin
    // how mass is shared among the bones.
    EXPECT_GT(centre.y, 0.9f);
    EXPECT_LT(centre.y, 1.3f);
}

TEST(HumanSetup, AxesMeasureTheReferencePosture)
{
    Humanoid h;
    HumanSetupAxes(h.human, h.global);
    const float4 centre = HumanComputeMassCenter(h.human, h.global);
    // Exact equality: the scale is the height of the root, which is the mass centre of this
    // posture.
    EXPECT_EQ(h.human.m_Scale, h.human.m_RootX.t.y);
    EXPECT_NEAR(h.human.m_RootX.t.y, centre.y, 1e-6f);
    EXPECT_NEAR(std::fabs(h.human.m_RootX.q.w), 1.0f, 1e-4f);
    // HumanSetupAxes wrote this through the human's pose. Node 2 is the left upper leg, and 0.95 -
    // 1.0 gives -0.05.
    EXPECT_NEAR(h.local.m_X[2].t.y, -0.05f, 1e-5f); // the left upper leg below the hips

    struct Case
    {
        int bone;
        float length;
    };
    // Lengths follow from the table: the upper leg is 0.95 - 0.5 = 0.45, and the foot is its
    // height above the ground, 0.08. The head and hand have no child here: the head is expected to
    // match the neck's 0.1, the hand to be half the lower arm's 0.25.
    const Case cases[] = {
        {kHips, 0.1f},          {kLeftUpperLeg, 0.45f},  {kLeftLowerLeg, 0.42f}, {kLeftFoot, 0.08f},
        {kSpine, 0.2f},         {kChest, 0.2f},          {kNeck, 0.1f},          {kHead, 0.1f},
        {kLeftShoulder, 0.15f}, {kRightUpperArm, 0.25f}, {kRightHand, 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HumanGetAxes(h.human, c.bone).m_Length, c.length, 1e-5f) << GetBodyBoneName(c.bone);
    EXPECT_NEAR(HumanGetFootLength(h.human, false), 0.08f, 1e-6f);

    // Bones without an adjustment read zero muscle values in the posture they were measured in.
    for (int bone : {int(kSpine), int(kChest), int(kNeck), int(kHead), int(kLeftShoulder), int(kRightShoulder),
                     int(kLeftFoot), int(kRightFoot), int(kLeftHand), int(kRightHand)})
    {
        // The local rotation is the identity for all these bones, so near-zero values show that
        // their axes take the posture itself as the zero point.
        const float4 values = QuaternionToAxes(h.LocalRotation(bone), HumanGetAxes(h.human, bone));
        EXPECT_NEAR(values.x, 0.0f, 1e-3f) << GetBodyBoneName(bone);
        EXPECT_NEAR(values.y, 0.0f, 1e-3f) << GetBodyBoneName(bone);
        EXPECT_NEAR(values.z, 0.0f, 1e-3f) << GetBodyBoneName(bone);
    }
}

TEST(HumanSetup, CollidersFollowTheBonesAndTheWidths)
{
    Humanoid h;
    // The expected sizes below build on the bone lengths, so the axes are set up before the
    // colliders.
    HumanSetupAxes(h.human, h.global);
    HumanSetupColliders(h.human, h.global);
    // Present bones are numbered in body-bone order; the toes, eyes and jaw have none.
    int expected = 0;
    // The counter moves on only for present bones. Here bones 0 to 18 are present and get their
    // own number, while 19 to 23 must read -1.
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        EXPECT_EQ(h.human.m_ColliderIndex[bone], h.human.m_HumanBoneIndex[bone] == -1 ? -1 : expected++) << bone;
    // The widths that scale the colliders: 0.2 lies between the upper legs at x = -0.1 and 0.1,
    // and 0.4 between the upper arms at -0.2 and 0.2.
    const float hips = 0.2f;
    const float shoulders = 0.4f;
    struct Case
    {
        int bone;
        float4 translation;
        float4 scale;
        uint32_t type;
        float minX, maxZ;
    };
    // Limb colliders are centred halfway along the bone: the upper leg's 0.225 is half of 0.45.
    // The foot's works out as 0.08 by 0.34 by 0.16, moved -0.085 along y. The hips' is not
    // shifted.
    const Case cases[] = {
        {kHips, {0, 0, 0, 0}, {0.1f, hips, 1.5f * hips, 1}, 1, 0, 0},
        {kLeftUpperLeg, {0.225f, 0, 0, 0}, {0.45f, 0.175f * 0.45f, 0.175f * 0.45f, 1}, 4, -70, 60},
        {kLeftFoot, {0.04f, -0.2125f * shoulders, 0, 0}, {0.08f, 0.85f * shoulders, 0.4f * shoulders, 1}, 1, -45, 50},
        {kChest, {0.1f, 0, 0, 0}, {0.2f, 0.6f * shoulders, shoulders, 1}, 1, -11, 11},
        {kHead,
         {0.05f, 0.12f * shoulders, 0, 0},
         {0.6f * shoulders, 0.45f * shoulders, 0.4f * shoulders, 1},
         2,
         -5,
         10},
        {kRightLowerArm, {0.125f, 0, 0, 0}, {0.25f, 0.0625f, 0.0625f, 1}, 4, 0, 20},
    };
    for (const Case& c : cases)
    {
        // The cases may name present bones only, since a collider index of -1 would wrap in the
        // cast.
        const Rig::Collider& collider = h.human.m_ColliderArray[uint32_t(h.human.m_ColliderIndex[c.bone])];
        const std::string name = GetBodyBoneName(c.bone);
        EXPECT_NEAR(collider.m_X.t.x, c.translation.x, 1e-5f) << name;
        EXPECT_NEAR(collider.m_X.t.y, c.translation.y, 1e-5f) << name;
        EXPECT_NEAR(collider.m_X.s.x, c.scale.x, 1e-5f) << name;
        EXPECT_NEAR(collider.m_X.s.y, c.scale.y, 1e-5f) << name;
        EXPECT_NEAR(collider.m_X.s.z, c.scale.z, 1e-5f) << name;
        EXPECT_EQ(collider.m_Type, c.type) << name;
        EXPECT_EQ(collider.m_MinLimitX, c.minX) << name;
        EXPECT_EQ(collider.m_MaxLimitZ, c.maxZ) << name;
    }
}
} // namespace HumanSetupTest
