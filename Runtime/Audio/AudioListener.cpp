/*
 * Feeds the kit's listener from a game object's transform and connects the object's filter units
 * to the manager's channel group. Activation stores the starting position, registers the listener
 * and calls ApplyFilters; a component added later reaches ApplyFilters through the message
 * handler. Update and FixedUpdate both check the velocity mode, and the one it selects runs
 * DoUpdate, which measures velocity against the position stored by the previous run. Deactivation
 * unregisters the listener and drops its claim on script filters.
 */
#include "Runtime/Audio/AudioListener.h"
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioComponentSupport.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
const char* const kListenerSource = "Runtime/Audio/AudioListener";

void OnListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

template<class TransferFunction> void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ManagerNode(this), m_LastPosition(0, 0, 0), m_VelocityUpdateMode(kVelocityUpdateAuto)
{
}

void AudioListener::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(AudioListener), kDidAddComponent, &OnListenerDidAddComponent,
                                              ClassID(Component));
}

void AudioListener::AddToManager()
{
    // Start from the current position, or the first DoUpdate would measure a jump from the origin,
    // or from where the listener was when last active, and report it as velocity.
    m_LastPosition = QueryComponent<Transform>()->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
    // Script filters it held may go to a source of the game object again.
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
        if (AudioCustomFilter* script = GetAudioCustomFilter(gameObject->GetComponentAtIndex(i), false))
            if (script->listener == this)
                script->listener = nullptr;
}

void AudioListener::Update()
{
    // Automatic mode is resolved once and the answer is stored, so a Rigidbody added later has no
    // effect until the mode is set to automatic again. With a Rigidbody on a parent, this stores
    // the fixed mode, skips DoUpdate here and leaves it to FixedUpdate.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const Transform& transform = *QueryComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    const Vector3f velocity = MotionVelocity(GetGameObject(), position, m_LastPosition);
    const Vector3f forward = UnitDirectionOrZero(transform, Vector3f(0, 0, 1));
    const Vector3f up = UnitDirectionOrZero(transform, Vector3f(0, 1, 0));
    // The manager takes up before forward. All four arguments are plain float pointers, so the
    // compiler would not notice a swap.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateListener(&position.x, &velocity.x, &up.x, &forward.x);
    // Stored last, since the velocity above needs the old value, and stored even without a
    // manager, so the next velocity covers one step only.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    Kavri::GameObject& gameObject = GetGameObject();
    // Each unit goes in at the head of the chain, so for components A then B the chain runs B, A.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavri::Component& component = gameObject.GetComponentAtIndex(i);
        AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&component);
        AudioKit::DSP* dsp = filter != nullptr ? filter->GetDSP() : nullptr;
        if (filter == nullptr)
            if (AudioCustomFilter* script = GetAudioCustomFilter(component, true))
            {
                // A script filter has a single unit, which cannot serve a source and the listener
                // together. While a source plays through it, it stays there and the listener makes
                // no claim.
                if (script->playingSource != nullptr)
                {
                    WarningStringObject(
                        "GameObject has both an AudioSource and an AudioListener attached. While built-in filters "
                        "like lowpass are instantiated separately, the custom script DSP filter components may only "
                        "be used by either the AudioSource or AudioListener at a time. In this case it was attached "
                        "to the AudioListener first, so it remains connected to this.",
                        GetInstanceID());
                    continue;
                }
                // RemoveFromManager finds the scripts to let go by this pointer.
                script->listener = this;
                dsp = script->dsp;
            }
        if (dsp == nullptr)
            continue;
        // This method runs again at each activation and for each added component, so the unit may
        // already be in a chain; taking it out first keeps it from being connected twice.
        CHECK_AUDIO_KIT_ERROR(dsp->remove(), kListenerSource, "dsp->remove()");
        CHECK_AUDIO_KIT_ERROR(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), kListenerSource,
                              "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

template<class TransferFunction> void AudioListener::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(AudioBehaviour)
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)
IMPLEMENT_REGISTER_CLASS_HAS_INIT(AudioListener)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
