#pragma once
// AnimatorBoundTargets: one Animator's animation set bound to its own hierarchy. Each transform
// binding finds its transform by path hash (the CRC-32 of the "/"-joined game object names below
// the root; the root is 0; the first found depth first wins), each float and object-reference
// value its property through generic binding (GenericBinding.h). The values the hierarchy holds
// when binding are the defaults. Every frame the evaluated values are written back: floats and
// references through their bound records (a run of changed values on one target wakes it once),
// transforms by type (the k-th binding of a type reads the k-th value of that type), the root
// only through WriteAnimatorRootTransform.
//
// With trimming, the constant transform bindings (which follow the varying ones) are kept only up
// to the last one whose constant differs from the transform's value by more than 1e-5 in a
// component: the rest already hold their value.
//
// Every bound object (transform, component, game object) carries a destroy event of the bound
// targets: an object being destroyed while bound has every entry that names it cleared, so later
// writes skip it. DestroyAnimatorBoundTargets removes the events from the objects still bound.
// Transforms of user interfaces (RectTransform) are written only when a value moved by more
// than the transform's epsilon and without notification; WriteAnimatorRootTransform then
// announces the pending changes below the root. A float written into a rect transform (a layout
// or pose component) marks it (RectTransform::MarkAnimatedChange) before it is awoken, so its
// awakening announces the change and refreshes the layout below it. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

class InstanceMemoryAllocator;
class Transform;
struct AnimationSetBindings;
struct ValueArray;

struct BoundTransform
{
    uint32_t m_Type = 0;              // TransformBindingType
    Transform* m_Transform = nullptr; // null when the path is not in the hierarchy
};

struct AnimatorBoundTargets
{
    BlobArray<BoundTransform> m_Transforms; // kept bindings, in binding order
    BlobArray<BoundProperty> m_Floats;      // one per float value
    BlobArray<BoundProperty> m_PPtrs;       // one per object-reference value
    int32_t m_TransformChangeMask = 0;      // bits 1 and 2 with any bound transform, 8 with a bound scale
    bool m_Trimmed = false;                 // only the varying transform bindings remain
    bool m_HasRectTransform = false;        // a bound transform is a RectTransform
    int32_t m_RootPositionIndex = -1;       // among the bindings of its type
    int32_t m_RootRotationIndex = -1;
    int32_t m_RootScaleIndex = -1;
    ValueArray* m_DefaultValues = nullptr; // the hierarchy's values when bound
};

// Null (nothing kept) when the allocator fails.
AnimatorBoundTargets* BindAnimatorTargets(const AnimationSetBindings& bindings, Transform& root, bool trim,
                                          InstanceMemoryAllocator& allocator);
void DestroyAnimatorBoundTargets(AnimatorBoundTargets* targets, InstanceMemoryAllocator& allocator);

// The path hash of every transform below root (root first, depth first), each with its transform.
struct TransformPathEntry
{
    uint32_t m_PathHash;
    Transform* m_Transform;
};
void CollectTransformPathHashes(Transform& root, std::vector<TransformPathEntry>& entries);

void ApplyAnimatorFloatValues(const AnimatorBoundTargets& targets, const ValueArray& values);
void ApplyAnimatorPPtrValues(const AnimatorBoundTargets& targets, const ValueArray& values);
// Every kept transform but the root; rotations normalised.
void WriteAnimatorTransforms(const AnimatorBoundTargets& targets, const ValueArray& values, const Transform& root);
// The root's position and rotation (unless root motion moves it) and its scale.
void WriteAnimatorRootTransform(const AnimatorBoundTargets& targets, const ValueArray& values, Transform& root,
                                bool skipPositionAndRotation);
// Whether the root has a binding the root writer would write.
bool HasRootTransformBinding(const AnimatorBoundTargets& targets, bool ignorePositionAndRotation);
