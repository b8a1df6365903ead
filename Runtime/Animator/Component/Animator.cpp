/*
 * Holds an Animator's settings and decides when its evaluation records are built and dropped.
 * BuildBindings makes them from the controller, the avatar and the root transform; ClearBindings
 * frees them along with what depends on them. Loading and a new controller or avatar go through
 * Rebind, which also settles the renderer list and the place in the manager. Deactivation and
 * change messages only clear, and EnsureInitialized builds again on demand.
 */
#include "Runtime/Animator/Component/Animator.h"
#include <cmath>
#include "Runtime/Animator/Component/AnimatorHumanBinding.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Component/AnimatorLists.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Component/AnimatorRootMotionBone.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Stored on the three switches that follow the update mode; the player reads nothing from it.
const TransferMetaFlags kAnimatorSwitchFlags = TransferMetaFlags(0x800000);
// Transform change bits: position, rotation, scale.
constexpr int kPositionChanged = 1;
constexpr int kRotationChanged = 2;
// Scale is 8, not 4, the same bit that AnimatorBoundTargets::m_TransformChangeMask uses for a
// bound scale.
constexpr int kScaleChanged = 8;
} // namespace

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_EvaluationAllocator(kMemAnimation), m_AvatarUserNode(this), m_ControllerUserNode(this)
{
}

// The evaluation is freed in the body because its allocator is a member and is still alive only
// until the body ends.
Animator::~Animator()
{
    ClearRenderers();
    DestroyAnimatorEvaluation(m_Evaluation, m_EvaluationAllocator);
}

void Animator::InitializeClass()
{
    using Kavri::GameObject;
    GameObject::RegisterMessageHandler(ClassID(Animator), kTransformChanged, &HandleTransformChanged,
                                       kIntMessageParameter);
    // The three modify messages share a handler that only clears. The rebuild waits for the next
    // EnsureInitialized or Rebind, so several changes in a row can cost a single rebuild.
    GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAnimatorController, &HandleBindingsChanged, 0);
    GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyMotion, &HandleBindingsChanged, 0);
    GameObject::RegisterMessageHandler(ClassID(Animator), kDidModifyAvatar, &HandleBindingsChanged, 0);
    GameObject::RegisterMessageHandler(ClassID(Animator), kDidAddComponent, &HandleComponentAdded, ClassID(Component));
    CreateAnimatorManager();
}

void Animator::CleanupClass() { DestroyAnimatorManager(); }

void Animator::HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt());
}

void Animator::HandleBindingsChanged(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

// A renderer added to the Animator's own game object joins the renderers that decide its
// visibility.
void Animator::HandleComponentAdded(Object* receiver, int, MessageData& data)
{
    Animator& animator = *static_cast<Animator*>(receiver);
    // The cast gives null for a component that is no renderer. An inactive Animator is left alone,
    // since Deactivate clears the list and Rebind makes it again.
    if (dynamic_cast<BaseRenderer*>(data.GetObject()) != nullptr && animator.IsActive())
        animator.RebuildRendererList();
}

template<class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the fields, their names and the Align calls make up the stored layout. Changing
    // them needs a higher version and a branch that still reads the older data.
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorSwitchFlags);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorSwitchFlags);
    transfer.Align();
    // Data up to version 2 may hold a switch for physics: true becomes
    // kAnimatorUpdateAnimatePhysics, false kAnimatorUpdateNormal. The mode is changed only if the
    // switch was really read.
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        if (transfer.DidReadLastProperty())
            m_UpdateMode = animatePhysics ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
    }
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorSwitchFlags);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

// --- Object life ---

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed the update mode while the Animator still sits in the other mode's
    // list, such as mode physics with m_UpdateListIndex 4 and m_PhysicsListIndex -1. Rebind adds
    // only an Animator that is in neither list, so it has to be taken out first.
    const bool inItsList =
        m_UpdateMode == kAnimatorUpdateAnimatePhysics ? m_PhysicsListIndex != -1 : m_UpdateListIndex != -1;
    if (!inItsList)
        RemoveFromManager();
    Rebind();
}

void Animator::MainThreadCleanup()
{
    ClearBindings();
    ClearRenderers();
    RemoveFromManager();
    Super::MainThreadCleanup();
}

// The records do not outlive activity, and BuildBindings does nothing while inactive, so
// EnsureInitialized cannot succeed until the object is active again.
void Animator::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ClearBindings();
    ClearRenderers();
}

// Writes the fields directly instead of through the setters, so nothing is rebound or moved
// between lists here. The controller and the avatar keep their values.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAnimatorAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_HasTransformHierarchy = true;
}

// The ID test asks only whether a controller is assigned, while BuildBindings needs the controller
// object itself. An Animator can therefore belong in the manager and still have no evaluation.
bool Animator::BelongsInManager() const
{
    return m_Controller.GetInstanceID() != 0 && GetEnabled() && GetGameObjectPtr() != nullptr && IsActive();
}

void Animator::AddToManager()
{
    if (BelongsInManager())
        AddAnimatorToManager(*this);
}

void Animator::RemoveFromManager() { RemoveAnimatorFromManager(*this); }

// --- Stored values ---

void Animator::SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    // Assigning the same controller again keeps the running evaluation. An empty one still goes
    // through Rebind, which clears an active Animator's records and takes it out of the manager.
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    Rebind();
}

void Animator::SetAvatar(PPtr<Avatar> avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    Rebind();
}

void Animator::SetSpeed(float speed)
{
    // A speed of 1.5 passes in any mode, -1 only while recording. NaN fails every comparison and
    // negative infinity fails the finite test, so both end as 0 with the warning.
    if (speed >= 0.0f || (m_RecorderMode == kRecorderRecord && speed < 0.0f && std::isfinite(speed)))
    {
        m_Speed = speed;
        return;
    }
    WarningStringObject("Animator.speed must be a number of 0 or more; the speed is set to 0", GetInstanceID());
    m_Speed = 0.0f;
}

void Animator::SetCullingMode(int mode)
{
    if (mode == m_CullingMode)
        return;
    m_CullingMode = mode;
    if (GetGameObjectPtr() != nullptr && IsActive())
        RebuildRendererList();
}

void Animator::SetUpdateMode(int mode)
{
    if (mode == m_UpdateMode)
        return;
    // Stored before the Animator is added again, so that the new mode picks the list. AddToManager
    // does nothing for an Animator that does not belong there.
    m_UpdateMode = mode;
    RemoveFromManager();
    AddToManager();
}

void Animator::SetHasTransformHierarchy(bool has)
{
    if (has == m_HasTransformHierarchy)
        return;
    // Binding fixes whether a separate skeleton pose is needed and whether constant curves may be
    // skipped, so the old records no longer fit. They are built again on demand.
    m_HasTransformHierarchy = has;
    ClearBindings();
}

// --- Binding ---

Transform* Animator::GetRootTransform() const
{
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// Reports no error: a return after ClearBindings leaves the Animator without an evaluation, and
// callers ask IsInitialized for the outcome.
void Animator::BuildBindings()
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    ClearBindings();
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr)
        return;
    // The controller is registered before its constants are checked, so the link exists even when
    // binding stops at the test below.
    controller->GetUsers().AddUser(m_ControllerUserNode);
    const ControllerConstant* constant = controller->GetControllerConstant();
    const AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    if (constant == nullptr || bindings == nullptr || bindings->m_AnimationSet == nullptr)
        return;
    Transform* root = GetRootTransform();
    Avatar* avatar = m_Avatar;
    // A humanoid's muscle curves bind to no value: its clips sample every curve.
    const bool human = avatar != nullptr && avatar->IsValid() && avatar->IsHuman();
    // Without bone transforms no transform holds a constant curve's value: every curve is sampled.
    const bool skipConstantCurves = m_AllowConstantClipSamplingOptimization && !human && m_HasTransformHierarchy;
    const AvatarConstant* avatarConstant = avatar != nullptr && avatar->IsValid() ? avatar->GetAsset() : nullptr;
    const bool avatarRootMotion = human || AvatarHasRootMotionBone(avatarConstant);
    if (root == nullptr || !CreateAnimatorEvaluation(*constant, *bindings, *root, skipConstantCurves, avatarRootMotion,
                                                     m_EvaluationAllocator, m_Evaluation))
        return;
    if (avatar != nullptr)
        avatar->GetUsers().AddUser(m_AvatarUserNode);
    // All parts or none: if one of these steps fails, the whole evaluation is freed again. The
    // skeleton pose is needed only without a transform hierarchy. The user nodes stay registered
    // until the next ClearBindings.
    if (!BindAnimatorHuman(m_Evaluation, avatar, *root, m_EvaluationAllocator) ||
        !BindAnimatorRootMotionBone(m_Evaluation, avatarConstant, m_EvaluationAllocator) ||
        (!m_HasTransformHierarchy &&
         !BindAnimatorSkeletonPose(m_Evaluation, avatarConstant, *root, m_EvaluationAllocator)))
    {
        DestroyAnimatorEvaluation(m_Evaluation, m_EvaluationAllocator);
        return;
    }
    if (IsInitialized())
        InstantiateBehaviours();
}

void Animator::ClearBindings()
{
    // Skinning has to finish, and the meshes have to hear the event, while the records still
    // exist, since they are freed right after. The generation goes up on each call, even when
    // nothing was bound.
    WaitForSkinning();
    ++m_BindingGeneration;
    // Skinned meshes bound to this skeleton drop their indices (they bind again when drawn).
    InvokeEvent(kAnimatorBindingsClearedEvent);
    DestroyAnimatorEvaluation(m_Evaluation, m_EvaluationAllocator);
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    DestroyBehaviours();
    // Snapshots hold the values of these records: none may be restored into other ones.
    m_Recorder.Restart();
}

// While building fails, each call tries again, so a controller that becomes ready later is picked
// up here.
bool Animator::EnsureInitialized()
{
    if (!IsInitialized())
        BuildBindings();
    return IsInitialized();
}

void Animator::Rebind()
{
    BuildBindings();
    if (GetGameObjectPtr() != nullptr && IsActive())
        RebuildRendererList();
    // Compares where the Animator is with where it should be, so a rebind that changes neither
    // leaves its place in the list alone.
    const bool inManager = m_UpdateListIndex != -1 || m_PhysicsListIndex != -1;
    const bool belongs = BelongsInManager() && IsAddedToManager();
    if (belongs && !inManager)
        AddToManager();
    else if (!belongs && inManager)
        RemoveFromManager();
}

// Keeps the avatar's world transform in step with the root, reading only the parts named in the
// mask: 3 refreshes t and q and leaves s alone. Before binding there is no avatar memory and the
// change is ignored.
void Animator::OnTransformChanged(int changeMask)
{
    AvatarMemory* memory = m_Evaluation.m_AvatarMemory;
    const Transform* root = GetRootTransform();
    if (memory == nullptr || root == nullptr)
        return;
    const Transform& transform = *root;
    if ((changeMask & kPositionChanged) != 0)
    {
        const Vector3f position = transform.GetPosition();
        memory->m_AvatarX.t = float4{position.x, position.y, position.z, 0.0f};
    }
    if ((changeMask & kRotationChanged) != 0)
    {
        const Quaternionf rotation = transform.GetRotation();
        memory->m_AvatarX.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
    }
    if ((changeMask & kScaleChanged) != 0)
    {
        const Vector3f scale = transform.GetWorldScaleLossy();
        // The fourth component is 1 for a scale and 0 for a position, as in the default values
        // read from bound transforms.
        memory->m_AvatarX.s = float4{scale.x, scale.y, scale.z, 1.0f};
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Animator)
IMPLEMENT_OBJECT_SERIALIZE(Animator)
