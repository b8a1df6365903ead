/*
 * Keeps a controller linked with the clips it depends on and the objects that use it. Relinking
 * starts from an emptied dependency list, and cleanup notifies the users before both lists are
 * cut.
 */
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Users(this), m_Dependencies(this)
{
}

void RuntimeAnimatorController::MainThreadCleanup()
{
    // The message goes out first, because a cleared user list has nobody left to receive it.
    m_Users.SendMessage(kDidModifyAnimatorController);
    m_Dependencies.Clear();
    m_Users.Clear();
    Super::MainThreadCleanup();
}

void RuntimeAnimatorController::UpdateClipDependencies()
{
    const dynamic_array<PPtr<AnimationClip>> clips = CopyAnimationClips();
    m_Dependencies.Clear();
    m_Dependencies.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // ID 0 marks an empty slot, skipped without resolving; a nonzero ID may still resolve to
        // null below.
        if (reference.GetInstanceID() == 0)
            continue;
        if (AnimationClip* clip = reference)
            clip->AddObjectUser(m_Dependencies);
    }
}

template<class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(RuntimeAnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
