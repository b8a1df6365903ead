#pragma once
// MoviePlayback: decodes one Ogg file with a Theora video stream, a Vorbis sound stream or both,
// from bytes in memory or from a download whose bytes are still arriving. Once per frame the
// movie texture that owns it asks for the next picture (UpdateMovie): the decoder runs only as
// far as the movie clock requires, converts at most one picture into the texture's buffer and
// drops late ones. Sound goes as 16-bit interleaved samples in blocks of 16384 bytes into the
// queue of the movie's audio clip; while that sound plays, the clock follows the decoded sound,
// else the time manager. Main thread only.
#include <cstdint>
#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>
#include "Runtime/Audio/sound/SoundChannel.h"

class AudioClip;
class BaseVideoTexture;
class WWW;

class MoviePlayback
{
public:
    static constexpr int kFeedBytes = 4096;
    static constexpr int kAudioBlockBytes = 16384;
    // Larger pictures are refused before the video decoder allocates anything.
    static constexpr int kMaxPictureSide = 8192;
    // A download is parsed once this much has arrived (or once it is complete).
    static constexpr int kMinStreamBytes = 16384;

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // Parses the headers and prepares decoding; false (with a message) when the data is missing
    // or is not a movie. The bytes must outlive the decoder.
    bool LoadMovieData(const uint8_t* data, int32_t size);
    // Keeps the download (one reference; a previous one is given back) and parses the bytes it
    // has received; false while too few have arrived or when they are no movie. While the movie
    // plays it reads the growing download every frame, and its end counts only once the
    // download is complete.
    bool LoadMovieFromStream(WWW* download);
    WWW* GetWebStream() const { return m_WebStream; }
    // The per-frame step: true when a new picture was written into the texture's buffer.
    bool UpdateMovie();

    void Play();
    void Pause();
    // Stops the sound, empties the clip's queue and rewinds.
    void Stop();
    void Rewind();
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    bool IsPlaying() const { return m_IsPlaying; }
    // The channel an audio source made for the movie's clip.
    void SetAudioChannel(const SoundChannel& channel);
    const SoundChannel& GetAudioChannel() const { return m_AudioChannel; }

    void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
    BaseVideoTexture* GetMovieTexture() const { return m_Texture; }
    // The clip that plays the movie's sound, kept by instance ID: the clip may be destroyed before
    // the movie (the exit clean-up, a script destroying it), so every use looks it up and finds
    // null once it is gone.
    void SetMovieAudioClip(AudioClip* clip);
    AudioClip* GetMovieAudioClip() const;

    bool MovieHasAudio() const { return m_HasAudio; }
    bool MovieHasVideo() const { return m_HasVideo; }
    int GetMovieWidth() const;
    int GetMovieHeight() const;
    int GetMovieAudioRate() const;
    int GetMovieAudioChannels() const;
    int GetMovieBitrate() const;
    float GetMovieDuration() const { return m_Duration; }
    void SetMovieDuration(float duration) { m_Duration = duration; }
    // The movie clock in seconds: from the decoded sound while it plays, else the time manager's
    // clock, which never goes back and advances at most 0.1 s per query.
    double GetMovieTime(bool audioPlaying);
    bool ReachedEnd() const { return m_ReachedEnd; }
    // The presentation time of the last picture decoded (the one shown when UpdateMovie drew).
    double GetVideoFrameTime() const { return m_VideoFrameTime; }

private:
    void Cleanup();
    int ReadData();
    bool ParseHeaders();
    bool DecodeFrame();
    bool AudioPlaying() const;
    void DecodeAudio(bool audioPlaying);
    void QueuePage(ogg_page& page);
    void TakeStreamData();

    ogg_sync_state m_SyncState;
    ogg_stream_state m_TheoraStreamState;
    theora_info m_TheoraInfo;
    theora_comment m_TheoraComment;
    theora_state m_TheoraState;
    ogg_stream_state m_VorbisStreamState;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisState;
    vorbis_block m_VorbisBlock;

    bool m_StateReady = false;
    bool m_VideoFrameReady = false;
    // No picture has been presented since the (re)start: the first is never dropped as late.
    bool m_AwaitsFirstPicture = true;
    double m_VideoFrameTime = 0;
    int32_t m_AudioBufferFill = 0;
    bool m_AudioBufferReady = false;
    int16_t* m_AudioBuffer = nullptr;
    int64_t m_AudioGranulePos = -1;
    double m_AudioTimeBase = 0;
    bool m_ReachedEnd = false;
    const uint8_t* m_Data = nullptr;
    int32_t m_DataSize = 0;
    int32_t m_ReadPosition = 0;
    double m_StartTime = 0;
    double m_LastTime = 0;
    bool m_IsPlaying = false;
    bool m_Loop = false;
    bool m_Initialized = false;
    bool m_HasAudio = false;
    bool m_VorbisFound = false;
    bool m_HasVideo = false;
    bool m_TheoraFound = false;
    float m_Duration = -1;
    BaseVideoTexture* m_Texture = nullptr;
    int m_AudioClipID = 0;
    WWW* m_WebStream = nullptr;
    SoundChannel m_AudioChannel;
};
