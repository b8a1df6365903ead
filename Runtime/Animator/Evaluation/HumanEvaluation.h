#pragma once
// The humanoid records of an Animator whose avatar is human, and the steps that turn its
// evaluated human pose into the avatar skeleton's pose: retargeting onto the human skeleton,
// the IK step that solves the scripts' IK requests and then clears them, the limbs' twist
// shared out, and the human skeleton's transforms carried into the avatar skeleton's pose.
//
// HumanEvaluation holds, made whole or not at all through the Animator's InstanceMemoryAllocator:
// three poses of the human skeleton (local, the second used for the global form and the twist
// copy, a scratch pose), the avatar skeleton's local output pose, the evaluated human pose and
// the IK pose (the pose scripts read and change through the IK calls: body, goals, look-at).
// Every step runs inside the Animator's evaluation job on its own records.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

class InstanceMemoryAllocator;
struct AvatarConstant;
struct AvatarMemory;
struct HumanPose;
struct HumanPoseMask;
namespace Rig
{
struct Human;
struct SkeletonPose;
} // namespace Rig

struct HumanEvaluation
{
    const Rig::Human* m_Human = nullptr; // the avatar's, shared read-only
    Rig::SkeletonPose* m_HumanLocal = nullptr;
    Rig::SkeletonPose* m_HumanSecond = nullptr;
    Rig::SkeletonPose* m_HumanScratch = nullptr;
    Rig::SkeletonPose* m_AvatarPose = nullptr; // local, node 0 the avatar's root
    HumanPose* m_EvaluatedPose = nullptr;      // muscle space, from the layers
    HumanPose* m_IKPose = nullptr;             // retargeted into the avatar's space; the IK requests
    bool m_RecomputeHints = false;             // the IK step sets each goal's hint to its knee or elbow
    // The layers' humanoid scratch: one pose per clip slot (and pointers to them for blends), the
    // layer's blended pose.
    HumanPose* m_SlotPoses = nullptr;
    const HumanPose** m_SlotPosePointers = nullptr;
    uint32_t m_SlotCapacity = 0;
    HumanPose* m_LayerPose = nullptr;
    // The layers' output that moves the body's mass centre: only layers whose body mask has the
    // root bit reach it (Evaluation/FeetPass.h places the body from it).
    HumanPose* m_MassCenterPose = nullptr;
    // Per layer the human poses of its blending states (Evaluation/HumanLayerBlend.h): what the
    // layer showed last, and the frozen blend of its interrupted transition.
    uint32_t m_BlendingStateCount = 0;
    HumanPose* m_BlendingStatePoses = nullptr;
    HumanPose* m_InterruptedStatePoses = nullptr;
    // The feet pass's inputs from the layers: the highest foot speeds of the frame's clips (left
    // translation, left rotation, right translation, right rotation; per second).
    float m_FootSpeeds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Whether a clip of the frame animates the left and the right foot goal: foot IK holds only
    // those (a goal no clip animates sits at the body's root).
    bool m_FootGoalsAnimated[2] = {false, false};
    bool m_FeetKept[2] = {false, false}; // the feet pass stored the foot in the avatar memory this frame
};

// The records for a human avatar constant (IsHumanAvatarConstant); null for any other constant
// or when an allocation fails (nothing kept). The evaluated pose starts at the human's
// reference root with zero muscles, the poses at the human's default pose.
HumanEvaluation* CreateHumanEvaluation(const AvatarConstant& avatar, InstanceMemoryAllocator& allocator);
void DestroyHumanEvaluation(HumanEvaluation* evaluation, InstanceMemoryAllocator& allocator);
// The layers' scratch for slotCapacity clip slots (the controller workspace's); false when an
// allocation fails (the evaluation keeps none).
bool CreateHumanLayerScratch(HumanEvaluation& evaluation, uint32_t slotCapacity, InstanceMemoryAllocator& allocator);
// One layer's human pose into the evaluated pose: the base layer copied under its body mask,
// later layers blended (override) or added (additive) by their weight under it, the hands only
// for hands the human has. massCenter (when given) receives the same, from later layers only
// when their mask has the root bit.
void BlendLayerHumanPoseIntoOutput(const Rig::Human& human, const HumanPose& layerPose, const HumanPoseMask& bodyMask,
                                   uint32_t layerIndex, float weight, bool additive, HumanPose& output,
                                   HumanPose* massCenter = nullptr);

// The evaluated pose retargeted onto the human skeleton at the avatar's root (memory's
// m_AvatarX) into the IK pose and the local human pose; the IK requests already in the IK pose
// (weights, hints, look-at) are kept.
void RetargetEvaluatedPose(const AvatarConstant& avatar, const AvatarMemory& memory, HumanEvaluation& evaluation);
// The IK requests of the IK pose solved on the local human pose (when any is active), the feet
// goals kept in memory (unless the feet pass kept them this frame), the hints refreshed when asked, and every request
// cleared: requests last one step. Does nothing without a controller.
void AvatarIKStep(const AvatarConstant& avatar, AvatarMemory& memory, HumanEvaluation& evaluation, bool hasController);
// The solved human pose, its twist shared out, into the avatar's local output pose: the avatar's
// configured pose with node 0 at m_AvatarX and every human node's transform at its avatar node;
// the hips keep their place under the avatar's own chain above them.
void HumanSkeletonPoseToAvatarPose(const AvatarConstant& avatar, const AvatarMemory& memory,
                                   HumanEvaluation& evaluation);
