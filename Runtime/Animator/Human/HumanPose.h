#pragma once
// Operations on humanoid poses in muscle space (HumanPose, HumanGoal and HandPose of
// Runtime/Animation/ClipMuscleConstant.h): clearing, copying (whole, muscles only, under a
// HumanPoseMask), addition and subtraction, weighting, mirroring, weighted blends, masked
// interpolation and addition, the folding of absent bones' muscles onto their neighbours, and
// the muscle and finger values turned into the local rotations of an avatar's human skeleton.
//
// The animated parts of a pose are its root, the four goals' transforms, the 52 muscle values
// and both hands' 20 finger values; no operation here touches the look-at request, the goals'
// weights and hints or the hands' grab fields. Mask bits: 0 the root, 1 + k muscle k, 53 + i
// goal i, 57 the left hand's fingers, 58 the right hand's; later bits are ignored. Outputs may
// be inputs. None allocates; all may run on any thread on records the caller owns.
#include <cstdint>
#include "Runtime/Animation/ClipMuscleConstant.h"

struct HumanPoseMask;
namespace Rig
{
struct Hand;
struct Human;
struct Skeleton;
struct SkeletonPose;
} // namespace Rig

// Root and goal transforms identity; muscle and finger values 0.
void HumanPoseClear(HumanPose& pose);
// The animated parts (musclesOnly: the muscle and finger values alone).
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool musclesOnly);
// The parts the mask selects; the others reset to identity or 0 (a full mask is a plain copy).
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// The 20 finger values.
void HandPoseCopyDoF(const HandPose& source, HandPose& destination);
// output = a + b: values summed, transforms composed with b in a's frame.
void HumanPoseAdd(HumanPose& output, const HumanPose& a, const HumanPose& b);
// output = a - b: values subtracted, transforms b⁻¹ ∘ a with unit scale.
void HumanPoseSub(HumanPose& output, const HumanPose& a, const HumanPose& b);
// output = input scaled by weight (rotations toward identity, scales one).
void HumanPoseWeight(HumanPose& output, const HumanPose& input, float weight);
// Left for right, in place; applied twice it gives the pose back.
void HumanPoseMirror(HumanPose& pose);
// The weighted blend of count poses; the weight missing to 1 goes to the identity rotation.
void HumanPoseBlend(HumanPose& output, const HumanPose* const* poses, const float* weights, uint32_t count);
// The selected parts of output moved toward input by weight (a copy at 1 or more, nothing at 0).
void HumanPoseLerpMasked(HumanPose& output, const HumanPose& input, float weight, const HumanPoseMask& mask);
// The selected parts of input, weighted, added onto output (nothing at weight 0).
void HumanPoseAddMasked(HumanPose& output, const HumanPose& input, float weight, const HumanPoseMask& mask);
// Muscle values of an absent neck, chest or shoulder moved onto the bone that takes over.
void HumanPoseFoldMissingDoF(const Rig::Human& human, HumanPose& pose);
bool HumanPoseMaskHasLeftFootGoal(const HumanPoseMask& mask);
bool HumanPoseMaskHasRightFootGoal(const HumanPoseMask& mask);

// The local rotations of the present body bones (not the hips) and, for an avatar with hands,
// of the finger bones, from the pose's values; local is a pose of the human's skeleton.
void HumanApplyDoF(const Rig::Human& human, const HumanPose& pose, Rig::SkeletonPose& local);
// The local rotations of a hand's present finger bones from its finger values.
void HandApplyDoF(const Rig::Hand& hand, const Rig::Skeleton& skeleton, const HandPose& handPose,
                  Rig::SkeletonPose& local);
