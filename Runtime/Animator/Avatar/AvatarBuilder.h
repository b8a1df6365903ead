#pragma once
// Building avatars at run time from a live hierarchy (no authored asset). The hierarchy below a
// root GameObject becomes the avatar skeleton: one node per transform, depth first with every
// transform before its descendants and siblings in order, each named by the CRC-32 of its path
// (the "/"-joined names below the top-most transform; the top-most itself is "").
//
// A humanoid description is checked against the hierarchy before anything is built; the first
// problem found is the build's one error, "AvatarBuilder '<root>': <problem>", and the avatar is
// left untouched. The checks, in order: every required human bone named; no human bone named
// twice (for a named transform); no transform named for two bones; the hips' transform below the
// root, with a parent, and that parent among the skeleton's transforms; every required bone's
// transform among them; and each bone's transform below that of its nearest required parent bone.
// A generic build checks that its root-motion transform, when named, is below the root.
//
// Generic avatars get the skeleton, its configured, global and current poses, the name IDs and
// the root-motion bone with its chain from the root; humanoid avatars the same (the configured
// pose from the description's skeleton bones) and the human constant set up from that reference
// posture. A mapped node that does not hang below the hips is refused with its own text (the
// checks above cannot see a transform left out between a bone and the hips). Main thread only.
#include <string>
#include <vector>

class Avatar;
class Transform;
struct HumanDescription;
namespace Kavri
{
class GameObject;
}

// One transform of the hierarchy, as the skeleton will name it.
struct NamedTransform
{
    std::string m_Name; // its GameObject's name
    std::string m_Path; // below the top-most transform
    Transform* m_Transform;
};

namespace AvatarBuilder
{
// The transforms below root (root first), depth first; with a filter only those whose name it
// lists, though the walk goes through the others.
void CollectNamedTransforms(Transform& root, std::vector<NamedTransform>& list, const std::vector<std::string>& filter);
// The index of the first entry with the name, or -1.
int FindTransformIndexByName(const std::vector<NamedTransform>& list, const std::string& name);
// The transform playing human bone 0 to 53: the description's bone of that name, then the first
// entry named as its transform; null when either is missing.
Transform* FindHumanBoneTransform(int bone, const HumanDescription& description,
                                  const std::vector<NamedTransform>& list);

// The description's own checks; false with the problem on the first failure.
bool ValidateHumanDescription(const HumanDescription& description, std::string& problem);
// The checks of the description against the skeleton's transforms.
bool ValidateHumanHierarchy(const HumanDescription& description, const std::vector<NamedTransform>& list,
                            std::string& problem);
// Every check of a humanoid build; "" when they pass, else the build's error text.
std::string CheckHumanAvatar(Kavri::GameObject& root, const HumanDescription& description);
// Builds a humanoid avatar of the skeleton's transforms below root into avatar (Avatar::SetAsset,
// which tells its users): the avatar skeleton and poses as for a generic avatar (the configured
// pose from the description's skeleton bones), the human skeleton (the mapped nodes and their
// ancestors up to the hips, under a node for the hips' parent) with its reference pose, axes,
// colliders, hands, masses and the description's limits and parameters, and the node maps. ""
// on success, else the error text, and the avatar is left as it was.
std::string BuildHumanAvatar(Avatar& avatar, Kavri::GameObject& root, const HumanDescription& description);

// Builds a generic avatar of the hierarchy below root into avatar (Avatar::SetAsset, which tells
// its users) with the named root-motion transform (empty: none). "" on success, else the error
// text, and the avatar is left as it was.
std::string BuildGenericAvatar(Avatar& avatar, Kavri::GameObject& root, const std::string& rootMotionBoneName);
} // namespace AvatarBuilder
