/*
 * Keeps one kit reverb in step with a zone's fields. A preset's record is copied into the fields,
 * the setters clamp them, and ApplyZoneReverb sends position, radii and a properties record to the
 * kit. Joining the manager makes or re-activates the kit reverb, leaving it only deactivates the
 * reverb, and the cleanup releases it. m_KitReverb is null while there is no kit reverb; the
 * fields may change meanwhile, and InitZoneReverb sends them once it has made one.
 */
#include "Runtime/Audio/AudioReverbZone.h"
#include <algorithm>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
const char* const kZoneSource = "Runtime/Audio/AudioReverbZone";
}

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ManagerNode(this), m_KitReverb(nullptr)
{
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    // Preset 1 has a table row, so this does not read the zone's own fields, which hold nothing
    // yet.
    LoadPresetValues(GetReverbProperties(1));
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    LoadPresetValues(GetReverbProperties(1));
}

void AudioReverbZone::LoadPresetValues(const ReverbProperties& p)
{
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0f;
}

ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (const ReverbProperties* row = GetReverbPreset(preset))
        return *row;
    // No row for this preset: the record is built from the zone's fields. It starts zeroed, so a
    // member not set below is 0.
    ReverbProperties p = {};
    p.instance = 0;
    p.environment = -1;
    // The zone has no field for this value, nor for the low-frequency decay ratio and the
    // modulation pair, so they are constants here.
    p.envDiffusion = 1.0f;
    p.room = m_Room;
    p.roomHF = m_RoomHF;
    p.roomLF = m_RoomLF;
    p.decayTime = m_DecayTime;
    p.decayHFRatio = m_DecayHFRatio;
    p.decayLFRatio = 1.0f;
    p.reflections = m_Reflections;
    p.reflectionsDelay = m_ReflectionsDelay;
    p.reverb = m_Reverb;
    p.reverbDelay = m_ReverbDelay;
    p.modulationTime = 0.25f;
    p.modulationDepth = 0.0f;
    p.hfReference = m_HFReference;
    p.lfReference = m_LFReference;
    p.diffusion = m_Diffusion;
    p.density = m_Density;
    p.flags = 0x33F;
    return p;
}

void AudioReverbZone::ClampReverbZoneParameters()
{
    // The minimum is settled first because the maximum is then raised to it: -3 and -5 become 0
    // and 0, 20 and 15 become 20 and 20.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    // These three levels share one range with 0 as its top, so 500 becomes 0. The reflections and
    // reverb levels below may go above 0.
    for (int32_t* level : {&m_Room, &m_RoomHF, &m_RoomLF})
        *level = std::clamp<int32_t>(*level, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp<int32_t>(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp<int32_t>(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    ClampReverbZoneParameters();
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // For a preset with a table row, the row replaces the values just loaded; otherwise the record
    // comes from the loaded fields themselves. The call after it does nothing until a kit reverb
    // exists.
    LoadPresetValues(GetReverbProperties(m_ReverbPreset));
    ApplyZoneReverb();
}

void AudioReverbZone::MainThreadCleanup()
{
    ReleaseZoneReverb();
    // The list links to a node inside this object, so the node must leave before the object goes.
    m_ManagerNode.RemoveFromList();
    Super::MainThreadCleanup();
}

void AudioReverbZone::AddToManager()
{
    // The kit reverb comes first, so a zone in the list has one if the kit could make it. Without
    // a kit the zone still joins, and its updates do nothing.
    InitZoneReverb();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    // The pointer is kept, so the next AddToManager finds it in InitZoneReverb and skips
    // createReverb.
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(*this);
}

void AudioReverbZone::SetZoneReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // Going from preset 5 to 27 builds the record from the fields, which still hold row 5's values
    // unless they were changed since. The custom preset thus starts from the old one.
    LoadPresetValues(GetReverbProperties(preset));
}

void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    // A minimum above the maximum takes the maximum with it: 20 against a maximum of 15 makes both
    // 20.
    ClampReverbZoneParameters();
    ApplyZoneReverb();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    // The maximum never pulls the minimum down: 5 against a minimum of 10 ends as 10.
    ClampReverbZoneParameters();
    ApplyZoneReverb();
}

// Uses m_KitReverb without a test, so a caller must have checked it, as both callers here do. A
// zone without a transform sits at the origin.
void AudioReverbZone::Send3DAttributes()
{
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const AudioKit::Vector kitPosition = {position.x, position.y, position.z};
    CHECK_AUDIO_KIT_ERROR(m_KitReverb->set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance), kZoneSource,
                          "m_Reverb->set3DAttributes(&pos, m_MinDistance, m_MaxDistance)");
}

void AudioReverbZone::ApplyZoneReverb()
{
    if (m_KitReverb == nullptr)
        return;
    Send3DAttributes();
    // For presets with a row this is the row itself, not the fields, so edited fields are heard
    // only with a preset that has none.
    const ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    CHECK_AUDIO_KIT_ERROR(m_KitReverb->setProperties(&properties), kZoneSource, "m_Reverb->setProperties(&prop)");
}

void AudioReverbZone::UpdateZonePosition()
{
    if (m_KitReverb != nullptr)
        Send3DAttributes();
}

void AudioReverbZone::InitZoneReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr)
        return;
    // Made only once: a later call finds the pointer set and goes on to re-activate it. After a
    // failure the pointer is set back to null, whatever the kit left in it, because null is what
    // the other methods test.
    if (m_KitReverb == nullptr &&
        CHECK_AUDIO_KIT_ERROR(system->createReverb(&m_KitReverb), kZoneSource,
                              "GetAudioManager().GetKitSystem()->createReverb(&m_Reverb)") != AudioKit::kOk)
        m_KitReverb = nullptr;
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->setActive(true);
    ApplyZoneReverb();
    // Comes last, so that this kit update already sees the position and properties just sent.
    system->update();
}

void AudioReverbZone::ReleaseZoneReverb()
{
    if (m_KitReverb != nullptr)
        m_KitReverb->release();
    // Null makes the later sends do nothing and lets InitZoneReverb make a new reverb.
    m_KitReverb = nullptr;
}

template<class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // All the settings are transferred, the preset's values included, because for a preset without
    // a row they are the only copy. The kit reverb and the list node are not.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

IMPLEMENT_REGISTER_CLASS(AudioReverbZone)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
