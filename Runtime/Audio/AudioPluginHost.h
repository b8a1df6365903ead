#pragma once
// The native audio plug-in host: turns audio effect definitions (AudioPluginInterface.h), from
// plug-ins or from the engine itself, into kit DSP units, each with its own effect state, and
// forwards the kit's processing of a unit to the definition's callbacks. It also keeps the
// registry of the definitions that the loaded plug-ins offer, refreshed on request.
//
// The kit calls the process function on its mixer thread; everything else here runs on the
// main thread. A definition must outlive every effect made from it: the host copies its record,
// parameter table and description texts, but keeps calling its callbacks.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Audio/AudioPluginInterface.h"

namespace AudioKit
{
class System;
class DSP;
} // namespace AudioKit

struct AudioPluginEffectDescription;
struct AudioPluginEffectState;

class AudioPluginEffect
{
public:
    // An effect for the definition; `withInstanceList` keeps the live states so Release can
    // release every unit still made from it.
    static AudioPluginEffect* Create(const KavriAudioEffectDefinition& definition, bool withInstanceList);
    // A kit unit with a fresh state (effect data and side-chain buffer as given), or null when
    // the kit refuses it or the create callback fails.
    AudioKit::DSP* CreateDSP(AudioKit::System* system, void* effectData, float* sideChainBuffer);
    // Releases every live unit (with an instance list), then the effect itself.
    void Release();

    const KavriAudioEffectDefinition& GetDefinition() const;
    const char* GetName() const;
    bool seen = false;

private:
    AudioPluginEffect() = default;
    ~AudioPluginEffect();
    std::shared_ptr<AudioPluginEffectDescription> m_Description;
    bool m_HasInstanceList = false;
    std::vector<AudioPluginEffectState*> m_Instances;
    friend struct AudioPluginEffectState;
    friend void ReleaseAudioPluginDSP(AudioKit::DSP* dsp);
};

// Releases a unit made by the host: the definition's release callback runs, the state is freed,
// then the unit. Units the host did not make are simply released.
void ReleaseAudioPluginDSP(AudioKit::DSP* dsp);
// The host's state of a unit it made (null for other units).
KavriAudioEffectState* GetAudioPluginEffectState(AudioKit::DSP* dsp);
// Sets or reads a parameter of a host unit through its definition (a failing callback gives the
// kit's "unsupported", 80); other units take the kit's own parameter calls.
int SetAudioPluginParameter(AudioKit::DSP* dsp, int index, float value);
int GetAudioPluginParameter(AudioKit::DSP* dsp, int index, float* value);
// The reset and set-position callbacks of a host unit (0 for other units).
int ResetAudioPluginDSP(AudioKit::DSP* dsp);
int SetAudioPluginPosition(AudioKit::DSP* dsp, unsigned position);

// What the host reaches of the loaded native plug-ins, filled by the layer that loads them.
struct AudioPluginHostHooks
{
    int (*getPluginCount)() = nullptr;
    // Plug-in `index`'s definitions (its entry point's answer; 0 without one).
    int (*getDefinitions)(int index, KavriAudioEffectDefinition*** definitions) = nullptr;
};
AudioPluginHostHooks& GetAudioPluginHostHooks();

// Refreshes the registry from the loaded plug-ins (new definitions are added, ones no plug-in
// offers any longer are released with their units) and answers it.
const std::vector<AudioPluginEffect*>& GetRegisteredAudioEffectDefinitions();
// Releases every registered effect (at exit).
void ClearRegisteredAudioEffectDefinitions();
