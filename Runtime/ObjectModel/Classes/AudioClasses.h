#pragma once
// Stand-ins for the mixer (the audio library replaces them; sources, listeners, clips, filters
// and reverb zones are its own already; the movie and camera textures the audio module
// registers are the textures library's). Each is the least that lets the class be registered and produced: its
// identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(AudioMixer, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioMixerSnapshot, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioMixerGroup, NamedObject, REGISTER_CLASS)
