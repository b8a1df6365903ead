/*
 * Turns a live Transform hierarchy into an AvatarConstant and hands it to an Avatar, either
 * generic or humanoid. Both builds first flatten the hierarchy into a list of NamedTransform. An
 * entry's position in that list is its node index in the avatar skeleton, the poses and the bone
 * maps, so the list must not be reordered once a build has begun. A humanoid build also runs the
 * description checks, then cuts a smaller human skeleton out of the avatar skeleton and links the
 * two by node ID. Errors travel back as text, and an empty string means success.
 */
#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanAxesSetup.h"
#include "Runtime/Animator/Human/HumanColliderSetup.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace AvatarBuilder
{
namespace
{
constexpr uint32_t kBuildBlockSize = 30720;

// A transform without a GameObject gets an empty name instead of failing, so callers can compare
// or join the result without a check.
std::string NameOf(const Transform& transform)
{
    const Kavri::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : std::string();
}

// printf-style, with every argument a text.
std::string Format(const char* pattern, const std::string& a, const std::string& b = {}, const std::string& c = {})
{
    // The first snprintf only measures. A negative result, which signals a formatting error, is
    // clamped to 0 and gives an empty text. Patterns may use fewer than three %s, since surplus
    // arguments are ignored, but must not use more.
    const int length = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str());
    std::string text(size_t(std::max(length, 0)), '\0');
    // The size includes one more than the string's length because snprintf also writes a
    // terminator, which lands on the string's own.
    std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// The names below the top-most transform down to (and with) this one; "" for the top-most.
std::string PathBelowTop(const Transform& transform)
{
    // The loop stops at the transform that has no parent and leaves it out, which is why the
    // top-most one yields an empty path. For Top > Hips > Spine, asked for Spine, the chain is
    // Spine, Hips, and reading it backwards gives "Hips/Spine".
    std::vector<const Transform*> chain;
    for (const Transform* at = &transform; at->GetParent() != nullptr; at = at->GetParent())
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
            path += '/';
        path += NameOf(**it);
    }
    return path;
}

// Returns the first entry with that human name, or null. The pointer goes into the description's
// own vector, so it holds only as long as that vector is unchanged.
const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& humanName)
{
    for (const HumanBone& bone : description.m_HumanBones)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

// There is no range check here, so the caller must pass a valid bone number;
// FindHumanBoneTransform tests the range before it calls this.
const std::string& BoneName(int bone) { return HumanTrait::GetBoneNames()[size_t(bone)]; }

// Walks the live parent links rather than a NamedTransform list, so transforms that a filter left
// out still count as links of the chain. A null transform gives false.
bool IsAncestorOrSelf(const Transform& ancestor, const Transform* transform)
{
    for (; transform != nullptr; transform = transform->GetParent())
        if (transform == &ancestor)
            return true;
    return false;
}

// The nearest required bone above a bone, following the human bone parents; -1 for none.
int NearestRequiredParent(int bone)
{
    // The search begins at the bone's parent, so a required bone is not returned as its own
    // ancestor, and optional bones on the way up are stepped over.
    for (int parent = HumanTrait::GetParentBone(bone); parent != -1; parent = HumanTrait::GetParentBone(parent))
        if (HumanTrait::RequiredBone(parent))
            return parent;
    return -1;
}

// The nodes of the skeleton, one per entry, with the path table filled; the first entry whose
// transform is an entry's parent is its parent node.
Rig::Skeleton* SkeletonFromEntries(const std::vector<NamedTransform>& list, Avatar::PathTable& paths,
                                   AnimationMemoryList& memory)
{
    const uint32_t count = uint32_t(list.size());
    Rig::Skeleton* skeleton = AnimationMemoryListNew<Rig::Skeleton>(memory);
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
    uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Only the direct parent is looked up. If the filter dropped it, the entry becomes a root
        // with parent -1 and is not attached to a grandparent: with A and A/B/C listed but B left
        // out, C gets -1. BuildHumanSkeleton relies on this to notice such gaps. As the list is
        // depth first, a parent's index is lower than its children's.
        const Transform* parent = list[i].m_Transform->GetParent();
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const NamedTransform& entry) { return entry.m_Transform == parent; });
        nodes[i].m_ParentId = parent != nullptr && found != list.end() ? int32_t(found - list.begin()) : -1;
        // The ID depends on the path alone, so siblings with the same name share one ID, and a
        // lookup by ID cannot tell them apart.
        ids[i] = ComputeCRC32(list[i].m_Path.c_str());
        paths.emplace(ids[i], list[i].m_Path);
    }
    skeleton->m_Count = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    return skeleton;
}

// The pose and its array belong to the memory list and are not freed separately. A count of 0
// leaves the array pointer null. Entries that nobody writes afterwards keep the default xform,
// which the builders use as the identity.
Rig::SkeletonPose* NewPose(uint32_t count, AnimationMemoryList& memory)
{
    Rig::SkeletonPose* pose = AnimationMemoryListNew<Rig::SkeletonPose>(memory);
    pose->m_X.count = count;
    pose->m_X.data.Set(count != 0 ? AnimationMemoryListNew<xform>(memory, count) : nullptr);
    return pose;
}

// The transforms' current local values.
Rig::SkeletonPose* CurrentPose(const std::vector<NamedTransform>& list, AnimationMemoryList& memory)
{
    // Entry i belongs to skeleton node i, because both come from the same list. The values are
    // read at the moment of the call, so later movement of the transforms is not reflected.
    Rig::SkeletonPose* pose = NewPose(uint32_t(list.size()), memory);
    for (uint32_t i = 0; i < pose->m_X.count; ++i)
    {
        const Transform& transform = *list[i].m_Transform;
        const Vector3f& t = transform.GetLocalPosition();
        const Quaternionf& q = transform.GetLocalRotation();
        const Vector3f& s = transform.GetLocalScale();
        pose->m_X[i] = xform{float4{t.x, t.y, t.z, 0.0f}, float4{q.x, q.y, q.z, q.w}, float4{s.x, s.y, s.z, 1.0f}};
    }
    return pose;
}

// The CRC-32 of each node's own name (the path's last part).
void FillNameIDs(AvatarConstant& constant, const std::vector<NamedTransform>& list, AnimationMemoryList& memory)
{
    std::vector<uint32_t> ids;
    for (const NamedTransform& entry : list)
    {
        const size_t slash = entry.m_Path.rfind('/');
        // For "Hips/Spine" the slash is at 4, so hashing starts at offset 5, "Spine". Without a
        // slash the whole path is hashed. The top-most transform therefore contributes its empty
        // path, not its GameObject's name.
        ids.push_back(ComputeCRC32(entry.m_Path.c_str() + (slash == std::string::npos ? 0 : slash + 1)));
    }
    FillBlobArray(constant.m_SkeletonNameIDArray, ids, memory);
}

// The chain from the avatar's root node down to the root-motion node, with each chain node's
// avatar node (the first of its ID).
void AddRootMotionSkeleton(AvatarConstant& constant, int32_t rootMotionNode, AnimationMemoryList& memory)
{
    // Reads the avatar skeleton out of the constant, so m_AvatarSkeleton must be set before this
    // is called.
    const Rig::Skeleton& avatar = *constant.m_AvatarSkeleton;
    std::vector<int32_t> chain;
    for (int32_t node = rootMotionNode; node != -1; node = avatar.m_Node[uint32_t(node)].m_ParentId)
        chain.push_back(node);
    // The walk collects the chain from the bottom up, and reversing it puts the root first, so
    // that each node's parent is simply the one before it. For node 5 with parent 2 and
    // grandparent 0, the chain 5, 2, 0 becomes 0, 2, 5 with parents -1, 0, 1.
    std::reverse(chain.begin(), chain.end());
    const uint32_t count = uint32_t(chain.size());
    Rig::Skeleton* skeleton = AnimationMemoryListNew<Rig::Skeleton>(memory);
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
    uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
    std::vector<int32_t> map;
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i].m_ParentId = int32_t(i) - 1;
        ids[i] = avatar.m_ID[uint32_t(chain[i])];
        map.push_back(SkeletonFindNode(avatar, ids[i]));
    }
    skeleton->m_Count = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    constant.m_RootMotionSkeleton.Set(skeleton);
    FillBlobArray(constant.m_RootMotionSkeletonIndexArray, map, memory);
}
} // namespace

void CollectNamedTransforms(Transform& root, std::vector<NamedTransform>& list, const std::vector<std::string>& filter)
{
    // Depth first on a stack of its own, so a hierarchy of any depth cannot exhaust the thread's.
    std::vector<std::pair<Transform*, std::string>> pending{{&root, PathBelowTop(root)}};
    while (!pending.empty())
    {
        // The pair is moved into locals before pop_back destroys the stack's element; the pushes
        // below may also reallocate the stack, so no reference into it may be kept.
        auto [transform, path] = std::move(pending.back());
        pending.pop_back();
        const std::string name = NameOf(*transform);
        // An empty filter accepts every transform. A rejected transform is only left off the list;
        // its children are still pushed, with its name in their paths.
        if (filter.empty() || std::find(filter.begin(), filter.end(), name) != filter.end())
            list.push_back(NamedTransform{name, path, transform});
        // Children are pushed last to first because the stack pops the newest entry. With children
        // A and B, B goes in first, so A and everything below it come out before B.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChildPtr(i))
                pending.emplace_back(child, path.empty() ? NameOf(*child) : path + "/" + NameOf(*child));
    }
}

// When several transforms share a name, the one met first in the list wins, which for collected
// lists is the first in depth-first order.
int FindTransformIndexByName(const std::vector<NamedTransform>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_Name == name)
            return int(i);
    return -1;
}

// Resolves in two steps by name: bone number to the description's entry, then that entry's
// transform name to a list entry. The answer depends on the list given, so the same bone can be
// found in the full hierarchy and missing from the filtered one.
Transform* FindHumanBoneTransform(int bone, const HumanDescription& description,
                                  const std::vector<NamedTransform>& list)
{
    if (bone < 0 || bone >= HumanTrait::kBoneCount)
        return nullptr;
    const HumanBone* human = FindHumanBone(description, BoneName(bone));
    const int index = human != nullptr ? FindTransformIndexByName(list, human->m_BoneName) : -1;
    return index >= 0 ? list[size_t(index)].m_Transform : nullptr;
}

bool ValidateHumanDescription(const HumanDescription& description, std::string& problem)
{
    // Only body bones are tested for being required; finger bones are not looked at here.
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
        if (HumanTrait::RequiredBone(bone) && FindHumanBone(description, BoneName(bone)) == nullptr)
        {
            problem = Format("Required human bone '%s' not found", BoneName(bone));
            return false;
        }
    const std::vector<HumanBone>& bones = description.m_HumanBones;
    // Each pair is compared once, and an earlier entry without a transform name skips its
    // comparisons, so unassigned entries do not count as duplicates of what follows them.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size() && !bones[i].m_BoneName.empty(); ++j)
            if (bones[j].m_HumanName == bones[i].m_HumanName)
            {
                problem = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", bones[i].m_HumanName,
                                 bones[j].m_BoneName, bones[i].m_BoneName);
                return false;
            }
    // Two bones on one transform would compete for a single node in the bone maps, where
    // MapHumanBonesToNodes keeps one bone per node. Entries with an empty transform name are again
    // skipped.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size() && !bones[i].m_BoneName.empty(); ++j)
            if (bones[j].m_BoneName == bones[i].m_BoneName)
            {
                problem = Format("Found duplicate transform '%s' for human bone '%s' and '%s'", bones[i].m_BoneName,
                                 bones[j].m_HumanName, bones[i].m_HumanName);
                return false;
            }
    return true;
}

bool ValidateHumanHierarchy(const HumanDescription& description, const std::vector<NamedTransform>& list,
                            std::string& problem)
{
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
    {
        if (!HumanTrait::RequiredBone(bone))
            continue;
        // Repeats the presence check of ValidateHumanDescription, so this method can be called on
        // its own without dereferencing a null entry.
        const HumanBone* human = FindHumanBone(description, BoneName(bone));
        if (human == nullptr)
        {
            problem = Format("Required human bone '%s' not found", BoneName(bone));
            return false;
        }
        if (FindTransformIndexByName(list, human->m_BoneName) < 0)
        {
            problem = Format("Transform '%s' for human bone '%s' not found", human->m_BoneName, BoneName(bone));
            return false;
        }
    }
    if (const Transform* hips = FindHumanBoneTransform(HumanTrait::kHips, description, list))
    {
        const Transform* parent = hips->GetParent();
        if (parent == nullptr)
        {
            problem = Format("Hips bone '%s' must have a parent", NameOf(*hips));
            return false;
        }
        // The parent is matched by name, so any entry with that name satisfies this check.
        // BuildHumanSkeleton later tests the actual parent link between the nodes.
        if (FindTransformIndexByName(list, NameOf(*parent)) < 0)
        {
            problem =
                Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", NameOf(*parent));
            return false;
        }
    }
    // Covers the fingers as well as the body. A bone with no transform, or with no required bone
    // above it, is passed over. Comparing with the nearest required bone lets optional bones
    // between the two be absent.
    for (int bone = 0; bone < HumanTrait::kBoneCount; ++bone)
    {
        const Transform* transform = FindHumanBoneTransform(bone, description, list);
        const int required = transform != nullptr ? NearestRequiredParent(bone) : -1;
        const Transform* ancestor = required != -1 ? FindHumanBoneTransform(required, description, list) : nullptr;
        if (ancestor != nullptr && !IsAncestorOrSelf(*ancestor, transform))
        {
            problem = Format("Transform '%s' is not an ancestor of '%s'", NameOf(*ancestor), NameOf(*transform));
            return false;
        }
    }
    return true;
}

namespace
{
// The checks of a humanoid build; the skeleton's transforms in list. "" or the problem.
std::string PrepareHumanTransforms(Kavri::GameObject& root, const HumanDescription& description,
                                   std::vector<NamedTransform>& list)
{
    std::string problem;
    Transform* top = static_cast<Transform*>(root.QueryComponentTransform());
    if (!ValidateHumanDescription(description, problem))
        return problem;
    // This unfiltered list serves only to tell whether the hips exist below the root at all,
    // before the description's skeleton names narrow the set.
    std::vector<NamedTransform> all;
    if (top != nullptr)
        CollectNamedTransforms(*top, all, {});
    if (FindHumanBoneTransform(HumanTrait::kHips, description, all) == nullptr)
    {
        const HumanBone* hips = FindHumanBone(description, BoneName(HumanTrait::kHips));
        return Format("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->m_BoneName : "",
                      BoneName(HumanTrait::kHips));
    }
    // Only transforms named in m_SkeletonBones become nodes. If the description lists none, the
    // filter is empty and CollectNamedTransforms takes the whole hierarchy.
    std::vector<std::string> filter;
    for (const SkeletonBone& bone : description.m_SkeletonBones)
        filter.push_back(bone.m_Name);
    // The top pointer cannot be null here: with no transform the full list stays empty, the hips
    // lookup fails and the method has already returned.
    CollectNamedTransforms(*top, list, filter);
    // The result needs no test, because problem stays empty when the checks pass and is filled
    // when one fails.
    ValidateHumanHierarchy(description, list, problem);
    return problem;
}

constexpr float kDegreesToRadians = 0.017453292f;

xform ToXform(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    return xform{float4{t.x, t.y, t.z, 0.0f}, float4{q.x, q.y, q.z, q.w}, float4{s.x, s.y, s.z, 1.0f}};
}

// The description's reference poses: bone 0 onto node 0 only when it names it, each further bone
// onto the first node from 1 on with its name.
void ApplySkeletonBonePoses(Rig::SkeletonPose& pose, const std::vector<NamedTransform>& list,
                            const std::vector<SkeletonBone>& bones)
{
    // If bone 0 does not name node 0 it is dropped, not searched for further on. With nodes Root,
    // Hips and bones Model, Hips, the Model pose is ignored and Hips goes to node 1. Nodes that no
    // bone names keep the pose they came with.
    for (size_t b = 0; b < bones.size(); ++b)
    {
        const SkeletonBone& bone = bones[b];
        for (size_t n = b == 0 ? 0 : 1; n < list.size(); ++n)
            if (list[n].m_Name == bone.m_Name)
            {
                pose.m_X[uint32_t(n)] = ToXform(bone.m_Position, bone.m_Rotation, bone.m_Scale);
                break;
            }
            else if (b == 0)
            {
                break;
            }
    }
}

// map[n] = the bone of the part that node n plays; the number of nodes mapped.
int MapHumanBonesToNodes(const HumanDescription& description, const std::vector<NamedTransform>& list,
                         std::vector<int32_t>& map, int firstBone, int boneCount)
{
    // The map must have one slot per list entry, preset to -1. Values are relative to firstBone:
    // the third finger of a hand is stored as 2, whatever number its range starts at. Every node
    // with the bone's name is mapped, so the result counts nodes and can exceed the number of
    // bones.
    int mapped = 0;
    for (int i = 0; i < boneCount; ++i)
    {
        const HumanBone* human = FindHumanBone(description, BoneName(firstBone + i));
        if (human == nullptr)
            continue;
        for (size_t n = 0; n < list.size(); ++n)
            if (list[n].m_Name == human->m_BoneName)
            {
                map[n] = i;
                ++mapped;
            }
    }
    return mapped;
}

// The human skeleton: a node for the hips' parent, then every mapped node and its ancestors up
// to the hips, in avatar order, with axes for the mapped ones; null with the problem when a mapped
// node does not hang below the hips or the hips have no parent among the nodes.
Rig::Skeleton* BuildHumanSkeleton(const Rig::Skeleton& avatar, const std::vector<int32_t>* maps[3],
                                  AnimationMemoryList& memory, std::string& problem,
                                  const std::vector<NamedTransform>& list)
{
    int32_t hips = -1;
    // Body map values equal human bone numbers because that map is built with firstBone 0, so they
    // can be compared with kHips directly.
    for (uint32_t n = 0; n < avatar.m_Count; ++n)
        if ((*maps[0])[n] == HumanTrait::kHips)
            hips = int32_t(n);
    const int32_t hipsParent = hips >= 0 ? avatar.m_Node[uint32_t(hips)].m_ParentId : -1;
    if (hipsParent < 0)
    {
        problem = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton",
                         hips >= 0 && list[size_t(hips)].m_Transform->GetParent() != nullptr
                             ? NameOf(*list[size_t(hips)].m_Transform->GetParent())
                             : std::string());
        return nullptr;
    }
    std::vector<bool> selected(avatar.m_Count, false);
    // Sizes the axes array. It matches the indices handed out by nextAxes below as long as a node
    // appears in no more than one of the three maps.
    uint32_t axesCount = 0;
    for (uint32_t n = 0; n < avatar.m_Count; ++n)
    {
        bool mapped = false;
        for (int m = 0; m < 3; ++m)
            if ((*maps[m])[n] != -1)
            {
                mapped = true;
                ++axesCount;
            }
        if (!mapped)
            continue;
        int32_t node = int32_t(n);
        // Marks the node and its ancestors until the hips. Unmapped nodes in between are included
        // too, so that the human skeleton has no gaps. Reaching -1 means that the chain ended
        // without meeting the hips, for example because a transform between them was filtered out.
        while (node != -1 && node != hips)
        {
            selected[uint32_t(node)] = true;
            node = avatar.m_Node[uint32_t(node)].m_ParentId;
        }
        if (node == -1)
        {
            problem = Format("Transform '%s' is not below the hips in the HumanDescription Skeleton", list[n].m_Name);
            return nullptr;
        }
        selected[uint32_t(hips)] = true;
    }
    std::vector<uint32_t> order;
    // Keeping avatar order puts parents before children, which the parent search below depends on.
    for (uint32_t n = 0; n < avatar.m_Count; ++n)
        if (selected[n])
            order.push_back(n);
    // The extra node is the hips' parent at index 0. For avatar nodes Root 0, Hips 1 and Spine 2
    // (both bones mapped), order is 1, 2 and count is 3; Hips gets parent 0 and Spine gets parent
    // 1.
    const uint32_t count = uint32_t(order.size()) + 1;
    Rig::Skeleton* skeleton = AnimationMemoryListNew<Rig::Skeleton>(memory);
    Rig::Node* nodes = AnimationMemoryListNew<Rig::Node>(memory, count);
    uint32_t* ids = AnimationMemoryListNew<uint32_t>(memory, count);
    ids[0] = avatar.m_ID[uint32_t(hipsParent)];
    int32_t nextAxes = 0;
    for (uint32_t k = 0; k < order.size(); ++k)
    {
        const uint32_t n = order[k];
        ids[k + 1] = avatar.m_ID[n];
        const int32_t avatarParent = avatar.m_Node[n].m_ParentId;
        const uint32_t parentID = avatarParent >= 0 ? avatar.m_ID[uint32_t(avatarParent)] : 0;
        // Looks for the parent by ID among the nodes placed so far, slots 0 to k. Slot 0 lets the
        // hips find their parent, although that node is not part of order.
        for (uint32_t placed = 0; placed <= k; ++placed)
            if (ids[placed] == parentID)
            {
                nodes[k + 1].m_ParentId = int32_t(placed);
                break;
            }
        const bool mapped = (*maps[0])[n] != -1 || (*maps[1])[n] != -1 || (*maps[2])[n] != -1;
        // Axes indices are given out in node order; nodes that serve only as links get -1 and have
        // no axes.
        nodes[k + 1].m_AxesId = mapped ? nextAxes++ : -1;
    }
    skeleton->m_Count = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesArray.count = axesCount;
    skeleton->m_AxesArray.data.Set(axesCount != 0 ? AnimationMemoryListNew<Rig::Axes>(memory, axesCount) : nullptr);
    return skeleton;
}

// The description's modified limits onto the axes of the bones' nodes.
void ApplyHumanBoneLimits(Rig::Human& human, const HumanDescription& description)
{
    // A bone is left alone when the description has no entry for it, when its limit is not marked
    // as modified, or when its node yields no axes.
    auto apply = [&](int bone, int32_t node) {
        const HumanBone* described = FindHumanBone(description, BoneName(bone));
        Rig::Axes* axes = described != nullptr && described->m_Limit.m_Modified
                              ? SkeletonNodeAxes(human.m_Skeleton.Get(), node)
                              : nullptr;
        if (axes == nullptr)
            return;
        const Vector3f& min = described->m_Limit.m_Min;
        const Vector3f& max = described->m_Limit.m_Max;
        // The description's limits are in degrees and the axes hold radians, so 90 becomes about
        // 1.5708. The conversion covers all three components.
        axes->m_Limit.m_Min = float4{min.x, min.y, min.z, 0.0f} * kDegreesToRadians;
        axes->m_Limit.m_Max = float4{max.x, max.y, max.z, 0.0f} * kDegreesToRadians;
    };
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
        apply(bone, human.m_HumanBoneIndex[bone]);
    // A hand is null when none of its fingers was mapped. Hand arrays are indexed from 0, so the
    // start of the hand's range is added to get the bone number for the name lookup.
    if (const Rig::Hand* left = human.m_LeftHand.Get())
        for (int f = 0; f < HumanTrait::kFingerBoneCount; ++f)
            apply(HumanTrait::kLeftFingerBoneStart + f, left->m_HandBoneIndex[f]);
    if (const Rig::Hand* right = human.m_RightHand.Get())
        for (int f = 0; f < HumanTrait::kFingerBoneCount; ++f)
            apply(HumanTrait::kRightFingerBoneStart + f, right->m_HandBoneIndex[f]);
}
} // namespace

// Runs the same preparation as BuildHumanAvatar and discards the list. The test that mapped nodes
// hang below the hips is made in BuildHumanSkeleton, so that error appears only during a build.
std::string CheckHumanAvatar(Kavri::GameObject& root, const HumanDescription& description)
{
    std::vector<NamedTransform> list;
    const std::string problem = PrepareHumanTransforms(root, description, list);
    return problem.empty() ? problem : Format("AvatarBuilder '%s': %s", root.GetName(), problem);
}

std::string BuildGenericAvatar(Avatar& avatar, Kavri::GameObject& root, const std::string& rootMotionBoneName)
{
    std::vector<NamedTransform> list;
    if (Transform* top = static_cast<Transform*>(root.QueryComponentTransform()))
        CollectNamedTransforms(*top, list, {});
    // The bone is matched by name, not by path, and the first match is taken. An empty name means
    // no root motion, while a name that is not found ends the build before the avatar is touched.
    const int32_t rootMotionNode = rootMotionBoneName.empty() ? -1 : FindTransformIndexByName(list, rootMotionBoneName);
    if (!rootMotionBoneName.empty() && rootMotionNode < 0)
        return Format("AvatarBuilder '%s': %s", root.GetName(),
                      Format("Cannot find root motion transform '%s'", rootMotionBoneName));

    // The constant, skeletons and poses are allocated from this local list and live only as long
    // as it does, so no pointer to them should be kept beyond the function.
    AnimationMemoryList memory(kBuildBlockSize);
    Avatar::PathTable paths;
    AvatarConstant& constant = *AnimationMemoryListNew<AvatarConstant>(memory);
    Rig::Skeleton* skeleton = SkeletonFromEntries(list, paths, memory);
    // Without skeleton bones to apply, the configured pose is the identity in every node.
    Rig::SkeletonPose* configured = NewPose(skeleton->m_Count, memory);
    // The global pose is working data: it is not stored in the constant, and only the root-motion
    // node's entry is copied out below.
    Rig::SkeletonPose* global = NewPose(skeleton->m_Count, memory);
    SkeletonPoseComputeGlobal(*skeleton, *configured, *global);
    constant.m_AvatarSkeleton.Set(skeleton);
    constant.m_AvatarSkeletonPose.Set(configured);
    constant.m_DefaultPose.Set(CurrentPose(list, memory));
    FillNameIDs(constant, list, memory);
    // Index 0 is a valid choice: naming the root itself gives a chain of a single node.
    if (rootMotionNode >= 0)
    {
        constant.m_RootMotionBoneIndex = rootMotionNode;
        constant.m_RootMotionBoneX = global->m_X[uint32_t(rootMotionNode)];
        AddRootMotionSkeleton(constant, rootMotionNode, memory);
    }
    avatar.SetAsset(constant, paths);
    return std::string();
}

std::string BuildHumanAvatar(Avatar& avatar, Kavri::GameObject& root, const HumanDescription& description)
{
    std::vector<NamedTransform> list;
    std::string problem = PrepareHumanTransforms(root, description, list);
    if (!problem.empty())
        return Format("AvatarBuilder '%s': %s", root.GetName(), problem);

    AnimationMemoryList memory(kBuildBlockSize);
    Avatar::PathTable paths;
    AvatarConstant& constant = *AnimationMemoryListNew<AvatarConstant>(memory);
    Rig::Skeleton* skeleton = SkeletonFromEntries(list, paths, memory);
    Rig::SkeletonPose* configured = NewPose(skeleton->m_Count, memory);
    ApplySkeletonBonePoses(*configured, list, description.m_SkeletonBones);
    Rig::SkeletonPose* global = NewPose(skeleton->m_Count, memory);
    SkeletonPoseComputeGlobal(*skeleton, *configured, *global);

    // One slot per avatar node, with -1 for a node that plays no bone in that part.
    std::vector<int32_t> body(list.size(), -1), left(list.size(), -1), right(list.size(), -1);
    MapHumanBonesToNodes(description, list, body, 0, HumanTrait::kBodyBoneCount);
    const bool hasLeft = MapHumanBonesToNodes(description, list, left, HumanTrait::kLeftFingerBoneStart,
                                              HumanTrait::kFingerBoneCount) > 0;
    const bool hasRight = MapHumanBonesToNodes(description, list, right, HumanTrait::kRightFingerBoneStart,
                                               HumanTrait::kFingerBoneCount) > 0;
    const std::vector<int32_t>* maps[3] = {&body, &left, &right};
    // This can still refuse the description after the earlier checks have passed. It runs before
    // SetAsset, so returning here leaves the avatar unchanged.
    Rig::Skeleton* humanSkeleton = BuildHumanSkeleton(*skeleton, maps, memory, problem, list);
    if (humanSkeleton == nullptr)
        return Format("AvatarBuilder '%s': %s", root.GetName(), problem);

    Rig::Human& human = *AnimationMemoryListNew<Rig::Human>(memory);
    human.m_Skeleton.Set(humanSkeleton);
    human.m_SkeletonPose.Set(NewPose(humanSkeleton->m_Count, memory));
    // One collider is allocated for each set of axes, so the two arrays have equal length.
    const uint32_t colliders = humanSkeleton->m_AxesArray.count;
    human.m_ColliderArray.count = colliders;
    human.m_ColliderArray.data.Set(colliders != 0 ? AnimationMemoryListNew<Rig::Collider>(memory, colliders) : nullptr);
    human.m_HasLeftHand = hasLeft;
    human.m_HasRightHand = hasRight;
    if (hasLeft)
        human.m_LeftHand.Set(AnimationMemoryListNew<Rig::Hand>(memory));
    if (hasRight)
        human.m_RightHand.Set(AnimationMemoryListNew<Rig::Hand>(memory));
    for (uint32_t n = 0; n < skeleton->m_Count; ++n)
    {
        // Translates avatar node indices into human ones by ID, since the human skeleton omits
        // nodes. If an unselected node sits at avatar index 2 and Spine at 3, after Root and Hips,
        // Spine becomes human node 2. For nodes outside the human skeleton the result is not used,
        // as their map slots are -1.
        const int32_t node = SkeletonFindNode(*humanSkeleton, skeleton->m_ID[n]);
        if (body[n] != -1)
            human.m_HumanBoneIndex[body[n]] = node;
        if (left[n] != -1 && hasLeft)
            human.m_LeftHand->m_HandBoneIndex[left[n]] = node;
        if (right[n] != -1 && hasRight)
            human.m_RightHand->m_HandBoneIndex[right[n]] = node;
    }
    human.m_ArmTwist = description.m_ArmTwist;
    human.m_ForeArmTwist = description.m_ForeArmTwist;
    human.m_UpperLegTwist = description.m_UpperLegTwist;
    human.m_LegTwist = description.m_LegTwist;
    human.m_ArmStretch = description.m_ArmStretch;
    human.m_LegStretch = description.m_LegStretch;
    human.m_FeetSpacing = description.m_FeetSpacing;

    Rig::SkeletonPose* working = NewPose(humanSkeleton->m_Count, memory);
    // Gathers the reference posture for the human nodes by matching IDs. The source is the global
    // pose, so the setup calls below work on accumulated transforms, not local ones.
    SkeletonPoseCopyByID(*skeleton, *global, *humanSkeleton, *working);
    // Node 0 is the hips' parent. Its copied placement is replaced by the default xform, while the
    // other entries stay as copied.
    working->m_X[0] = xform();
    HumanFoldMissingMass(human);
    HumanSetupAxes(human, *working);
    HumanSetupColliders(human, *working);
    if (hasLeft)
        HandSetupAxes(human.m_LeftHand->m_HandBoneIndex, *working, *humanSkeleton, true);
    if (hasRight)
        HandSetupAxes(human.m_RightHand->m_HandBoneIndex, *working, *humanSkeleton, false);
    // Applied after the axes setup, so that the description's modified limits are what the axes
    // hold when the constant is handed over.
    ApplyHumanBoneLimits(human, description);

    constant.m_AvatarSkeleton.Set(skeleton);
    constant.m_AvatarSkeletonPose.Set(configured);
    constant.m_DefaultPose.Set(CurrentPose(list, memory));
    FillNameIDs(constant, list, memory);
    constant.m_Human.Set(&human);
    // toAvatar has one entry per human node and toHuman one per avatar node. The second is derived
    // from the first, so the two calls below must keep their order.
    std::vector<int32_t> toAvatar(humanSkeleton->m_Count), toHuman(skeleton->m_Count);
    SkeletonBuildIndexArray(toAvatar.data(), *humanSkeleton, *skeleton);
    SkeletonBuildReverseIndexArray(toHuman.data(), skeleton->m_Count, toAvatar.data(), humanSkeleton->m_Count);
    FillBlobArray(constant.m_HumanSkeletonIndexArray, toAvatar, memory);
    FillBlobArray(constant.m_HumanSkeletonReverseIndexArray, toHuman, memory);
    avatar.SetAsset(constant, paths);
    return avatar.IsValid() ? std::string()
                            : Format("AvatarBuilder '%s': %s", root.GetName(), "the built rig is damaged");
}
} // namespace AvatarBuilder
