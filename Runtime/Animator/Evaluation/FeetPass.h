#pragma once
// The feet pass of a humanoid Animator, run after its layers and before the scripts' IK pass:
// the layers' pose retargeted at the avatar's root into the IK pose (the body's mass centre
// placed by the layers whose body mask has the root, unless every layer may move it), the IK
// pose's requests cleared for the scripts, and, when an evaluated state asks for IK on the feet,
// the feet whose goals some clip of the frame animates held on position and rotation goals (a
// goal no clip animates sits at the body's root and would pull the leg there). With stabilisation a foot moves from
// where it stood last frame only as fast as its clips and the root move it (slow movement counts as none, fast movement
// may double); then each goal is spread sideways along its own z axis by the human's feet spacing (the left foot toward
// -z, the right toward +z).
//
// The memory keeps each foot where the pass put it before the spacing, so the spacing never
// accumulates from frame to frame (the IK step leaves those feet alone in that frame).
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct AvatarConstant;
struct AvatarMemory;
struct HumanEvaluation;
struct HumanPose;
struct MotionOutput;

struct FeetPassInput
{
    uint32_t layerCount = 0; // the controller's layers; 0 without a controller (retargeting only)
    bool layersAffectMassCenter = false;
    bool stabilizeFeet = false;
    bool ikOnFeet = false;
    float deltaTime = 0.0f;
    xform rootDisplacement; // the root's move this frame, in the root's space
};

// Stabilising thresholds: slower translations (units per second) and rotations (the vector
// part's length of the relative rotation per second) are held still; faster ones than the upper
// bounds are allowed twice their speed.
constexpr float kFootTranslationHold = 0.1f;
constexpr float kFootTranslationFree = 1.0f;
constexpr float kFootRotationHold = 0.17453292f;
constexpr float kFootRotationFree = 1.7453292608261108f;

void AvatarFeetPass(const AvatarConstant& avatar, const FeetPassInput& input, AvatarMemory& memory,
                    HumanEvaluation& evaluation);
// The movement from `from` to `to` shortened so that its translation and rotation speeds over
// deltaTime do not exceed the limits; the transform reached.
xform LimitFootMovement(const xform& from, const xform& to, float translationLimit, float rotationLimit,
                        float deltaTime);

// The feet pivot of a humanoid's root motion, after the layers: the frame's displacement
// corrected so that the point between the feet that stood still last frame stays in place
// (unless this is the first evaluation; by the blended pivot weight times feetPivotActive), the
// output's velocity recomputed from it, and the new pivot placed between the pose's foot goals,
// toward the foot that moved less (its share follows the feet's speeds: left 1 and right 3 put
// it a quarter of the way from the left foot at full pivot weight; both still, half-way).
// pose is the layers' pose in muscle space (its goals 0 and 1 the feet).
void HumanFeetPivot(MotionOutput& motion, const HumanPose& pose, float feetPivotActive, AvatarMemory& memory);
