// The sound track of a movie in its audio clip: the link to the movie, the queue its decoder
// fills, and the channels that play it.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/movie/MoviePlayback.h"
#include "Runtime/Audio/movie/MovieSound.h"

// Links the clip to a movie and takes over its sound format. A movie without sound stays linked
// but has no queue, so CreateMovieChannel gives an empty channel for it.
void AudioClip::SetMoviePlayback(MoviePlayback* movie)
{
    AudioClipLegacyData& legacy = EnsureLegacyData();
    legacy.m_MoviePlayback = movie;
    if (movie == nullptr || !movie->MovieHasAudio())
    {
        legacy.m_MovieQueue.reset();
        return;
    }
    const int channels = movie->GetMovieAudioChannels();
    const int rate = movie->GetMovieAudioRate();
    // A queue of the same format is kept, so channels already playing from it go on receiving
    // data.
    if (legacy.m_MovieQueue == nullptr || legacy.m_MovieQueue->GetChannels() != channels ||
        legacy.m_MovieQueue->GetRate() != rate)
        legacy.m_MovieQueue = std::make_shared<MovieAudioQueue>(channels, rate);
    m_Channels = channels;
    m_Frequency = rate;
    // The queue takes 16-bit samples, as the cast in QueueAudioData shows.
    m_BitsPerSample = 16;
    legacy.m_SoundPending = 0;
}

MoviePlayback* AudioClip::GetMoviePlayback() const
{
    return m_LegacyData != nullptr ? m_LegacyData->m_MoviePlayback : nullptr;
}

// Gives -1 when no movie is linked, which tells that case from a movie of length 0.
float AudioClip::GetMovieDuration() const
{
    const MoviePlayback* movie = GetMoviePlayback();
    return movie != nullptr ? movie->GetMovieDuration() : -1.0f;
}

MovieAudioQueue* AudioClip::GetMovieQueue() const
{
    return m_LegacyData != nullptr ? m_LegacyData->m_MovieQueue.get() : nullptr;
}

// The size is in bytes, not samples. False is returned when there is no queue or when the queue's
// Push reports false.
bool AudioClip::QueueAudioData(const void* data, unsigned bytes)
{
    MovieAudioQueue* queue = GetMovieQueue();
    return queue != nullptr && queue->Push(static_cast<const int16_t*>(data), bytes);
}

void AudioClip::ClearQueue()
{
    if (MovieAudioQueue* queue = GetMovieQueue())
        queue->Clear();
}

SoundChannel AudioClip::CreateMovieChannel(bool paused)
{
    AudioClipLegacyData* legacy = m_LegacyData;
    if (legacy == nullptr || legacy->m_MoviePlayback == nullptr || legacy->m_MovieQueue == nullptr)
        return SoundChannel();
    // Emptied first so that the new channel does not begin with sound left over from earlier
    // playback.
    legacy->m_MovieQueue->Clear();
    SoundChannel channel = PlayMovieAudioQueue(legacy->m_MovieQueue, paused);
    // The movie is given the channel as well, so that it knows which one plays its sound.
    legacy->m_MoviePlayback->SetAudioChannel(channel);
    return channel;
}
