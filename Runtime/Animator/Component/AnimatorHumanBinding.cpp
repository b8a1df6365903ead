/*
 * Prepares an Animator's evaluation set for a human avatar. It allocates the humanoid records,
 * sized by the controller's blend slots and layers, then looks up the scene transform of each
 * avatar skeleton node by path hash. The set is filled in only once every allocation has
 * succeeded, and the starting pose is retargeted last.
 */
#include "Runtime/Animator/Component/AnimatorHumanBinding.h"
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/AnimatorAvatarRoot.h"
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/HumanLayerBlend.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

bool BindAnimatorHuman(AnimatorEvaluationSet& set, const Avatar* avatar, Transform& root,
                       InstanceMemoryAllocator& allocator)
{
    const AvatarConstant* constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    // Having nothing to bind counts as success, so a generic avatar does not fail the caller.
    if (constant == nullptr || !IsHumanAvatarConstant(*constant) || constant->m_AvatarSkeleton.IsNull())
        return true;
    HumanEvaluation* human = CreateHumanEvaluation(*constant, allocator);
    const Rig::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    PPtr<Transform>* transforms = nullptr;
    // Without a controller both counts are 0, and the humanoid records are still created.
    const uint32_t slots = set.m_ControllerWorkspace != nullptr ? set.m_ControllerWorkspace->m_BlendSlotCapacity : 0;
    const uint32_t layers = set.m_ControllerConstant != nullptr ? set.m_ControllerConstant->m_LayerArray.count : 0;
    // The tests run left to right, so the later calls can dereference human. The transform array
    // comes last: if it fails, the humanoid records are all there is to release.
    if (human == nullptr || !CreateHumanLayerScratch(*human, slots, allocator) ||
        !CreateHumanBlendingStates(*human, layers, allocator) ||
        !AllocateItems(transforms, skeleton.m_Count, PPtr<Transform>(), allocator))
    {
        DestroyHumanEvaluation(human, allocator);
        return false;
    }
    // The avatar skeleton's nodes are the transforms below the avatar root by path hash (node 0
    // is the root): the Animator's transform, or the one below it that holds the bones.
    std::vector<TransformPathEntry> entries;
    CollectTransformPathHashes(FindAnimatorAvatarRoot(constant, root, true), entries);
    // The first entry with the node's hash is taken, so a duplicate path further on is ignored. A
    // node without a match keeps its null reference, and node 0 is left null too.
    for (uint32_t node = 1; node < skeleton.m_Count; ++node)
        for (const TransformPathEntry& entry : entries)
            if (entry.m_PathHash == skeleton.m_ID[node])
            {
                transforms[node] = entry.m_Transform;
                break;
            }
    set.m_AvatarConstant = constant;
    set.m_Human = human;
    set.m_AvatarTransforms = transforms;
    set.m_AvatarTransformCount = skeleton.m_Count;
    // The body starts where the avatar's root stands.
    if (set.m_AvatarMemory != nullptr)
        RetargetEvaluatedPose(*constant, *set.m_AvatarMemory, *human);
    return true;
}
