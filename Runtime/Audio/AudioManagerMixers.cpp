// The audio manager's list of mixers: their frame update and the routing they ask for.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"

void AudioManager::AddAudioMixer(AudioMixer& mixer)
{
    // A mixer already in the list is unlinked first, since a node can hold only one place; adding
    // it again moves it to the end.
    if (mixer.m_ManagerNode.IsInList())
        mixer.m_ManagerNode.RemoveFromList();
    m_Mixers.push_back(mixer.m_ManagerNode);
}

void AudioManager::UpdateMixers(float deltaTime)
{
    // The pointers are copied out so that no iterator into m_Mixers is live while Update runs. A
    // mixer added during an update first takes part in the next call.
    std::vector<AudioMixer*> mixers;
    for (ListNode<AudioMixer>& node : m_Mixers)
        mixers.push_back(node.GetData());
    for (AudioMixer* mixer : mixers)
        mixer->Update(deltaTime);
}

void AudioManager::ReapplyAllOutputs()
{
    std::vector<AudioSource*> sources;
    for (ListNode<AudioSource>& node : m_Sources)
        sources.push_back(node.GetData());
    for (AudioSource* source : sources)
        source->ApplyRouting();
    std::vector<AudioMixer*> mixers;
    for (ListNode<AudioMixer>& node : m_Mixers)
        mixers.push_back(node.GetData());
    for (AudioMixer* mixer : mixers)
        mixer->ApplyOutput();
}

void AudioManager::ReleaseMixersRoutedInto(AudioMixer& mixer)
{
    // Matches are gathered before the first release, so ReleaseRuntime never runs inside the walk
    // over m_Mixers.
    std::vector<AudioMixer*> routed;
    for (ListNode<AudioMixer>& node : m_Mixers)
    {
        AudioMixerGroup* output = node.GetData()->m_OutputGroup;
        // Mixers are matched by instance ID. The mixer itself is skipped, even when its output is
        // one of its own groups.
        if (output != nullptr && output->m_AudioMixer.GetInstanceID() == mixer.GetInstanceID() &&
            node.GetData() != &mixer)
            routed.push_back(node.GetData());
    }
    for (AudioMixer* other : routed)
        other->ReleaseRuntime();
}
