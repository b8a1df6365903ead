// The audio source's playback: its groups and routing, the filter chain, play, one-shots, stop,
// pause and the play position.
#include <vector>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/movie/MoviePlayback.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/SaturatedConversion.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

using AudioKit::ChannelGroup;
using AudioKit::DSP;

namespace
{
const char* const kSourceSource = "Runtime/Audio/AudioSource";

void OnSourceChannelDestroyed(void* owner, SoundChannelInstance* instance)
{
    static_cast<AudioSource*>(owner)->OnChannelDestroyed(instance);
}

// A filter component added to the game object joins the chain at once if the source already has
// its wet group; without one the call does nothing, and the next play builds the chain.
void OnSourceDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AddFilterDSPsToWetGroup();
}

const char* const kSharedScriptFilterWarning =
    "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are "
    "instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or "
    "AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to "
    "this.";

// The filter units of the game object's components, in component order: built-in filters' and
// script filters' (made with `create`; those the listener already holds are left out).
std::vector<DSP*> CollectFilterDSPs(Kavri::GameObject& gameObject, bool create = true)
{
    // With `create` false only script filters that already have a unit are found. Stop asks this
    // way, so that taking the chain apart does not make new units.
    std::vector<DSP*> units;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavri::Component& component = gameObject.GetComponentAtIndex(i);
        if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&component))
        {
            if (DSP* dsp = filter->GetDSP())
                units.push_back(dsp);
        }
        else if (AudioCustomFilter* script = GetAudioCustomFilter(component, create))
        {
            // A script filter has a single unit. Putting one the listener holds into a source's
            // chain would first remove it from the listener's.
            if (script->listener == nullptr)
                units.push_back(script->dsp);
        }
    }
    return units;
}

void SetOwner(SoundChannel& channel, AudioSource* source)
{
    // Owner and callback are set and cleared together. With a null source the instance can end
    // without calling back into the source.
    channel->m_Owner = source;
    channel->m_OnDestroyed = source != nullptr ? &OnSourceChannelDestroyed : nullptr;
}
} // namespace

float AudioSourceRolloffCallback(AudioKit::Channel* channel, float distance)
{
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != AudioKit::kOk)
        return 1.0f;
    SoundChannelInstance* instance =
        static_cast<SoundChannelInstance*>(SoundUserDataGeneric::Get(userData, "SoundChannelInstance"));
    // m_Owner is an untyped pointer. The callback's address shows that SetOwner set it, so the
    // cast to AudioSource below is valid; a channel owned by something else gets a gain of 1.
    if (instance == nullptr || instance->m_OnDestroyed != &OnSourceChannelDestroyed || instance->m_Owner == nullptr)
        return 1.0f;
    return static_cast<const AudioSource*>(instance->m_Owner)->GetRolloffGain(distance);
}

void AudioSource::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(AudioSource), kDidAddComponent, &OnSourceDidAddComponent,
                                              ClassID(Component));
}

bool AudioSource::IsActiveAndEnabled() const { return IsAddedToManager(); }

void AudioSource::AddToManager()
{
    // Outside a playing world, joining the manager starts no sound.
    if (m_PlayOnAwake && Kavri::IsWorldPlaying)
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    // Sounds stop before the groups they play into are released.
    Stop(true);
    ReleaseFiltersAndGroups();
}

void AudioSource::CreateGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetKitSystem() == nullptr)
        return;
    // Play and PlayOneShot both come through here, so a group is made only when it is missing,
    // while the routing is applied each time. If the kit makes no group, the pointer stays null
    // and ApplyRouting returns early.
    if (m_dryGroup == nullptr)
        CHECK_AUDIO_KIT_ERROR(manager->GetKitSystem()->createChannelGroup("ASrcDryGroup", &m_dryGroup), kSourceSource,
                              "GetAudioManager().GetKitSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (m_wetGroup == nullptr)
        CHECK_AUDIO_KIT_ERROR(manager->GetKitSystem()->createChannelGroup("ASrcWetGroup", &m_wetGroup), kSourceSource,
                              "GetAudioManager().GetKitSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    ApplyRouting();
    // A mixer that suspended itself wakes, with every mixer its output leads to.
    if (AudioMixerGroup* group = dynamic_pptr_cast<AudioMixerGroup>(static_cast<Object*>(OutputAudioMixerGroup)))
        if (AudioMixer* mixer = group->m_AudioMixer)
            mixer->WakeOutputChain();
}

AudioKit::ChannelGroup* AudioSource::GetMixerGroupOutput() const
{
    AudioMixerGroup* group = dynamic_pptr_cast<AudioMixerGroup>(static_cast<Object*>(OutputAudioMixerGroup));
    AudioMixer* mixer = group != nullptr ? static_cast<AudioMixer*>(group->m_AudioMixer) : nullptr;
    // A break anywhere in the way from source to group to mixer ends in null, and ApplyRouting
    // then chooses by the listener flags.
    return mixer != nullptr ? mixer->GetGroupForOutput(group->m_GroupID) : nullptr;
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    // Compares instance IDs, with 0 for no group, so setting the current group again does not
    // re-route.
    if (OutputAudioMixerGroup.GetInstanceID() == (group != nullptr ? group->GetInstanceID() : 0))
        return;
    OutputAudioMixerGroup = group;
    ApplyRouting();
    if (group != nullptr)
        if (AudioMixer* mixer = group->m_AudioMixer)
            mixer->WakeOutputChain();
}

// Connects the groups as dry to wet to target, or as dry straight to target when effects are
// bypassed, which leaves the wet group and its filters out of the path. Each parent is asked for
// first, and a group is moved only if it hangs elsewhere. Calling this repeatedly therefore
// changes nothing once the routing is right.
void AudioSource::ApplyRouting()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || manager == nullptr)
        return;
    ChannelGroup* target = GetMixerGroupOutput();
    // A mixer group wins over both flags. Without one, the flags choose among four listener
    // groups: bypassing listener effects while not ignoring the listener volume, for example,
    // gives the NoFX_UseVolume group.
    if (target == nullptr)
        target = BypassListenerEffects ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                                                 : manager->GetChannelGroup_NoFX_UseVolume())
                                       : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                                                 : manager->GetChannelGroup_FX_UseVolume());
    if (target == nullptr)
        return;
    ChannelGroup* parent = nullptr;
    if (BypassEffects)
    {
        CHECK_AUDIO_KIT_ERROR(m_dryGroup->getParentGroup(&parent), kSourceSource,
                              "m_dryGroup->getParentGroup(&parentGroup)");
        if (parent != target)
            CHECK_AUDIO_KIT_ERROR(target->addGroup(m_dryGroup), kSourceSource, "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        CHECK_AUDIO_KIT_ERROR(m_dryGroup->getParentGroup(&parent), kSourceSource,
                              "m_dryGroup->getParentGroup(&parentGroup)");
        if (parent != m_wetGroup)
            CHECK_AUDIO_KIT_ERROR(m_wetGroup->addGroup(m_dryGroup), kSourceSource, "m_wetGroup->addGroup(m_dryGroup)");
        CHECK_AUDIO_KIT_ERROR(m_wetGroup->getParentGroup(&parent), kSourceSource,
                              "m_wetGroup->getParentGroup(&parentGroup)");
        if (parent != target)
            CHECK_AUDIO_KIT_ERROR(target->addGroup(m_wetGroup), kSourceSource, "newParentGroup->addGroup(m_wetGroup)");
    }
    // The units keep their place in the chain while bypassed and are only switched off, so ending
    // the bypass needs no rebuild.
    for (DSP* dsp : CollectFilterDSPs(GetGameObject()))
        dsp->setActive(!BypassEffects);
}

void AudioSource::AddFilterDSPsToWetGroup()
{
    if (m_wetGroup == nullptr)
        return;
    for (DSP* dsp : CollectFilterDSPs(GetGameObject()))
    {
        // This unit is the sound of the main channel, not a filter on it. Removing it here would
        // cut the sound off and put it into the chain.
        if (dsp == m_PlayingDSP)
            continue;
        // Each unit is taken out before it is added, so none is in the chain twice. Adding them
        // all again in component order also gives a late filter its proper place among the others.
        CHECK_AUDIO_KIT_ERROR(dsp->remove(), kSourceSource, "dsp->remove()");
        CHECK_AUDIO_KIT_ERROR(m_wetGroup->addDSP(dsp, nullptr), kSourceSource, "m_wetGroup->addDSP(dsp, 0)");
    }
}

void AudioSource::JoinNewScriptFilters()
{
    // A script component gets its class after it was added (and told the source), so a script
    // filter added while the source plays is found here, in the next frame.
    if (m_wetGroup == nullptr)
        return;
    Kavri::GameObject& gameObject = GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Kavri::Component& component = gameObject.GetComponentAtIndex(i);
        // The order of these tests matters. The component must not be a built-in filter, the call
        // with false must find no unit yet, and only then does the call with true try to make one.
        // A filter already in the chain fails the second test, so the chain is not rebuilt every
        // frame.
        if (dynamic_pptr_cast<AudioFilter>(&component) == nullptr &&
            GetAudioCustomFilter(component, false) == nullptr && GetAudioCustomFilter(component, true) != nullptr)
        {
            AddFilterDSPsToWetGroup();
            // One new filter is enough to stop the search, because the rebuild collects the units
            // of all components and makes any others that are still lacking.
            return;
        }
    }
}

void AudioSource::ReleaseFiltersAndGroups()
{
    // Must come first, while the groups and filter units that Stop works on still exist.
    Stop(true);
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    for (int i = 0; gameObject != nullptr && i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = dynamic_pptr_cast<AudioFilter>(&gameObject->GetComponentAtIndex(i)))
            filter->ReleaseDSP();
    if (m_dryGroup != nullptr)
        CHECK_AUDIO_KIT_ERROR(m_dryGroup->release(), kSourceSource, "m_dryGroup->release()");
    if (m_wetGroup != nullptr)
        CHECK_AUDIO_KIT_ERROR(m_wetGroup->release(), kSourceSource, "m_wetGroup->release()");
    // Null tells CreateGroups to make new groups at the next play.
    m_dryGroup = nullptr;
    m_wetGroup = nullptr;
}

AudioManager* AudioSource::ManagerToPlayWith()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Disabled audio is no mistake of the scene, so nothing is logged, unlike for a disabled
    // source below.
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    // Made only after the checks, so a source that may not play gets no groups.
    CreateGroups();
    return manager;
}

namespace
{
// The movie texture a clip plays the sound of, when that movie's data is damaged.
const MovieTexture* DamagedMovieOf(const AudioClip& clip)
{
    // Null when the clip has no movie playback, when its texture is not a MovieTexture, or when
    // the movie's data is intact.
    const MoviePlayback* playback = clip.GetMoviePlayback();
    const auto* movie = playback != nullptr ? dynamic_cast<const MovieTexture*>(playback->GetMovieTexture()) : nullptr;
    return movie != nullptr && movie->IsDataDamaged() ? movie : nullptr;
}
} // namespace

// Resumes a paused main channel if there is one. Otherwise it stops the old channel, gets a new
// one from the clip or, without a clip, from a script filter, sets it up fully and hands the
// source to the manager to start.
void AudioSource::Play(double delay)
{
    AudioManager* manager = ManagerToPlayWith();
    if (manager == nullptr)
        return;
    AudioClip* clip = GetClip();
    // Only an unloaded clip is asked to load; one in another state is left as it is.
    if (clip != nullptr && clip->GetLoadState() == SoundHandleShared::kUnloaded)
        clip->LoadAudioData();
    if (m_Channel.IsValid())
    {
        m_Channel->setChannelGroup(m_dryGroup);
        // The channel goes on from where it was, and `delay` is not used. A listener pause sets
        // this flag too; in that case UpdatePauseState sets it again, and the sound waits for the
        // listener.
        if (m_Channel->m_Paused)
        {
            ApplyAllParameters();
            m_Pause = false;
            UpdatePauseState();
            return;
        }
        // Only the main channel is replaced; one-shots play on.
        Stop(false);
    }
    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true);
        if (m_Channel.IsValid())
            SetOwner(m_Channel, this);
        else if (const MovieTexture* movie = DamagedMovieOf(*clip))
            WarnDamagedMovieClip(*clip, *movie);
        else if (clip->GetLoadState() != SoundHandleShared::kLoaded)
            WarnUnplayableClip(*clip);
    }
    else if (!PlayScriptFilter())
        return;
    // Without a clip and without any filter, PlayScriptFilter returns true but makes no channel,
    // and the method ends here.
    if (!m_Channel.IsValid())
        return;
    // Group, filters, parameters, position in space and play position are all in place before the
    // manager is told to schedule the source, so the sound does not start with old settings.
    m_Channel->setChannelGroup(m_dryGroup);
    AddFilterDSPsToWetGroup();
    ApplyAllParameters();
    UpdateChannel3D(m_Channel);
    // Starts at the position stored by SetTime or SetTimeSamples: after SetTimeSamples(44100) on a
    // stopped source, playback begins at sample 44100.
    m_Channel->SetPositionPCM(m_SamplePosition);
    manager->ScheduleAudioSource(*this, delay);
    m_Pause = false;
    UpdatePauseState();
}

bool AudioSource::PlayScriptFilter()
{
    const std::vector<DSP*> units = CollectFilterDSPs(GetGameObject());
    // No units can mean two things: there is no filter at all, which is no error, or the listener
    // holds the script filter, which gets a warning.
    if (units.empty())
    {
        // The script filter may be the listener's.
        for (int i = 0; i < GetGameObject().GetComponentCount(); ++i)
            if (AudioCustomFilter* script = GetAudioCustomFilter(GetGameObject().GetComponentAtIndex(i), false))
                if (script->listener != nullptr)
                {
                    WarningStringObject(kSharedScriptFilterWarning, GetInstanceID());
                    return false;
                }
        return true; // nothing to play
    }
    AudioCustomFilter* script = FindAudioCustomFilter(units.front());
    if (script == nullptr)
    {
        // Built-in filters cannot be played: they make no sound of their own.
        WarningString(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                             "audiosource (%s).",
                             GetGameObject().GetName()));
        return false;
    }
    AudioManager& manager = GetAudioManager();
    // The filter and the source now point at each other, and Stop clears both ends.
    // AddFilterDSPsToWetGroup knows from m_PlayingDSP to leave this unit alone.
    script->playingSource = this;
    m_PlayingDSP = script->dsp;
    // The unit may still be in the wet group's chain from earlier; it has to leave before it can
    // be the source of a channel.
    CHECK_AUDIO_KIT_ERROR(m_PlayingDSP->remove(), kSourceSource, "m_PlayingDSP->remove()");
    AudioKit::Channel* channel = nullptr;
    const AudioKit::Result result =
        manager.GetKitSystem()->playDSP(AudioKit::kChannelFree, m_PlayingDSP, true, &channel);
    // Running out of channels can happen in normal use, so it is a warning; other failures are
    // errors. Both end the attempt.
    if (result == AudioKit::kErrChannelAlloc)
        WarningString("Ran out of virtual channels. Sound will not be played.");
    else if (result != AudioKit::kOk)
        ErrorString(Format("Sound could not be played. Audio kit error: %s", AudioKit::ResultText(result)));
    if (result != AudioKit::kOk)
        return false;
    CHECK_AUDIO_KIT_ERROR(channel->setMode(AudioKit::kModeLoopNormal | AudioKit::kMode3D | AudioKit::kModeSoftware),
                          kSourceSource, "fmodChannel->setMode (mode)");
    // No clip is behind this sound, so the channel gets an empty sound handle and then the kit
    // channel. From here on Play, Stop and the pause code treat it like a clip's channel.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (m_Channel.IsValid())
    {
        m_Channel->SetKitChannel(channel);
        SetOwner(m_Channel, this);
    }
    return true;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerToPlayWith();
    if (manager == nullptr)
        return;
    if (clip.GetLoadState() == SoundHandleShared::kUnloaded)
        clip.LoadAudioData();
    // The list links the records themselves, so each one needs its own allocation. The source owns
    // it until OnChannelDestroyed takes it out and deletes it.
    OneShot* oneShot = KAVRI_NEW(OneShot, kMemAudio)();
    oneShot->channel = clip.CreateChannel(true);
    if (!oneShot->channel.IsValid())
    {
        // The record is not in the list yet, so it can simply be deleted.
        KAVRI_DELETE(oneShot, kMemAudio);
        return;
    }
    SoundChannelInstance& instance = *oneShot->channel.GetInstance();
    instance.m_IsOneShot = true;
    instance.m_OneShotVolumeScale = volumeScale;
    instance.UpdateVolume();
    // A one-shot has to end by itself, since its end is what frees its record. A looping clip
    // would otherwise play on until stopped.
    instance.SetLoop(false);
    SetOwner(oneShot->channel, this);
    AddFilterDSPsToWetGroup();
    if (m_dryGroup != nullptr)
        instance.setChannelGroup(m_dryGroup);
    const Vector3f position = QueryComponent<Transform>()->GetPosition();
    const AudioKit::Vector kitPosition = {position.x, position.y, position.z}, still = {0, 0, 0};
    // Gives the sound a place before it starts, with no velocity, instead of leaving it without
    // one until the next position update.
    instance.set3DAttributes(&kitPosition, &still);
    // Must come before the calls below: UpdatePauseState finds the one-shots through this list,
    // and a record missing from it would not be reached.
    m_OneShots.push_back(*oneShot);
    ApplyAllParameters();
    manager->AddAudioSource(*this);
    // The pause state belongs to the whole source, so a one-shot on a paused source also lets its
    // main channel go on.
    m_Pause = false;
    UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    m_HasScheduledEndDelay = false;
    if (m_Channel.IsValid())
    {
        SoundChannel stopping = m_Channel;
        // The owner is cleared before the channel stops, so OnChannelDestroyed is not called back
        // and does not change m_Channel in the middle of this method. The local copy keeps the
        // channel at hand for these calls.
        SetOwner(stopping, nullptr);
        stopping->Stop();
        m_Channel.Detach();
    }
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // Each one-shot's channel is stopped once; its record leaves when the instance ends.
        std::vector<SoundChannel> stopList;
        // Stopping a one-shot can call OnChannelDestroyed, which deletes its record from
        // m_OneShots. Walking that list while stopping would step onto a deleted record, so the
        // channels are copied out first.
        for (OneShot& oneShot : m_OneShots)
            if (oneShot.channel.IsValid())
                stopList.push_back(oneShot.channel);
        for (SoundChannel& channel : stopList)
            if (channel.IsValid())
                channel->Stop();
    }
    // Breaks the link PlayScriptFilter made in both directions, so that the unit can serve as an
    // ordinary filter or be played again.
    if (m_PlayingDSP != nullptr)
    {
        CHECK_AUDIO_KIT_ERROR(m_PlayingDSP->remove(), kSourceSource, "m_PlayingDSP->remove()");
        if (AudioCustomFilter* script = FindAudioCustomFilter(m_PlayingDSP))
            script->playingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // One-shots still sounding need the filters and the manager's updates. After Stop(false) with
    // two of them playing, the chain and the place in the manager's list stay.
    if (!m_OneShots.empty())
        return;
    if (GetGameObjectPtr() != nullptr && m_wetGroup != nullptr)
        for (DSP* dsp : CollectFilterDSPs(GetGameObject(), false))
            CHECK_AUDIO_KIT_ERROR(dsp->remove(), kSourceSource, "dsp->remove()");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
}

void AudioSource::Pause()
{
    m_Pause = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_Pause = false;
    UpdatePauseState();
}

bool AudioSource::IsPlaying() const
{
    if (!m_Channel.IsValid())
        return false;
    bool playing = false;
    if (m_Channel->isPlaying(playing) != AudioKit::kOk)
        return false;
    // Unless Pause was called, a channel that answers is enough. A source held up only by the
    // listener's pause therefore counts as playing.
    if (!m_Pause)
        return true;
    return playing && !m_Channel->m_Paused;
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool listenerPaused = manager != nullptr && manager->IsPaused(m_IgnoreListenerPause);
    // Two separate reasons to be silent: the source's own pause and the listener's. Ending one
    // does not end the other.
    const bool paused = m_Pause || listenerPaused;
    if (listenerPaused)
    {
        // Scheduled times are absolute DSP clock values, so the clock is noted when a listener
        // pause begins. A value other than 0 marks the pause as running, and repeated calls keep
        // the first one.
        if (m_PausedAtDSPClock == 0)
            m_PausedAtDSPClock = manager->GetDSPClock();
    }
    else if (m_PausedAtDSPClock != 0)
    {
        // Moves the scheduled times on by the length of the pause. Paused at clock 48000 and
        // resumed at 96000, a start set for 60000 moves to 108000, still 12000 after the resume.
        if (m_HasScheduledStartDelay || m_HasScheduledEndDelay)
            ShiftScheduledDelays(int64_t(manager->GetDSPClock() - m_PausedAtDSPClock));
        m_PausedAtDSPClock = 0;
    }
    if (m_Channel.IsValid())
    {
        // Main channel and one-shots get the same state; the flag is written before the channel is
        // told to act on it.
        m_Channel->m_Paused = paused;
        m_Channel->UpdatePauseState();
    }
    for (OneShot& oneShot : m_OneShots)
        if (oneShot.channel.IsValid())
        {
            oneShot.channel->m_Paused = paused;
            oneShot.channel->UpdatePauseState();
        }
}

void AudioSource::ShiftScheduledDelays(int64_t ticks)
{
    if (!m_Channel.IsValid())
        return;
    const AudioKit::DelayType types[2] = {AudioKit::kDelayDspClockStart, AudioKit::kDelayDspClockEnd};
    const bool wanted[2] = {m_HasScheduledStartDelay, m_HasScheduledEndDelay};
    for (int i = 0; i < 2; ++i)
    {
        uint32_t high = 0, low = 0;
        // Only delays that were set through the source are moved; one the kit cannot report is
        // skipped.
        if (!wanted[i] || m_Channel->getDelay(types[i], high, low) != AudioKit::kOk)
            continue;
        // The kit passes the clock as two 32-bit halves. They are joined before adding, so that a
        // carry reaches the upper half: 0xFFFFFF00 plus 0x200 gives a lower half of 0x100 and an
        // upper half one higher.
        const uint64_t clock = ((uint64_t(high) << 32) | low) + uint64_t(ticks);
        m_Channel->setDelay(types[i], uint32_t(clock >> 32), uint32_t(clock));
    }
}

void AudioSource::SetScheduledStartTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The delay is stored in the channel, so a call before Play has made one has no effect.
    if (!m_Channel.IsValid() || manager == nullptr)
        return;
    // The flag makes UpdatePauseState move this time after a listener pause.
    m_HasScheduledStartDelay = true;
    // A negative time counts as 0, and so does NaN, because its comparison is false.
    const uint64_t clock = manager->ScheduledStartClock(time > 0.0 ? time : 0.0, 0);
    m_Channel->setDelay(AudioKit::kDelayDspClockStart, uint32_t(clock >> 32), uint32_t(clock));
}

void AudioSource::SetScheduledEndTime(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_Channel.IsValid() || manager == nullptr)
        return;
    // Works like the start time, with its own flag, so that each of the two can be moved without
    // the other.
    m_HasScheduledEndDelay = true;
    const uint64_t clock = manager->ScheduledStartClock(time > 0.0 ? time : 0.0, 0);
    m_Channel->setDelay(AudioKit::kDelayDspClockEnd, uint32_t(clock >> 32), uint32_t(clock));
}

void AudioSource::OnChannelDestroyed(SoundChannelInstance* instance)
{
    // The main channel ended by itself or from outside; Stop clears the owner first and does not
    // come through here.
    if (m_Channel.GetInstance() == instance)
    {
        m_Channel.Detach();
        m_Channel = SoundChannel();
        m_HasScheduledStartDelay = false;
        // The source must not stay in line for a start whose channel is gone.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->UnscheduleAudioSource(*this);
        return;
    }
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        OneShot& oneShot = *it;
        // Besides the record of the ended instance, this also clears out any whose channel is no
        // longer valid.
        if (oneShot.channel.GetInstance() != instance && oneShot.channel.IsValid())
        {
            ++it;
            continue;
        }
        // The record leaves the list before it is deleted, and `it` already points to the next
        // one, so the loop does not touch freed memory.
        it = m_OneShots.erase(it);
        KAVRI_DELETE(&oneShot, kMemAudio);
    }
}

uint32_t AudioSource::GetTimeSamples() const
{
    // Without a channel the answer is the stored position, where the next Play starts.
    uint32_t position = m_SamplePosition;
    if (m_Channel.IsValid())
        m_Channel->GetPositionPCM(position);
    return position;
}

void AudioSource::SetTimeSamples(uint32_t samples)
{
    if (m_Channel.IsValid())
        m_Channel->SetPositionPCM(samples);
    // Stored even while a channel plays, because Play reads it when it makes a new channel.
    m_SamplePosition = samples;
}

double AudioSource::GetTime() const
{
    if (m_Channel.IsValid())
    {
        uint32_t milliseconds = 0;
        m_Channel->GetPositionMS(milliseconds);
        // A channel reports whole milliseconds, so the result is no finer than that.
        return double(milliseconds) / 1000.0;
    }
    AudioClip* clip = GetClip();
    // Without a channel the stored position is converted: 22050 samples at 44100 Hz are 0.5
    // seconds. The frequency test avoids a division by 0.
    return clip != nullptr && clip->GetFrequency() > 0 ? double(m_SamplePosition) / double(clip->GetFrequency()) : 0.0;
}

void AudioSource::WarnDamagedMovieClip(const AudioClip& clip, const MovieTexture& movie) const
{
    const Kavri::GameObject* owner = GetGameObjectPtr();
    WarningStringObject(Format("AudioSource on '%s' cannot play audio clip '%s': the data of its movie texture '%s' "
                               "is damaged",
                               owner != nullptr ? owner->GetName() : "", clip.GetName(), movie.GetName()),
                        GetInstanceID());
}

void AudioSource::WarnUnplayableClip(const AudioClip& clip) const
{
    const Kavri::GameObject* owner = GetGameObjectPtr();
    WarningStringObject(Format("AudioSource on '%s' cannot play audio clip '%s': its sound could not be loaded",
                               owner != nullptr ? owner->GetName() : "", clip.GetName()),
                        GetInstanceID());
}

void AudioSource::SetTime(double seconds)
{
    // A script's NaN or negative time is the start; a time past what 32 bits count, their end.
    if (m_Channel.IsValid())
        m_Channel->SetPositionMS(SaturatedTruncateToUInt32(seconds * 1000.0));
    AudioClip* clip = GetClip();
    // Keeps the start position for the next Play in samples: 1.5 seconds at 44100 Hz is 66150.
    // Without a clip there is no frequency to convert with, so it is 0.
    m_SamplePosition = clip != nullptr ? SaturatedTruncateToUInt32(seconds * double(clip->GetFrequency())) : 0;
}

void AudioSource::GetOutputData(float* data, int count, int channel) const
{
    // Without a kit channel `data` is left as the caller passed it, not filled with zeros.
    if (!m_Channel.IsValid() || m_Channel->GetKitChannel() == nullptr)
        return;
    m_Channel->GetKitChannel()->getWaveData(data, count, channel);
}

void AudioSource::GetSpectrumData(float* data, int count, int channel, int window) const
{
    if (!m_Channel.IsValid() || m_Channel->GetKitChannel() == nullptr)
        return;
    m_Channel->GetKitChannel()->getSpectrum(data, count, channel, window);
}

AudioClip* AudioSource::GetClip() const { return m_audioClip; }

void AudioSource::SetClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Setting the current clip again does not interrupt it.
    if (m_audioClip.GetInstanceID() == id)
        return;
    // Stops the main channel and the one-shots while the old clip is still set, so no channel of
    // it plays on under the new one.
    Stop(true);
    m_audioClip = clip;
}
