/*
 * Keeps a behaviour's place in the update managers in step with its enabled flag and its game
 * object's active state. Enabling, activation and awakening all work out the wanted state and hand
 * it to ApplyManagerState, which calls the subclass's AddToManager or RemoveFromManager only on a
 * change. Deactivation leaves the managers directly. The four shared managers must exist before a
 * behaviour registers, so InitializeClass has to run first.
 */
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

// Starts enabled but unregistered; joining waits for a later call such as AwakeFromLoad, when the
// game object can be asked.
Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Enabled(true), m_InManagers(false)
{
}

void Behaviour::ApplyManagerState(bool wanted)
{
    // Repeated requests stop here, so a subclass never gets two adds or two removes in a row from
    // this method.
    if (wanted == m_InManagers)
        return;
    // The flag changes first, so that code run by the registration sees the new state.
    m_InManagers = wanted;
    if (wanted)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    // The flag is stored even under an inactive game object; registration then waits until
    // UpdateEnabledState is called with true.
    ApplyManagerState(gameObject != nullptr && gameObject->IsActive() && m_Enabled);
}

void Behaviour::UpdateEnabledState(bool active)
{
    ApplyManagerState(GetGameObjectPtr() != nullptr && active && m_Enabled);
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    ApplyManagerState(gameObject != nullptr && gameObject->IsActive() && m_Enabled);
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (m_InManagers)
    {
        // Cleared before the call, as in ApplyManagerState. m_Enabled stays as it was, so a later
        // awakening can register the behaviour again.
        m_InManagers = false;
        RemoveFromManager();
    }
}

void Behaviour::ComponentOrderDidChange()
{
    if (!GetEnabled())
        return;
    // Both calls are needed, because SetEnabled returns early when the flag already has the
    // requested value.
    SetEnabled(false);
    SetEnabled(true);
}

template<class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stored as one byte holding a boolean; a missing field keeps the current value.
    uint8_t enabled = m_Enabled ? 1 : 0;
    transfer.Transfer(enabled, "m_Enabled", kMetaInnerField | kMetaBooleanByte);
    // Only the flag changes while reading; AwakeFromLoad must follow to bring the registration
    // into line.
    if (transfer.IsReading())
        m_Enabled = enabled != 0;
    transfer.Align();
}

// The managers live from class initialisation to class clean-up.
static BaseBehaviourManager* s_BehaviourManager = nullptr;
static BaseBehaviourManager* s_FixedBehaviourManager = nullptr;
static BaseBehaviourManager* s_LateBehaviourManager = nullptr;
static BaseBehaviourManager* s_UpdateManager = nullptr;

void Behaviour::InitializeClass()
{
    // The four managers are created and cleared together, so testing one is enough, and a second
    // call keeps the existing lists.
    if (s_BehaviourManager != nullptr)
        return;
    s_BehaviourManager =
        KAVRI_NEW(BaseBehaviourManager, kMemBaseObject)([](Behaviour& behaviour) { behaviour.Update(); });
    s_FixedBehaviourManager =
        KAVRI_NEW(BaseBehaviourManager, kMemBaseObject)([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
    s_LateBehaviourManager =
        KAVRI_NEW(BaseBehaviourManager, kMemBaseObject)([](Behaviour& behaviour) { behaviour.LateUpdate(); });
    s_UpdateManager = KAVRI_NEW(BaseBehaviourManager, kMemBaseObject)([](Behaviour& behaviour) { behaviour.Update(); });
}

void Behaviour::CleanupClass()
{
    KAVRI_DELETE(s_BehaviourManager, kMemBaseObject);
    KAVRI_DELETE(s_FixedBehaviourManager, kMemBaseObject);
    KAVRI_DELETE(s_LateBehaviourManager, kMemBaseObject);
    KAVRI_DELETE(s_UpdateManager, kMemBaseObject);
    // Clearing the pointers lets AreBehaviourManagersCreated report false and a later
    // InitializeClass build new managers.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}

// These accessors dereference without a check, so call them only between InitializeClass and
// CleanupClass.
BaseBehaviourManager& GetBehaviourManager() { return *s_BehaviourManager; }
BaseBehaviourManager& GetFixedBehaviourManager() { return *s_FixedBehaviourManager; }
BaseBehaviourManager& GetLateBehaviourManager() { return *s_LateBehaviourManager; }
BaseBehaviourManager& GetUpdateManager() { return *s_UpdateManager; }
bool AreBehaviourManagersCreated() { return s_BehaviourManager != nullptr; }

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
