// The binding of a skinned renderer's "optimized" bones (an empty bone list: the bones exist only
// in an Animator's skeleton, not as transforms) to that skeleton. The renderer finds the Animator
// on its game object or the nearest ancestor; the animation module maps the mesh's bone name
// hashes onto skeleton indices and computes the skinning matrices in a job. A renderer without
// a binding draws its mesh unskinned.
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// The Animator component's class ID: the binding looks it up by number, as the component class
// belongs to the animator library above this one.
const int kAnimatorClassID = 95;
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
    if (animator == nullptr || GetIAnimation() == nullptr)
        return;
    m_CachedAnimator = animator;
    // The skeleton indices come from the animation module (its path-hash lookup on the Animator,
    // with the root's hash first); until it offers that lookup the binding stays empty and the
    // renderer draws its mesh unskinned.
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_CachedAnimator == nullptr && m_OptBones.skeletonIndices.empty())
        return;
    // A matrix job may still read the skeleton indices.
    SyncJobGroup(m_SkinMatricesJob);
    m_OptBones.skeletonIndices.clear();
    m_OptBones.skeletonIndices.shrink_to_fit();
    m_OptBones.rootSkeletonIndex = 0;
    m_CachedAnimator = nullptr;
}
