#include "Runtime/Animator/Avatar/AvatarBuilder.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Avatar/HumanDescription.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Human/HumanTrait.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace AvatarBuilder
{
namespace
{
constexpr uint32_t kBuildBlockSize = 30720;

std::string NameOf(const Transform& transform)
{
    const Kavri::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : std::string();
}

// printf-style, with every argument a text.
std::string Format(const char* pattern, const std::string& a, const std::string& b = {}, const std::string& c = {})
{
    const int length = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str());
    std::string text(size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str(), c.c_str());
    return text;
}

// The names below the top-most transform down to (and with) this one; "" for the top-most.
std::string PathBelowTop(const Transform& transform)
{
    std::vector<const Transform*> chain;
    for (const Transform* at = &transform; at->GetParent() != nullptr; at = at->GetParent())
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + NameOf(**it);
    return path;
}

const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& humanName)
{
    for (const HumanBone& bone : description.m_HumanBones)
        if (bone.m_HumanName == humanName)
            return &bone;
    return nullptr;
}

const std::string& BoneName(int bone) { return HumanTrait::GetBoneNames()[size_t(bone)]; }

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
        const Transform* parent = list[i].m_Transform->GetParent();
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const NamedTransform& entry) { return entry.m_Transform == parent; });
        nodes[i].m_ParentId = parent != nullptr && found != list.end() ? int32_t(found - list.begin()) : -1;
        ids[i] = ComputeCRC32(list[i].m_Path.c_str());
        paths.emplace(ids[i], list[i].m_Path);
    }
    skeleton->m_Count = count;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    return skeleton;
}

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
        ids.push_back(ComputeCRC32(entry.m_Path.c_str() + (slash == std::string::npos ? 0 : slash + 1)));
    }
    FillBlobArray(constant.m_SkeletonNameIDArray, ids, memory);
}

// The chain from the avatar's root node down to the root-motion node, with each chain node's
// avatar node (the first of its ID).
void AddRootMotionSkeleton(AvatarConstant& constant, int32_t rootMotionNode, AnimationMemoryList& memory)
{
    const Rig::Skeleton& avatar = *constant.m_AvatarSkeleton;
    std::vector<int32_t> chain;
    for (int32_t node = rootMotionNode; node != -1; node = avatar.m_Node[uint32_t(node)].m_ParentId)
        chain.push_back(node);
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
        auto [transform, path] = std::move(pending.back());
        pending.pop_back();
        const std::string name = NameOf(*transform);
        if (filter.empty() || std::find(filter.begin(), filter.end(), name) != filter.end())
            list.push_back(NamedTransform{name, path, transform});
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChildPtr(i))
                pending.emplace_back(child, path.empty() ? NameOf(*child) : path + "/" + NameOf(*child));
    }
}

int FindTransformIndexByName(const std::vector<NamedTransform>& list, const std::string& name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].m_Name == name)
            return int(i);
    return -1;
}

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
    for (int bone = 0; bone < HumanTrait::kBodyBoneCount; ++bone)
        if (HumanTrait::RequiredBone(bone) && FindHumanBone(description, BoneName(bone)) == nullptr)
        {
            problem = Format("Required human bone '%s' not found", BoneName(bone));
            return false;
        }
    const std::vector<HumanBone>& bones = description.m_HumanBones;
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size() && !bones[i].m_BoneName.empty(); ++j)
            if (bones[j].m_HumanName == bones[i].m_HumanName)
            {
                problem = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", bones[i].m_HumanName,
                                 bones[j].m_BoneName, bones[i].m_BoneName);
                return false;
            }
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
        if (FindTransformIndexByName(list, NameOf(*parent)) < 0)
        {
            problem =
                Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", NameOf(*parent));
            return false;
        }
    }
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

std::string CheckHumanAvatar(Kavri::GameObject& root, const HumanDescription& description)
{
    std::string problem;
    Transform* top = static_cast<Transform*>(root.QueryComponentTransform());
    if (!ValidateHumanDescription(description, problem))
        return Format("AvatarBuilder '%s': %s", root.GetName(), problem);
    std::vector<NamedTransform> all;
    if (top != nullptr)
        CollectNamedTransforms(*top, all, {});
    if (FindHumanBoneTransform(HumanTrait::kHips, description, all) == nullptr)
    {
        const HumanBone* hips = FindHumanBone(description, BoneName(HumanTrait::kHips));
        problem = Format("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->m_BoneName : "",
                         BoneName(HumanTrait::kHips));
        return Format("AvatarBuilder '%s': %s", root.GetName(), problem);
    }
    std::vector<std::string> filter;
    for (const SkeletonBone& bone : description.m_SkeletonBones)
        filter.push_back(bone.m_Name);
    std::vector<NamedTransform> skeleton;
    CollectNamedTransforms(*top, skeleton, filter);
    if (!ValidateHumanHierarchy(description, skeleton, problem))
        return Format("AvatarBuilder '%s': %s", root.GetName(), problem);
    return std::string();
}

std::string BuildGenericAvatar(Avatar& avatar, Kavri::GameObject& root, const std::string& rootMotionBoneName)
{
    std::vector<NamedTransform> list;
    if (Transform* top = static_cast<Transform*>(root.QueryComponentTransform()))
        CollectNamedTransforms(*top, list, {});
    const int32_t rootMotionNode = rootMotionBoneName.empty() ? -1 : FindTransformIndexByName(list, rootMotionBoneName);
    if (!rootMotionBoneName.empty() && rootMotionNode < 0)
        return Format("AvatarBuilder '%s': %s", root.GetName(),
                      Format("Cannot find root motion transform '%s'", rootMotionBoneName));

    AnimationMemoryList memory(kBuildBlockSize);
    Avatar::PathTable paths;
    AvatarConstant& constant = *AnimationMemoryListNew<AvatarConstant>(memory);
    Rig::Skeleton* skeleton = SkeletonFromEntries(list, paths, memory);
    // Without skeleton bones to apply, the configured pose is the identity in every node.
    Rig::SkeletonPose* configured = NewPose(skeleton->m_Count, memory);
    Rig::SkeletonPose* global = NewPose(skeleton->m_Count, memory);
    SkeletonPoseComputeGlobal(*skeleton, *configured, *global);
    constant.m_AvatarSkeleton.Set(skeleton);
    constant.m_AvatarSkeletonPose.Set(configured);
    constant.m_DefaultPose.Set(CurrentPose(list, memory));
    FillNameIDs(constant, list, memory);
    if (rootMotionNode >= 0)
    {
        constant.m_RootMotionBoneIndex = rootMotionNode;
        constant.m_RootMotionBoneX = global->m_X[uint32_t(rootMotionNode)];
        AddRootMotionSkeleton(constant, rootMotionNode, memory);
    }
    avatar.SetAsset(constant, paths);
    return std::string();
}
} // namespace AvatarBuilder
