#include "Runtime/ObjectModel/Classes/AudioClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(AudioBehaviour)
IMPLEMENT_PLACEHOLDER_CLASS(AudioListener)
IMPLEMENT_PLACEHOLDER_CLASS(AudioSource)
IMPLEMENT_PLACEHOLDER_CLASS(SampleClip)
IMPLEMENT_PLACEHOLDER_CLASS(AudioClip)
IMPLEMENT_PLACEHOLDER_CLASS(AudioFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioReverbFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioHighPassFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioChorusFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioEchoFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioLowPassFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioDistortionFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioReverbZone)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixer)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerSnapshot)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerGroup)

void RegisterAudioStandIns()
{
    SetClassRegistrations({
        {ClassID(AudioBehaviour), &RegisterClass_AudioBehaviour},
        {ClassID(AudioListener), &RegisterClass_AudioListener},
        {ClassID(AudioSource), &RegisterClass_AudioSource},
        {ClassID(SampleClip), &RegisterClass_SampleClip},
        {ClassID(AudioClip), &RegisterClass_AudioClip},
        {ClassID(AudioFilter), &RegisterClass_AudioFilter},
        {ClassID(AudioReverbFilter), &RegisterClass_AudioReverbFilter},
        {ClassID(AudioHighPassFilter), &RegisterClass_AudioHighPassFilter},
        {ClassID(AudioChorusFilter), &RegisterClass_AudioChorusFilter},
        {ClassID(AudioEchoFilter), &RegisterClass_AudioEchoFilter},
        {ClassID(AudioLowPassFilter), &RegisterClass_AudioLowPassFilter},
        {ClassID(AudioDistortionFilter), &RegisterClass_AudioDistortionFilter},
        {ClassID(AudioReverbZone), &RegisterClass_AudioReverbZone},
        {ClassID(AudioMixer), &RegisterClass_AudioMixer},
        {ClassID(AudioMixerSnapshot), &RegisterClass_AudioMixerSnapshot},
        {ClassID(AudioMixerGroup), &RegisterClass_AudioMixerGroup},
    });
}
