#pragma once
// Transform hierarchy optimisation of an Animator's character. Optimising removes the bone
// transforms nobody else needs: the skinned meshes below the avatar root drop their bone lists
// and skin from the Animator's skeleton pose (AnimatorSkeletonPose.h), every transform that is
// no skeleton bone stays with its subtree below its former parent bone, every bone below the
// first level moves directly below the avatar root, and then the transforms that carry nothing
// but a Transform go, unless a descendant is kept or an exposed path names them (by the text
// after its last "/"). De-optimising builds the bones again from the avatar: each bone found by
// name below the avatar root (or made), put below its parent bone at the avatar's default pose,
// and the skinned meshes' bone lists and root bones found again from their meshes' path hashes.
//
// Each operation does nothing, silently, unless the game object has an Animator with a valid
// avatar (with a skeleton) in the other state. Main thread only, between frames.
#include <string>
#include <vector>

class Transform;
namespace Kavri
{
class GameObject;
}
namespace Rig
{
struct Skeleton;
}

void OptimizeTransformHierarchy(Kavri::GameObject& gameObject, const std::vector<std::string>& exposedPaths);
void DeoptimizeTransformHierarchy(Kavri::GameObject& gameObject);

// The parts, for the tests.
// The outermost transforms at or below t whose path below the avatar root is no skeleton node,
// descending only through skeleton nodes (the avatar root itself counts as the root node).
void CollectUnboundTransforms(const Rig::Skeleton& skeleton, Transform& avatarRoot, Transform& t,
                              std::vector<Transform*>& keep);
// Below each direct child of the avatar root, every transform not in keep moves directly below
// the avatar root (keeping its world pose); kept ones stay with their subtrees.
void FlattenTransformHierarchy(Transform& avatarRoot, const std::vector<Transform*>& keep);
// Destroys the game objects below (and never) the given one that hold only a Transform, unless
// an exposed name finds them below it or a descendant is kept.
void RemoveUnnecessaryTransforms(Kavri::GameObject& gameObject, const std::vector<std::string>& exposedNames);
