#pragma once
// AudioReverbFilter (class 164): the kit's SFX reverb unit in the chain of the source or listener
// on its game object. With a preset from 0 to 26 the preset's values replace the component's
// own at every update; preset 27 uses the component's values.
#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    REGISTER_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioReverbFilter)

public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    // ApplyReverbParameters: the preset's values into the fields, then the fields to the unit.
    void Update() override;
    void SetReverbPreset(int preset);

    float m_DryLevel, m_Room, m_RoomHF, m_RoomRolloff, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel;
    float m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF;
    float m_LFReference;
    int32_t m_ReverbPreset;
};
