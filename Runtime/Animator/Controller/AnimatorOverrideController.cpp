#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

template<class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(AnimatorOverrideController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)
