/*
 * Connects the animation module to the rest of the engine. Setup prepares the binding cache,
 * publishes the skinning function and installs the module as the IAnimation interface; cleanup
 * withdraws them. Questions about an animator are forwarded to a separately registered answers
 * object, and without one they fail with false or null. The skinning job uses the same object to
 * get a pose.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/GfxDevice/GfxSharedData.h"

CalculateSkinMatricesFunc* gCalculateAnimatorSkinMatricesFunc = nullptr;

namespace
{
// Not owned: whoever registers it must keep it alive until it is replaced or set to null.
AnimatorModuleAnswers* s_AnimatorAnswers = nullptr;
} // namespace

void SetAnimatorModuleAnswers(AnimatorModuleAnswers* answers) { s_AnimatorAnswers = answers; }

bool AnimationModule::PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, int16_t* outIndices)
{
    return s_AnimatorAnswers != nullptr && s_AnimatorAnswers->PathHashesToIndices(animator, hashes, count, outIndices);
}

void AnimationModule::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    RegisterCustomBinding(classID, customType, binding);
}

JobGroupID* AnimationModule::GetAnimatorJobGroup(Animator& animator)
{
    return s_AnimatorAnswers != nullptr ? s_AnimatorAnswers->GetAnimatorJobGroup(animator) : nullptr;
}

void SetupAnimationModule()
{
    // Makes a repeated setup harmless: the installed interface marks the module as set up.
    if (GetIAnimation() != nullptr)
        return;
    InitializeAnimationBindingCache();
    gCalculateAnimatorSkinMatricesFunc = &CalculateAnimatorSkinMatrices;
    SetIAnimation(KAVRI_NEW_ALIGNED(AnimationModule, kMemAnimation, 16));
}

void CleanupAnimationModule()
{
    gCalculateAnimatorSkinMatricesFunc = nullptr;
    IAnimation* animation = GetIAnimation();
    // Unset before the delete, so that GetIAnimation does not return a destroyed module.
    SetIAnimation(nullptr);
    KAVRI_DELETE(animation, kMemAnimation);
    CleanupAnimationBindingCache();
}

void CalculateAnimatorSkinMatrices(void* data)
{
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(data);
    if (task == nullptr)
        return;
    Matrix4x4f rootInverse = Matrix4x4f::identity;
    const bool posed = s_AnimatorAnswers != nullptr && task->animator != nullptr &&
                       s_AnimatorAnswers->SkeletonMatrices(*task->animator, task->skeletonIndices, task->boneCount,
                                                           task->rootSkeletonIndex, task->outMatrices, rootInverse);
    if (!posed)
    {
        ErrorString("no animated pose. thread failure.");
        // Gives the output defined values even when the pose fails.
        for (int i = 0; i < task->boneCount; ++i)
            task->outMatrices[i] = Matrix4x4f::identity;
    }
    // Without a pose the root is the identity: the bind poses alone remain.
    if (task->sharedMeshData != nullptr && task->bindPoses != nullptr && task->boneCount > 0)
        MultiplyMatrixArrayWithBase4x4(rootInverse, task->outMatrices, task->bindPoses, task->outMatrices,
                                       size_t(task->boneCount));
    // Dropped only after the multiplication, which depends on the mesh data being present; the
    // last holder deletes it.
    if (task->sharedMeshData != nullptr && task->sharedMeshData->DropReference())
        KAVRI_DELETE(task->sharedMeshData, kMemVertexData);
    // The job owns its task, so the task must come from this allocator and must not be used once
    // the job has run.
    KAVRI_FREE(kMemTempJobAlloc, task);
}
