// The binding of a skinned renderer's "optimized" bones (an empty bone list: the bones exist only
// in an Animator's skeleton, not as transforms) to that skeleton. The renderer finds the Animator
// on its game object or the nearest ancestor; the animation module maps the mesh's bone name
// hashes onto skeleton indices and computes the skinning matrices in a job. A renderer without
// a binding draws its mesh unskinned.
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// The Animator component's class ID: the binding looks it up by number, as the component class
// belongs to the animator library above this one.
const int kAnimatorClassID = 95;

// The animation module names the Animator by its own class, which this library does not see: a
// component of the Animator's class ID is one, derived from Component alone, so the object
// starts at the component's address.
Animator& AsAnimator(Kavri::Component& component) { return reinterpret_cast<Animator&>(component); }
} // namespace

const SkinnedMeshRenderer::OptBones& SkinnedMeshRenderer::GetOptBones()
{
    if (m_OptBones.skeletonIndices.empty())
        CreateCachedAnimatorBinding();
    return m_OptBones;
}

Kavri::Component* SkinnedMeshRenderer::GetAnimator()
{
    if (m_CachedAnimator == nullptr)
        CreateCachedAnimatorBinding();
    return m_CachedAnimator;
}

void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    ClearCachedAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    // One name hash per bind pose, or no bone could be found in the skeleton.
    if (mesh->GetBoneNameHashes().size() != mesh->GetBindposeCount())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Kavri::GameObject* owner = GetGameObjectPtr();
    Kavri::Component* animator = owner != nullptr ? FindAncestorComponentExactType(*owner, kAnimatorClassID) : nullptr;
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;
    m_CachedAnimator = animator;
    Animator& target = AsAnimator(*animator);
    // The root: the Animator's own node when it sits on this game object, else the mesh's root
    // bone or the node at this renderer's path below the Animator.
    int16_t rootIndex = 0;
    if (animator->GetGameObjectPtr() != owner)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        Transform* own = GetTransform();
        const Transform* animatorTransform =
            static_cast<Transform*>(animator->GetGameObjectPtr()->QueryComponentTransform());
        if (rootHash == 0 && own != nullptr)
            rootHash = ComputeCRC32(CalculateTransformPath(*own, animatorTransform).c_str());
        if (rootHash == 0 || !animation->PathHashesToIndices(target, &rootHash, 1, &rootIndex))
            return;
    }
    m_OptBones.rootSkeletonIndex = uint16_t(rootIndex);
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    m_OptBones.skeletonIndices.resize_uninitialized(hashes.size());
    if (!animation->PathHashesToIndices(target, hashes.data(), int(hashes.size()),
                                        reinterpret_cast<int16_t*>(m_OptBones.skeletonIndices.data())))
    {
        m_OptBones.skeletonIndices.clear();
        m_OptBones.skeletonIndices.shrink_to_fit();
    }
    // The Animator tells when its skeleton goes (its bindings cleared).
    animator->AddEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
}

void SkinnedMeshRenderer::AnimatorModifiedCallback(void* userData, Object*, int eventCode)
{
    // The skeleton goes with the Animator's bindings, and with the Animator itself (whose events
    // are cleared before its own clean-up could announce the bindings going).
    if (eventCode == kAnimatorBindingsClearedEvent || eventCode == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

CalculateSkinMatricesTask* SkinnedMeshRenderer::CreateSkinMatricesTask(Matrix4x4f* outMatrices, int boneCount,
                                                                       bool withMeshData)
{
    const OptBones& bones = GetOptBones();
    if (bones.skeletonIndices.empty() || m_CachedAnimator == nullptr || gCalculateAnimatorSkinMatricesFunc == nullptr ||
        m_CachedMesh == nullptr || bones.skeletonIndices.size() < size_t(boneCount))
        return nullptr;
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(
        KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16));
    *task = CalculateSkinMatricesTask{&AsAnimator(*m_CachedAnimator),
                                      reinterpret_cast<const int16_t*>(bones.skeletonIndices.data()),
                                      int(bones.rootSkeletonIndex),
                                      boneCount,
                                      nullptr,
                                      outMatrices};
    if (withMeshData)
    {
        MeshGeometry& geometry = m_CachedMesh->GetGeometry();
        geometry.AddReference();
        task->sharedMeshData = &geometry;
        task->bindPoses = m_CachedMesh->GetBindposes();
    }
    return task;
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_CachedAnimator == nullptr && m_OptBones.skeletonIndices.empty())
        return;
    if (m_CachedAnimator != nullptr)
        m_CachedAnimator->RemoveEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
    // A matrix job may still read the skeleton indices.
    SyncJobGroup(m_SkinMatricesJob);
    m_OptBones.skeletonIndices.clear();
    m_OptBones.skeletonIndices.shrink_to_fit();
    m_OptBones.rootSkeletonIndex = 0;
    m_CachedAnimator = nullptr;
}
