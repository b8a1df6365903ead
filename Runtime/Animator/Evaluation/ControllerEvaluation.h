#pragma once
// The layers of a controller evaluated after the state machine pass: per layer, the leaf clips
// of its state machine's current and next state in the layer's motion set are sampled into clip
// slots (values and, with root motion, each clip's motion), blended by leaf weight and
// transition blend into the layer's result, and the result blended into the output: the base
// layer with weight 1, later layers with their weight times their motion set's share; override
// layers replace what lies below in proportion to their weight, additive layers add to it
// (each clip's values taken relative to its first frame) and bring no root motion. A layer
// writes only the values its animation-set mask allows.
//
// A state that writes default values fills the values its clips do not animate with the
// defaults; one that does not leaves them to the layers below, and an empty such state holds
// the layer's last result. An interrupted transition fades its frozen blend out against the new
// destination. Values no layer wrote take the defaults; parameters driven by curves take their
// evaluated values; the blended root motion becomes velocities over the frame's delta time.
//
// With a human avatar the layers also blend the clips' humanoid curves into the evaluated human
// pose (slots by weight, layers by body mask and weight); the interrupted transitions' poses and
// the feet pass are not evaluated here. A generic avatar's root-motion bone gives each clip its
// motion and walks in place below it (Evaluation/RootMotionBone.h).
#include <cstdint>

struct AnimationSet;
struct AnimationSetMemory;
struct AvatarInput;
struct AvatarOutput;
struct ControllerConstant;
struct ControllerMemory;
struct ControllerWorkspace;
struct HumanEvaluation;
struct RootMotionBoneChain;
struct ValueArray;

// What one Animator evaluates its controller with; the workspace and output were made from the
// same controller and animation set, with motion outputs when rootMotion is set.
struct ControllerEvaluationContext
{
    const ControllerConstant& controller;
    const AnimationSet& set;
    AnimationSetMemory& setMemory;
    const ValueArray& defaults; // the dynamic values' defaults
    ControllerMemory& memory;
    ControllerWorkspace& workspace;
    bool rootMotion;
    // A human avatar's records (Evaluation/HumanEvaluation.h): with them each clip slot also reads
    // its humanoid curves into a pose, the layers blend those into the evaluated human pose.
    HumanEvaluation* human = nullptr;
    // A generic avatar's root-motion bone as bound to the dynamic values; null without one.
    const RootMotionBoneChain* rootMotionBone = nullptr;
};

void EvaluateControllerLayers(const ControllerEvaluationContext& context, const AvatarInput& input,
                              AvatarOutput& output);
