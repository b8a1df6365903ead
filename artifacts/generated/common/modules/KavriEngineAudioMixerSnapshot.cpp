// KavriEngine.Audio.AudioMixerSnapshot: its mixer, and a transition of the mixer to it.
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
MonoObject* AudioMixerSnapshot_Get_Custom_PropAudioMixer(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(
        static_cast<AudioMixer*>(ScriptingSelf<AudioMixerSnapshot>(self).m_AudioMixer));
}

void AudioMixerSnapshot_CUSTOM_TransitionTo(MonoObject* self, float timeToReach)
{
    ScriptingSelf<AudioMixerSnapshot>(self).TransitionTo(timeToReach);
}
} // namespace
