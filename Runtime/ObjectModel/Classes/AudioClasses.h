#pragma once
// Stand-ins for audio sources, listeners, clips, filters and the mixer (the audio-and-video work
// replaces them; the movie and camera textures the audio module registers are the textures
// library's). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(AudioBehaviour, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioListener, AudioBehaviour, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioSource, AudioBehaviour, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SampleClip, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioClip, SampleClip, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(AudioFilter, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioReverbFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioHighPassFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioChorusFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioEchoFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioLowPassFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioDistortionFilter, AudioFilter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(AudioReverbZone, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioMixer, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioMixerSnapshot, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(AudioMixerGroup, NamedObject, REGISTER_CLASS)
