/*
 * Gives mixer groups and snapshots their identity and their serialized fields: objects created
 * from code get a new GUID on awakening, while loaded ones keep the GUID that Transfer read.
 */
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

AudioMixerGroup::AudioMixerGroup(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without this test, loading would replace the stored GUID and the group would no longer match
    // its entry in the mixer's constant.
    if ((mode & kCreatedFromCodeAwakeFromLoad) != 0)
        m_GroupID.Init();
}

template<class TransferFunction> void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the names under which the fields are serialized, so changing one cuts the
    // link to data already saved.
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

AudioMixerSnapshot::AudioMixerSnapshot(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void AudioMixerSnapshot::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kCreatedFromCodeAwakeFromLoad) != 0)
        m_SnapshotID.Init();
}

template<class TransferFunction> void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

IMPLEMENT_REGISTER_CLASS(AudioMixerGroup)
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)
IMPLEMENT_REGISTER_CLASS(AudioMixerSnapshot)
IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
