/*
 * Builds a humanoid skeleton from a table of parent-relative joint offsets, scaled by the
 * proportions. The constructor walks the table once, parents first, turning offsets into global
 * positions and giving each present joint the next node index. From those lists it fills the
 * skeleton and the global reference posture, lets HumanSetupAxes measure the human, and derives
 * the starting local and global poses. Later, a test changes local and calls ComputeGlobal to
 * bring global up to date.
 */
#include "Runtime/Animator/Tests/HumanoidRig.h"
#include <algorithm>
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"

using namespace HumanTrait;

namespace
{
// One joint of the table. Its parent's row must come earlier, because the constructor reads the
// parent's position and node index when it reaches the joint.
struct RigJoint
{
    int bone;
    int parentBone; // -1: the root node
    float x, y, z;  // position relative to the parent, before proportions
    char part;      // 'l' legs, 's' spine column, 'a' arms, '-' none
};

// Offsets from each joint's parent in the T-posture; hips 0.05 above the upper legs.
const RigJoint kRigJoints[] = {
    {kHips, -1, 0, 0, 0, '-'},
    {kLeftUpperLeg, kHips, -0.1f, -0.05f, 0, '-'},
    {kLeftLowerLeg, kLeftUpperLeg, 0, -0.45f, 0.01f, 'l'},
    {kLeftFoot, kLeftLowerLeg, 0, -0.42f, -0.01f, 'l'},
    {kLeftToes, kLeftFoot, 0, -0.06f, 0.12f, 'l'},
    {kRightUpperLeg, kHips, 0.1f, -0.05f, 0, '-'},
    {kRightLowerLeg, kRightUpperLeg, 0, -0.45f, 0.01f, 'l'},
    {kRightFoot, kRightLowerLeg, 0, -0.42f, -0.01f, 'l'},
    {kRightToes, kRightFoot, 0, -0.06f, 0.12f, 'l'},
    {kSpine, kHips, 0, 0.1f, 0, 's'},
    {kChest, kSpine, 0, 0.2f, 0, 's'},
    {kNeck, kChest, 0, 0.2f, 0, 's'},
    {kHead, kNeck, 0, 0.1f, 0, 's'},
    {kLeftEye, kHead, -0.03f, 0.06f, 0.08f, '-'},
    {kRightEye, kHead, 0.03f, 0.06f, 0.08f, '-'},
    {kLeftShoulder, kChest, -0.05f, 0.15f, 0, 's'},
    {kLeftUpperArm, kLeftShoulder, -0.15f, 0, 0, 'a'},
    {kLeftLowerArm, kLeftUpperArm, -0.25f, 0, -0.01f, 'a'},
    {kLeftHand, kLeftLowerArm, -0.25f, 0, 0.01f, 'a'},
    {kRightShoulder, kChest, 0.05f, 0.15f, 0, 's'},
    {kRightUpperArm, kRightShoulder, 0.15f, 0, 0, 'a'},
    {kRightLowerArm, kRightUpperArm, 0.25f, 0, -0.01f, 'a'},
    {kRightHand, kRightLowerArm, 0.25f, 0, 0.01f, 'a'},
};

void AllocatePose(Rig::SkeletonPose& pose, uint32_t count, AnimationMemoryList& memory)
{
    FillBlobArray(pose.m_X, std::vector<xform>(count), memory);
}
} // namespace

HumanoidRig::HumanoidRig(const HumanoidProportions& proportions, bool eyes, std::initializer_list<int> missing)
{
    // Eyes are left out unless asked for; any other bone only when it is listed in missing.
    auto absent = [&](int bone) {
        if ((bone == kLeftEye || bone == kRightEye) && !eyes)
            return true;
        return std::find(missing.begin(), missing.end(), bone) != missing.end();
    };
    // The root, then the present joints; an absent joint's children hang from its parent.
    std::vector<int32_t> parents{-1};
    std::vector<float4> positions{float4{}};
    // Indexed by bone, not by node, and filled for absent joints too, so that their children find
    // a base.
    float4 bonePosition[kBodyBoneCount] = {};
    // The 0.05 from hips to upper legs has part '-' and stays unscaled; the rest grows with the
    // legs. At legs 1 the hips are at 1.0 and the ankles at 0.08; at 1.3 they are at 1.285 and
    // 0.104, so the feet keep their share of the leg height.
    const float hipsHeight = 0.05f + 0.95f * proportions.legs;
    for (const RigJoint& joint : kRigJoints)
    {
        const float scale = joint.part == 'l'   ? proportions.legs
                            : joint.part == 's' ? proportions.spine
                            : joint.part == 'a' ? proportions.arms
                                                : 1.0f;
        const float4 base = joint.parentBone < 0 ? float4{0, hipsHeight, 0, 0} : bonePosition[joint.parentBone];
        bonePosition[joint.bone] =
            float4{base.x + joint.x * scale, base.y + joint.y * scale, base.z + joint.z * scale, 0};
        if (absent(joint.bone))
        {
            // An absent joint falls back to its parent's position, so its own offset is dropped:
            // without the chest, the neck sits 0.2 above the spine, not 0.4.
            bonePosition[joint.bone] = base;
            continue;
        }
        int parentBone = joint.parentBone;
        // Climbs past absent bones to the nearest one that already has a node; if there is none,
        // the joint hangs from the root, node 0.
        while (parentBone >= 0 && human.m_HumanBoneIndex[parentBone] < 0)
            parentBone = GetParentBone(parentBone);
        // Taken before the push, so the size is the index the new node is about to get.
        human.m_HumanBoneIndex[joint.bone] = int32_t(parents.size());
        parents.push_back(parentBone < 0 ? 0 : human.m_HumanBoneIndex[parentBone]);
        positions.push_back(bonePosition[joint.bone]);
    }
    const uint32_t count = uint32_t(parents.size());
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
    uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
    std::vector<xform> transforms(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i] = Rig::Node{parents[i], i == 0 ? -1 : int32_t(i - 1)};
        // Ids start at 1000, so an id can't pass for a node index.
        ids[i] = 1000 + i;
        transforms[i].t = positions[i];
    }
    skeleton.m_Count = count;
    skeleton.m_Node.Set(nodes);
    skeleton.m_ID.Set(ids);
    FillBlobArray(skeleton.m_AxesArray, std::vector<Rig::Axes>(count - 1), memory);
    FillBlobArray(reference.m_X, transforms, memory);
    for (Rig::SkeletonPose* pose : {&rest, &local, &global, &scratch})
        AllocatePose(*pose, count, memory);
    human.m_Skeleton.Set(&skeleton);
    human.m_SkeletonPose.Set(&rest);
    // The human's skeleton and pose must be set and sized by now: the setup reads the reference
    // and writes the default local pose into rest.
    HumanSetupAxes(human, reference);
    // local starts as the reference posture, so a new rig stands in it until a test changes the
    // pose.
    SkeletonPoseComputeLocal(skeleton, reference, local);
    ComputeGlobal();
}

void HumanoidRig::ComputeGlobal() { SkeletonPoseComputeGlobal(skeleton, local, global); }
