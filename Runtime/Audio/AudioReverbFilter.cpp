/*
 * Keeps the settings of a reverb filter and sends them to the kit's reverb unit as numbered
 * parameters. The constructor chooses the unit type and the defaults, and CheckConsistency brings
 * the fields it covers into range. Update first copies the chosen preset, if there is one, over
 * the fields and then sends them all. A preset therefore replaces the stored values themselves,
 * not just what the unit hears.
 */
#include "Runtime/Audio/AudioReverbFilter.h"
#include <algorithm>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = AudioKit::kDspTypeSfxReverb;
    Reset();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = m_Room = m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    // The lowest level CheckConsistency allows, so reflections start at their minimum while the
    // reverb level starts at 0.
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReverbPreset = kReverbPresetUser;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomRolloff, &m_RoomLF})
        *level = std::clamp(*level, -10000.0f, 0.0f);
    // The lower bound keeps the decay above zero: 0 becomes 0.1, and 25 becomes 20.
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Update()
{
    // A null preset leaves the fields as they are. The dry level and the reflections delay are not
    // taken from a preset, so they keep their own values either way.
    if (const ReverbProperties* preset = GetReverbPreset(m_ReverbPreset))
    {
        m_Room = float(preset->room);
        m_RoomHF = float(preset->roomHF);
        m_RoomLF = float(preset->roomLF);
        m_ReflectionsLevel = float(preset->reflections);
        m_ReverbLevel = float(preset->reverb);
        m_DecayTime = preset->decayTime;
        m_DecayHFRatio = preset->decayHFRatio;
        m_ReverbDelay = preset->reverbDelay;
        m_HFReference = preset->hfReference;
        m_LFReference = preset->lfReference;
        m_Diffusion = preset->diffusion;
        m_Density = preset->density;
    }
    // The position in this array is the unit's parameter index: 0 is the dry level, 3 the decay
    // time and 13 the low-frequency reference. Moving an entry would send its value to another
    // parameter.
    const float values[14] = {
        m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetDSPParameter(i, values[i]);
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
    // Takes effect at once. Changing later to a number without a preset keeps the values the last
    // preset wrote; the earlier ones are not restored.
    m_ReverbPreset = preset;
    Update();
}

// The names identify the fields in stored data, so renaming one would lose its saved value. The
// order is separate from the parameter order in Update: the reflections delay comes near the end
// here but is parameter 6 there.
template<class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

IMPLEMENT_REGISTER_CLASS(AudioReverbFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
