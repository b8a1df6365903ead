#pragma once
// Script filters: a script component whose class has "OnAudioFilterRead(float[] data, int
// channels)" gets a kit DSP unit whose read callback hands every block to that method, on the
// thread that mixes (the mixer thread of a real-time output). The audio source or the listener
// of the game object puts the unit in its chain, like a built-in filter's; a source without a
// clip plays the first script filter's output as its sound.
//
// The filters are kept here by the behaviour's instance ID (main thread), made when a source or
// listener first asks, and released when the kit stops or once their behaviour is gone (checked
// every frame). The callback finds the behaviour by its ID under the object registry's lock and
// holds that lock for the call, so the behaviour cannot be destroyed while its method runs; a
// behaviour that is gone or disabled passes the block through unchanged.
#include "Runtime/ObjectModel/GameObject/Component.h"

namespace AudioKit
{
class DSP;
}
class AudioSource;
class AudioListener;

struct AudioCustomFilter
{
    int behaviourID = 0;
    AudioKit::DSP* dsp = nullptr;
    AudioSource* playingSource = nullptr; // the source that plays the unit as its sound
    AudioListener* listener = nullptr;    // the listener whose chain holds the unit
    void* scriptDomain = nullptr;         // the scripting domain current when the unit was made
};

// The script filter of a component: null when it is not a script with "OnAudioFilterRead" on an
// active game object, or without a running kit. With `create` the filter and its unit are made
// when missing; the unit's bypass follows the component's enabled state.
AudioCustomFilter* GetAudioCustomFilter(Kavri::Component& component, bool create);
// The filter whose unit this is; null for other units.
AudioCustomFilter* FindAudioCustomFilter(AudioKit::DSP* dsp);
// Releases the units of behaviours that are gone (each frame), or every unit (the kit stops).
void ReleaseOrphanAudioCustomFilters();
void ReleaseAllAudioCustomFilters();
