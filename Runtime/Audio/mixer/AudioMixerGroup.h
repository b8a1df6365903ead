#pragma once
// AudioMixerGroup (class 273) and AudioMixerSnapshot (class 272): the small assets through which
// scripts and audio sources name parts of a mixer. A group is matched to its mixer's constant by
// its GUID (m_GroupID) and forms, through m_Children, the hierarchy the mixer's group search
// walks; a snapshot is matched by its name (renaming it breaks the match; its GUID is not used).
// Objects made at run time get a fresh GUID, which no constant knows.
#include <vector>
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    REGISTER_CLASS(AudioMixerGroup, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AudioMixerGroup)

public:
    AudioMixerGroup(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::vector<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
};

class AudioMixerSnapshot : public NamedObject
{
    REGISTER_CLASS(AudioMixerSnapshot, NamedObject)
    DECLARE_OBJECT_SERIALIZE(AudioMixerSnapshot)

public:
    AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Moves the snapshot's mixer towards it over `time` seconds (AudioMixer.cpp).
    void TransitionTo(float time);

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;
};
