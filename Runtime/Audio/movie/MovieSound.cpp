// The movie's sound queue and the kit unit that plays it.
#include "Runtime/Audio/movie/MovieSound.h"

#include <algorithm>
#include <vector>
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// Takes the whole block or nothing, so a refused caller can offer the same samples again. The size
// is given in bytes, two per sample.
bool MovieAudioQueue::Push(const int16_t* samples, size_t bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if ((m_Samples.size() * 2 + bytes) > kCapacityBytes)
        return false;
    m_Samples.insert(m_Samples.end(), samples, samples + bytes / 2);
    return true;
}

// The phase is reset with the samples, so that the next sound starts exactly on its first frame.
void MovieAudioQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Samples.clear();
    m_Phase = 0;
    m_FramesPlayed = 0;
}

size_t MovieAudioQueue::QueuedBytes() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Samples.size() * 2;
}

int64_t MovieAudioQueue::FramesPlayed() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_FramesPlayed;
}

// Converts the queue to the output's rate and channel count, consuming frames as it goes. The lock
// is held throughout, so a Push or Clear cannot change the samples midway.
void MovieAudioQueue::Pull(float* out, unsigned frames, int outChannels, int outRate)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Queued frames to advance per output frame: 44100 Hz sound on a 48000 Hz output gives
    // 0.91875.
    const double step = double(m_Rate) / double(std::max(outRate, 1));
    const size_t width = size_t(m_Channels);
    for (unsigned f = 0; f < frames; ++f, out += outChannels)
    {
        const size_t queuedFrames = m_Samples.size() / width;
        if (queuedFrames == 0)
        {
            // An empty queue gives silence and leaves the phase and the played count alone.
            std::fill(out, out + outChannels, 0.0f);
            continue;
        }
        // Linear interpolation between the first two queued frames.
        const float t = float(m_Phase);
        for (int c = 0; c < outChannels; ++c)
        {
            // Output channels beyond the source's wrap around: mono reaches every speaker, and
            // stereo on six outputs is laid out 0, 1, 0, 1, 0, 1.
            const size_t source = size_t(c) % width;
            const float a = m_Samples[source] / 32768.0f;
            const float b = queuedFrames > 1 ? m_Samples[width + source] / 32768.0f : a;
            out[c] = a + (b - a) * t;
        }
        m_Phase += step;
        // Whole frames leave the queue and the fraction stays. With a step of 0.91875 the phase
        // goes to 0.91875, then 1.8375, where one frame is removed and 0.8375 remains. The minimum
        // keeps the erase within the queue.
        const size_t whole = std::min(size_t(m_Phase), queuedFrames);
        m_Phase -= double(whole);
        m_Samples.erase(m_Samples.begin(), m_Samples.begin() + ptrdiff_t(whole * width));
        m_FramesPlayed += int64_t(whole);
    }
}

namespace
{
struct MovieUnit
{
    // Shared ownership keeps the queue alive for the mixer for as long as the unit exists.
    std::shared_ptr<MovieAudioQueue> queue;
    int outRate = 48000;
};

AudioKit::Result ReadMovieUnit(AudioKit::DSPState* state, float*, float* out, unsigned length, int, int outChannels)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    MovieUnit* unit = static_cast<MovieUnit*>(data);
    if (unit == nullptr)
        return AudioKit::kOk;
    unit->queue->Pull(out, length, outChannels, unit->outRate);
    return AudioKit::kOk;
}

// Every unit's state lives here until its channel goes away (or the process ends, for a
// channel the kit dropped while closing).
std::vector<std::unique_ptr<MovieUnit>>& LiveMovieUnits()
{
    static std::vector<std::unique_ptr<MovieUnit>> units;
    return units;
}

void ReleaseMovieUnit(void* owner, SoundChannelInstance*)
{
    AudioKit::DSP* dsp = static_cast<AudioKit::DSP*>(owner);
    // The state's address is fetched before the unit is released, and the state is freed last,
    // since the kit may read through it until then.
    void* data = nullptr;
    dsp->getUserData(&data);
    dsp->release();
    std::vector<std::unique_ptr<MovieUnit>>& units = LiveMovieUnits();
    units.erase(std::remove_if(units.begin(), units.end(),
                               [data](const std::unique_ptr<MovieUnit>& unit) { return unit.get() == data; }),
                units.end());
}
} // namespace

SoundChannel PlayMovieAudioQueue(const std::shared_ptr<MovieAudioQueue>& queue, bool paused)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    if (system == nullptr || queue == nullptr)
        return SoundChannel();
    AudioKit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "Movie");
    description.read = &ReadMovieUnit;
    // The vector holds pointers, so a state's address given to the kit stays the same when the
    // vector grows.
    LiveMovieUnits().push_back(std::make_unique<MovieUnit>(MovieUnit{queue, 48000}));
    MovieUnit* unit = LiveMovieUnits().back().get();
    description.userdata = unit;
    system->getSoftwareFormat(&unit->outRate, nullptr, nullptr, nullptr, nullptr, nullptr);
    AudioKit::DSP* dsp = nullptr;
    if (system->createDSP(&description, &dsp) != AudioKit::kOk || dsp == nullptr)
    {
        LiveMovieUnits().pop_back();
        return SoundChannel();
    }
    dsp->setUserData(unit);
    AudioKit::Channel* kitChannel = nullptr;
    // Started paused, so that nothing is pulled before the channel object is complete; the
    // caller's wish is passed to SoundChannel::Create instead.
    if (system->playDSP(AudioKit::kChannelFree, dsp, true, &kitChannel) != AudioKit::kOk)
    {
        dsp->release();
        LiveMovieUnits().pop_back();
        return SoundChannel();
    }
    SoundChannel channel = SoundChannel::Create(SoundHandle(), paused);
    // The owner and the callback are in place before the kit channel is attached, so the instance
    // does not hold one without the means to free the unit.
    channel.GetInstance()->m_Owner = dsp;
    channel.GetInstance()->m_OnDestroyed = &ReleaseMovieUnit;
    channel.GetInstance()->SetKitChannel(kitChannel);
    return channel;
}
