// The audio manager's component lists (sources, scheduled sources, listeners, reverb zones) and
// the frame work that walks them: each walk takes a snapshot first, so members may leave the list
// while it runs.
#include <vector>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// The members of a component list, so that the walk survives members leaving it.
template<class T> std::vector<T*> Snapshot(List<ListNode<T>>& list)
{
    std::vector<T*> members;
    for (ListNode<T>& node : list)
        members.push_back(node.GetData());
    return members;
}
} // namespace

// Times pauses in DSP ticks, with m_PauseStartTicks at 0 meaning that no pause is being timed. The
// first call that finds the manager paused stamps the clock, and the first one after it resumes
// adds the span: paused at tick 48000 and resumed at 96000 adds 48000 to the total.
void AudioManager::UpdatePauseState()
{
    const uint64_t clock = GetDSPClock();
    if (IsPaused())
    {
        if (m_PauseStartTicks == 0)
            m_PauseStartTicks = clock;
    }
    else if (m_PauseStartTicks != 0)
    {
        m_AccumulatedPauseTicks += clock - m_PauseStartTicks;
        m_PauseStartTicks = 0;
    }
    for (AudioSource* source : Snapshot(m_Sources))
        source->UpdatePauseState();
}

void AudioManager::Update()
{
    if (m_KitSystem == nullptr)
        return;
    // Mixers join here as they are built.
    ReleaseOrphanAudioCustomFilters();
    ProcessScheduledSources();
    for (AudioListener* listener : Snapshot(m_Listeners))
        listener->Update();
    for (AudioSource* source : Snapshot(m_Sources))
        source->Update();
    for (AudioReverbZone* zone : Snapshot(m_ReverbZones))
        zone->Update();
    // Without a time manager the mixers are still updated, with a step of zero seconds.
    TimeManager* time = GetTimeManagerPtr();
    UpdateMixers(time != nullptr ? time->GetDeltaTime() : 0.0f);
    AudioClockRecord& record = GetAudioClockRecord();
    int rate = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    record.sampleRate = uint32_t(rate);
    record.flags |= 1u;
    m_KitSystem->update();
    if (m_ResetRequested)
    {
        // The request is cleared before the reset, so one raised while the reset runs is kept for
        // the next frame.
        m_ResetRequested = false;
        ResetSystem();
    }
    // ResetSystem has already told the scripts of its own change, so after a reset this returns at
    // once unless a new change is pending.
    InvokeOnAudioConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_KitSystem == nullptr)
        return;
    for (AudioListener* listener : Snapshot(m_Listeners))
        listener->FixedUpdate();
    for (AudioSource* source : Snapshot(m_Sources))
        source->FixedUpdate();
}

void AudioManager::ProcessScheduledSources()
{
    // One clock reading serves the whole batch, so sources scheduled with equal delays in the same
    // frame get the same start tick.
    const uint64_t clock = GetDSPClock();
    for (AudioSource* source : Snapshot(m_ScheduledSources))
    {
        if (source->m_RequestedDelay != 0.0 && source->m_Channel.IsValid())
        {
            // The kit takes the 64-bit start tick as two 32-bit halves, high half first: tick
            // 4294967301 is passed as 1 and 5.
            const uint64_t start = ScheduledStartClock(source->m_RequestedDelay, clock);
            source->m_Channel->setDelay(AudioKit::kDelayDspClockStart, uint32_t(start >> 32), uint32_t(start));
            source->m_HasScheduledStartDelay = true;
        }
        m_Sources.push_back(source->m_ManagerNode);
        source->UpdatePauseState();
    }
    m_ScheduledSources.clear();
}

void AudioManager::AddAudioSource(AudioSource& source) { m_Sources.push_back(source.m_ManagerNode); }

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    source.m_ManagerNode.RemoveFromList();
    source.m_ScheduledNode.RemoveFromList();
}

void AudioManager::UnscheduleAudioSource(AudioSource& source) { source.m_ScheduledNode.RemoveFromList(); }

void AudioManager::ScheduleAudioSource(AudioSource& source, double time)
{
    // Leaving the list first lets a source be scheduled again: it stands in the list once, at the
    // end, with the new time.
    source.m_ScheduledNode.RemoveFromList();
    source.m_RequestedDelay = time;
    m_ScheduledSources.push_back(source.m_ScheduledNode);
}

void AudioManager::AddReverbZone(AudioReverbZone& zone)
{
    if (!zone.m_ManagerNode.IsInList())
        m_ReverbZones.push_back(zone.m_ManagerNode);
}

void AudioManager::RemoveReverbZone(AudioReverbZone& zone) { zone.m_ManagerNode.RemoveFromList(); }

void AudioManager::AddAudioListener(AudioListener& listener) { m_Listeners.push_back(listener.m_ManagerNode); }

void AudioManager::RemoveAudioListener(AudioListener& listener) { listener.m_ManagerNode.RemoveFromList(); }

AudioListener* AudioManager::GetActiveListener() const
{
    // The listener added last is the active one; when it leaves, the one added before it takes
    // over.
    return m_Listeners.empty() ? nullptr : m_Listeners.back().GetData();
}
