#pragma once
// MovieTexture (class 152): the video texture of a movie asset. It keeps the Ogg file's bytes,
// decodes them with its MoviePlayback and shows each picture the decoder presents; the movie's
// sound plays through the audio clip it names (an audio source playing that clip gets the
// channel the decoder follows). A movie made from a download (SetMovieStream) plays while its
// bytes still arrive and makes its own clip for the sound.
#include <cstdint>
#include <vector>
#include "Runtime/Audio/movie/MoviePlayback.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"

class AudioClip;
class WWW;

class MovieTexture : public BaseVideoTexture
{
    REGISTER_CLASS(MovieTexture, BaseVideoTexture)
    DECLARE_OBJECT_SERIALIZE(MovieTexture)

public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
    ~MovieTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Parses the movie and sizes the picture; false when the data is no movie (its data, not a
    // download still arriving: said once, naming the texture).
    bool LoadMovie();
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    void UpdateVideoTexture() override;
    // Loaded and, for a download, far enough along that the rest should arrive before the movie
    // has played: the remaining download time is below 1.1 times the (estimated) duration.
    bool IsReadyToPlay();
    // Plays the movie from a download (one reference kept) and makes the clip of its sound; null
    // lets go of the clip.
    void SetMovieStream(WWW* download);
    WWW* GetMovieStream() const { return m_WebStream; }
    // The movie's own bytes (not a download) are no movie: found, and said, by LoadMovie.
    bool IsDataDamaged() const override { return m_MovieDataDamaged; }
    // Audio or video decoding is set up.
    bool IsLoaded() const { return m_MoviePlayback.MovieHasAudio() || m_MoviePlayback.MovieHasVideo(); }

    void SetMovieData(const uint8_t* data, size_t size);
    const std::vector<uint8_t>& GetMovieData() const { return m_MovieData; }
    void SetLoop(bool loop) { m_MoviePlayback.SetLoop(loop); }
    bool GetLoop() const { return m_MoviePlayback.GetLoop(); }
    float GetDuration() const { return m_MoviePlayback.GetMovieDuration(); }
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    MoviePlayback& GetMoviePlayback() { return m_MoviePlayback; }

private:
    std::vector<uint8_t> m_MovieData;
    MoviePlayback m_MoviePlayback;
    PPtr<AudioClip> m_AudioClip;
    WWW* m_WebStream = nullptr;
    bool m_MovieDataDamaged = false;
};
