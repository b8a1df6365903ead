/*
 * Switches an Animator's character between a full bone hierarchy and a flattened one. Both entry
 * points resolve the Animator, its avatar constant and the avatar root through one shared lookup
 * and change nothing when it fails. Optimising detaches the skinned renderers from their bones,
 * notes the transforms outside the skeleton, flattens, then destroys what carries nothing.
 * De-optimising goes through the skeleton nodes parents first, then resolves the meshes' bone
 * hashes against the rebuilt transforms. Each direction sets the Animator's hierarchy flag last,
 * and that flag is what makes a repeated call do nothing.
 */
#include "Runtime/Animator/Component/TransformHierarchyOptimization.h"
#include <algorithm>
#include <cstring>
#include <map>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Skeleton/AvatarRootSearch.h"
#include "Runtime/Animator/Skeleton/SkeletonOperations.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedBonesAccess.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// The skinned mesh renderers' class ID: their class belongs to the renderers' library.
constexpr int kSkinnedMeshRendererClassID = 137;

// The Animator to work on and what it needs: a valid avatar with a skeleton, its avatar root.
struct OptimizationTarget
{
    Animator* animator = nullptr;
    const Avatar* avatar = nullptr;
    const AvatarConstant* constant = nullptr;
    // Not null once FindTarget has returned true.
    Transform* avatarRoot = nullptr;
};

// Fills target step by step, so after a false result some members may be set and none should be
// used. The wantHierarchy argument is the state the Animator must be in now, not the one it is to
// reach.
bool FindTarget(Kavri::GameObject& gameObject, bool wantHierarchy, OptimizationTarget& target)
{
    target.animator = gameObject.QueryComponent<Animator>();
    if (target.animator == nullptr || target.animator->GetHasTransformHierarchy() != wantHierarchy)
        return false;
    target.avatar = target.animator->GetAvatar();
    // A missing avatar and an invalid one both end as a null constant, so the single test below
    // covers them.
    target.constant = target.avatar != nullptr && target.avatar->IsValid() ? target.avatar->GetAsset() : nullptr;
    if (target.constant == nullptr || target.constant->m_AvatarSkeleton.IsNull())
        return false;
    Transform* own = target.animator->GetRootTransform();
    if (own == nullptr)
        return false;
    const uint32_t nameCount = target.constant->m_SkeletonNameIDArray.count;
    // With no name IDs a null pointer is passed, because element 0 of an empty array must not be
    // touched.
    target.avatarRoot = FindAvatarRootTransform(*target.constant->m_AvatarSkeleton,
                                                nameCount > 0 ? &target.constant->m_SkeletonNameIDArray[0] : nullptr,
                                                nameCount, *own, wantHierarchy);
    // When the search finds no match, the Animator's own transform serves as the avatar root.
    if (target.avatarRoot == nullptr)
        target.avatarRoot = own;
    return true;
}

// The temporary array lives only inside this function; callers get a vector of their own and can
// change renderers while walking it.
std::vector<Kavri::Component*> SkinnedRenderersBelow(Transform& avatarRoot)
{
    dynamic_array<Kavri::Component*> found(kMemTempAlloc);
    CollectComponentsInChildren(avatarRoot.GetGameObject(), true, kSkinnedMeshRendererClassID, found);
    return std::vector<Kavri::Component*>(found.begin(), found.end());
}

// Empties transform of children that are not kept, at any depth, by moving them to the avatar
// root. With children C, K and D where only K is kept: C leaves at index 0, K is then at index 0
// and moves the index to 1, D leaves at index 1, and K alone remains.
void FlattenBelow(Transform& transform, Transform& avatarRoot, const std::vector<Transform*>& keep)
{
    int i = 0;
    while (i < transform.GetChildrenCount())
    {
        Transform& child = transform.GetChild(i);
        if (std::find(keep.begin(), keep.end(), &child) != keep.end())
        {
            // Only a kept child advances the index, and its own children are not visited from
            // here.
            ++i;
            continue;
        }
        // Leaves this list: index i now holds the next child.
        child.SetParent(&avatarRoot, Transform::kKeepWorldPose);
        // The child already sits below the avatar root; this call brings its remaining descendants
        // there too.
        FlattenBelow(child, avatarRoot, keep);
    }
}

// Lists a parent before its descendants. RemoveUnnecessaryTransforms depends on this order when it
// walks the list backwards.
void CollectTransformsBelow(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTransformsBelow(transform.GetChild(i), out);
}

// The first transform named name, depth first, the start itself first.
Transform* FindTransformByNameInHierarchy(Transform& start, const std::string& name)
{
    if (name == start.GetGameObject().GetName())
        return &start;
    for (int i = 0; i < start.GetChildrenCount(); ++i)
        if (Transform* found = FindTransformByNameInHierarchy(start.GetChild(i), name))
            return found;
    return nullptr;
}

// "Hips/Spine/Head" gives "Head", and "Hips", having no slash, is returned whole.
std::string LastPathPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The transform at the path of the skeleton node with the hash, or null.
Transform* TransformOfNode(const OptimizationTarget& target, uint32_t hash)
{
    // The hash has to name a skeleton node as well as a known path; failing either gives null.
    const int32_t node = SkeletonFindNode(*target.constant->m_AvatarSkeleton, hash);
    if (node < 0)
        return nullptr;
    const Avatar::PathTable& paths = target.avatar->GetPaths();
    const auto path = paths.find(hash);
    if (path == paths.end())
        return nullptr;
    // An empty path stands for the avatar root itself; any other is followed downwards from it.
    return path->second.empty() ? target.avatarRoot
                                : FindRelativeTransformWithPath(*target.avatarRoot, path->second.c_str(), false);
}
} // namespace

// Matches by the CRC-32 of the path below the avatar root, so it has to run while the bones still
// have their original parents. If "Hips" is a node and "Hips/Sword" is not, Sword is added and
// nothing below Sword is looked at.
void CollectUnboundTransforms(const Rig::Skeleton& skeleton, Transform& avatarRoot, Transform& t,
                              std::vector<Transform*>& keep)
{
    // The avatar root is never looked up, so it cannot land in keep itself.
    if (&t != &avatarRoot)
    {
        const uint32_t hash = ComputeCRC32(CalculateTransformPath(t, &avatarRoot).c_str());
        if (SkeletonFindNode(skeleton, hash) < 0)
        {
            keep.push_back(&t);
            return;
        }
    }
    for (int i = 0; i < t.GetChildrenCount(); ++i)
        CollectUnboundTransforms(skeleton, avatarRoot, t.GetChild(i), keep);
}

void FlattenTransformHierarchy(Transform& avatarRoot, const std::vector<Transform*>& keep)
{
    // Snapshot of the first level, because FlattenBelow adds transforms to the avatar root's
    // children while the second loop runs.
    std::vector<Transform*> children;
    for (int i = 0; i < avatarRoot.GetChildrenCount(); ++i)
        children.push_back(&avatarRoot.GetChild(i));
    for (Transform* child : children)
        FlattenBelow(*child, avatarRoot, keep);
}

// Marks, spreads the marks upwards, then destroys the unmarked, all over one parent-first list.
void RemoveUnnecessaryTransforms(Kavri::GameObject& gameObject, const std::vector<std::string>& exposedNames)
{
    Transform* top = static_cast<Transform*>(gameObject.QueryComponentTransform());
    if (top == nullptr)
        return;
    std::vector<Transform*> transforms;
    CollectTransformsBelow(*top, transforms);
    // The upward pass may also enter the parent of top here; it is not in the list, so it is never
    // considered for destruction.
    std::map<Transform*, bool> keep;
    // The count includes the Transform, so more than 1 means another component is present. An
    // object holding the Animator is therefore kept.
    for (Transform* transform : transforms)
        keep[transform] = transform->GetGameObject().GetComponentCount() > 1;
    // A name that leads to no transform below top is skipped.
    for (const std::string& name : exposedNames)
        if (Transform* exposed = FindRelativeTransformWithPath(*top, name.c_str(), false))
            keep[exposed] = true;
    // Every ancestor of a kept transform is kept.
    for (auto it = transforms.rbegin(); it != transforms.rend(); ++it)
        if (keep[*it] && (*it)->GetParent() != nullptr)
            keep[(*it)->GetParent()] = true;
    // Children before their parents, so no destroyed object is met again.
    for (auto it = transforms.rbegin(); it != transforms.rend(); ++it)
        if (!keep[*it])
            DestroyObjectHighLevel(&(*it)->GetGameObject());
}

void OptimizeTransformHierarchy(Kavri::GameObject& gameObject, const std::vector<std::string>& exposedPaths)
{
    OptimizationTarget target;
    if (!FindTarget(gameObject, true, target))
        return;
    // The skinned meshes take their bones from the skeleton from now on; each keeps its place at
    // its root bone, whose matrices it was drawn relative to.
    if (SkinnedBonesAccess* access = GetSkinnedBonesAccess())
        for (Kavri::Component* renderer : SkinnedRenderersBelow(*target.avatarRoot))
        {
            // The root bone's pose has to be read before the reference is cleared below.
            if (Transform* rootBone = access->GetRootBone(*renderer))
                if (Transform* own = static_cast<Transform*>(renderer->GetGameObject().QueryComponentTransform()))
                    own->SetPositionAndRotation(rootBone->GetPosition(), rootBone->GetRotation());
            access->SetRootBone(*renderer, nullptr);
            access->SetBones(*renderer, {});
        }
    // Collected before flattening, since moving a bone changes the path its hash is computed from.
    std::vector<Transform*> keep;
    CollectUnboundTransforms(*target.constant->m_AvatarSkeleton, *target.avatarRoot, *target.avatarRoot, keep);
    FlattenTransformHierarchy(*target.avatarRoot, keep);
    // After flattening, a bone's old parent path no longer leads to it, so "Hips/Spine/Head" is
    // looked for as "Head".
    std::vector<std::string> exposedNames;
    for (const std::string& path : exposedPaths)
        exposedNames.push_back(LastPathPart(path));
    RemoveUnnecessaryTransforms(gameObject, exposedNames);
    target.animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Kavri::GameObject& gameObject)
{
    OptimizationTarget target;
    if (!FindTarget(gameObject, false, target))
        return;
    const Rig::Skeleton& skeleton = *target.constant->m_AvatarSkeleton;
    const Rig::SkeletonPose* pose = target.constant->m_DefaultPose.Get();
    const Avatar::PathTable& paths = target.avatar->GetPaths();
    // Node 0 is the avatar root, which already exists. A parent's index is lower than its child's,
    // so the parent bone is in place by the time the child looks for it.
    for (uint32_t node = 1; node < skeleton.m_Count; ++node)
    {
        const auto found = paths.find(skeleton.m_ID[node]);
        // A node whose path the avatar does not know has no name to build a transform by.
        if (found == paths.end() || found->second.empty())
            continue;
        const std::string& path = found->second;
        const std::string name = LastPathPart(path);
        // Searched by name alone, because an optimised bone no longer sits at its skeleton path;
        // among equal names the first one found depth first is taken.
        Transform* bone = FindTransformByNameInHierarchy(*target.avatarRoot, name);
        if (bone == nullptr)
            bone = static_cast<Transform*>(
                CreateGameObjectWithHideFlags(name.c_str(), true, 0, "Transform", nullptr).QueryComponentTransform());
        // The path "Hips/Spine" is put below the transform at "Hips"; a path without a slash goes
        // directly below the avatar root.
        Transform* parent = target.avatarRoot;
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            parent = FindRelativeTransformWithPath(*target.avatarRoot, path.substr(0, slash).c_str(), false);
        bone->SetParent(parent, Transform::kKeepWorldPose);
        // Without a default transform for this node the bone keeps the world pose it had before it
        // was reparented.
        if (pose != nullptr && node < pose->m_X.count)
        {
            const xform& x = pose->m_X[node];
            bone->SetLocalTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                              Vector3f(x.s.x, x.s.y, x.s.z));
        }
    }
    // Has to follow the loop above, since mesh hashes are resolved by walking paths through the
    // rebuilt hierarchy.
    if (SkinnedBonesAccess* access = GetSkinnedBonesAccess())
        for (Kavri::Component* renderer : SkinnedRenderersBelow(*target.avatarRoot))
        {
            Mesh* mesh = access->GetMesh(*renderer);
            if (mesh == nullptr)
                continue;
            // A root bone hash of 0 means the mesh names none.
            Transform* rootBone =
                mesh->GetRootBoneNameHash() != 0 ? TransformOfNode(target, mesh->GetRootBoneNameHash()) : nullptr;
            // When the root bone is the renderer's own transform, the renderer's root bone setting
            // is left as it is.
            if (rootBone != renderer->GetGameObject().QueryComponentTransform())
                access->SetRootBone(*renderer, rootBone);
            std::vector<Transform*> bones;
            // A hash that resolves to nothing still adds a null entry, so bone i of the renderer
            // stays matched to hash i of the mesh.
            for (uint32_t hash : mesh->GetBoneNameHashes())
                bones.push_back(TransformOfNode(target, hash));
            access->SetBones(*renderer, bones);
        }
    target.animator->SetHasTransformHierarchy(true);
}
