#pragma once
// AnimatorEvaluationSet: the records one Animator evaluates its controller with, bound to its own
// hierarchy: the controller's constant and merged clip bindings (owned by the controller asset,
// shared read-only), and the Animator's own records made through its InstanceMemoryAllocator: the
// clips' sampling memory, the controller memory kept between frames, the per-frame workspace,
// the input (one goto request per layer, delta time), the output (values and, with root motion,
// the motion output), the avatar memory holding the root accumulated by root motion, and the
// targets the values are written to.
//
// Invariant: a set is either empty (every pointer null) or whole; CreateAnimatorEvaluation
// makes every record or none. The output values and every layer's blending values start as the
// hierarchy's values when bound; the controller memory's first-evaluation mark is 0 until the
// first pass with a delta time.
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"

class InstanceMemoryAllocator;
class Transform;
struct AnimationSetBindings;
struct AvatarConstant;
struct HumanEvaluation;
template<class T> class PPtr;
struct AnimationSetMemory;
struct AnimatorBoundTargets;
struct AnimatorSkeletonPose;
struct AvatarMemory;
struct ControllerConstant;
struct ControllerMemory;
struct RootMotionBoneChain;

struct AnimatorEvaluationSet
{
    const ControllerConstant* m_ControllerConstant = nullptr;
    const AnimationSetBindings* m_AnimationSetBindings = nullptr;
    AnimationSetMemory* m_AnimationSetMemory = nullptr;
    ControllerMemory* m_ControllerMemory = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    AvatarMemory* m_AvatarMemory = nullptr;
    AnimatorBoundTargets* m_BoundTargets = nullptr;
    AvatarInput m_Input;
    AvatarOutput m_Output;
    // The animation set has root motion, or the avatar is human or has a root-motion bone: the
    // output carries a motion output.
    bool m_RootMotion = false;
    // A generic avatar's root-motion bone (Component/AnimatorRootMotionBone.h).
    RootMotionBoneChain* m_RootMotionBone = nullptr;
    // With a human avatar (Component/AnimatorHumanoid.h): its constant (owned by the avatar), the
    // humanoid records and the avatar skeleton's transforms, one per node (node 0 the root).
    const AvatarConstant* m_AvatarConstant = nullptr;
    HumanEvaluation* m_Human = nullptr;
    PPtr<Transform>* m_AvatarTransforms = nullptr;
    uint32_t m_AvatarTransformCount = 0;
    // Without a transform hierarchy (Component/AnimatorSkeletonPose.h): the avatar skeleton's pose.
    AnimatorSkeletonPose* m_SkeletonPose = nullptr;
};

// Binds the controller (a constant that passed its check, and its merged bindings) to the
// hierarchy below root; the avatar memory's root starts as root's world pose. avatarRootMotion:
// the avatar gives root motion of its own (a human, or a root-motion bone). With
// skipConstantCurves, clips sample only their varying curves and constant transform bindings
// that already hold their value are left out. False, with the set left empty, when an allocation
// fails.
bool CreateAnimatorEvaluation(const ControllerConstant& controller, const AnimationSetBindings& bindings,
                              Transform& root, bool skipConstantCurves, bool avatarRootMotion,
                              InstanceMemoryAllocator& allocator, AnimatorEvaluationSet& set);
// Without a transform hierarchy: the skeleton pose of the avatar (one with skeleton nodes; any
// other leaves the set without a pose and answers true; a humanoid's after BindAnimatorHuman,
// whose solved avatar pose it starts from), its node values starting as
// the avatar's default pose in the defaults, the output and the blending values. False when an
// allocation fails (nothing kept).
bool BindAnimatorSkeletonPose(AnimatorEvaluationSet& set, const AvatarConstant* avatar, Transform& root,
                              InstanceMemoryAllocator& allocator);
// Frees every record of a whole or empty set and leaves it empty.
void DestroyAnimatorEvaluation(AnimatorEvaluationSet& set, InstanceMemoryAllocator& allocator);
