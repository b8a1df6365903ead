#pragma once
// AudioFilter (class 181, abstract): a component whose kit DSP unit filters the sound of the
// audio source or the audio listener on its game object. The unit is made on first need
// (GetDSP), bypassed exactly while the component is not active and enabled, placed in a chain
// by the source or the listener, and released at clean-up (the kit then takes it out of its
// chain). Concrete filters push their settings to the unit in Update.
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

namespace AudioKit
{
class DSP;
}

class AudioFilter : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(AudioFilter, Behaviour)
    DECLARE_OBJECT_SERIALIZE(AudioFilter)

public:
    AudioFilter(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The unit, made when missing (bypassed while the component is disabled); null without a kit.
    AudioKit::DSP* GetDSP();
    AudioKit::DSP* GetExistingDSP() const { return m_DSP; }
    void ReleaseDSP();

protected:
    // Sends one parameter to the unit when it exists.
    void SetDSPParameter(int index, float value);

    int32_t m_DSPType; // the kit's DSP type; kNoDSP for none
    static const int32_t kNoDSP = 0x10000;

private:
    AudioKit::DSP* m_DSP;
};
