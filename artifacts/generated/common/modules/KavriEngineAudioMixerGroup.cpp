// KavriEngine.Audio.AudioMixerGroup: its mixer.
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Lets a script go from a mixer group to its mixer, by resolving the group's m_AudioMixer
// reference and wrapping the result.
MonoObject* AudioMixerGroup_Get_Custom_PropAudioMixer(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<AudioMixer*>(ScriptingSelf<AudioMixerGroup>(self).m_AudioMixer));
}
} // namespace
