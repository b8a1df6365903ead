#pragma once
// The sound of a movie on its way to the audio kit: the decoder queues blocks of 16-bit
// interleaved samples (at most 64 KiB wait), and a kit unit played on a channel of its own
// drains them on the mixer's thread, converted to the output's rate and channels. The clip of
// a movie owns the queue (AudioClip::QueueAudioData).
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundChannel.h"

class MovieAudioQueue
{
public:
    static constexpr size_t kCapacityBytes = 65536;

    MovieAudioQueue(int channels, int rate) : m_Channels(channels), m_Rate(rate) {}
    // False (nothing taken) when the block does not fit.
    bool Push(const int16_t* samples, size_t bytes);
    void Clear();
    size_t QueuedBytes() const;
    // Fills `frames` output frames (`outChannels` wide, at `outRate`); silence where the queue
    // runs dry. On the mixer's thread.
    void Pull(float* out, unsigned frames, int outChannels, int outRate);
    // Movie frames (per channel) handed to the kit since the last Clear.
    int64_t FramesPlayed() const;
    int GetChannels() const { return m_Channels; }
    int GetRate() const { return m_Rate; }

private:
    mutable std::mutex m_Lock;
    std::deque<int16_t> m_Samples;
    const int m_Channels;
    const int m_Rate;
    double m_Phase = 0; // position between the first two queued frames
    int64_t m_FramesPlayed = 0;
};

// Plays the queue on a new kit channel (a unit that drains it), as a channel handle the movie and
// its clip hold; an invalid handle without a kit. The unit is released when the channel ends.
SoundChannel PlayMovieAudioQueue(const std::shared_ptr<MovieAudioQueue>& queue, bool paused);
