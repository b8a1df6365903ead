#include "Runtime/ObjectModel/Classes/AudioClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// The three are siblings directly under NamedObject, so none of them holds a reference to a mixer,
// group or snapshot.
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixer)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerSnapshot)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerGroup)

void RegisterAudioStandIns()
{
    SetClassRegistrations({
        {ClassID(AudioMixer), &RegisterClass_AudioMixer},
        {ClassID(AudioMixerSnapshot), &RegisterClass_AudioMixerSnapshot},
        {ClassID(AudioMixerGroup), &RegisterClass_AudioMixerGroup},
    });
}
