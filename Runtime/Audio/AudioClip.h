#pragma once
// Audio clips: SampleClip (class 271) holds what describes a sound and its handle; AudioClip
// (class 83) adds the stored form and, for clips made at run time (by scripts, from a download,
// from a kit sound such as a recording), a legacy record. A clip creates its sound through the sound manager
// (LoadSound / CreateSound) and hands channels to audio sources (CreateChannel). Main thread
// only, except the PCM read callbacks of script-made clips, which run on the kit's threads.
#include <cstdint>
#include <memory>
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/SerializationTransfer/FileSystem/StreamedResource.h"

class SoundChannel;
class MoviePlayback;
class WWW;
class MovieAudioQueue;
struct AudioClipLegacyData;

// How a clip's data is held while it plays.
enum AudioClipLoadType : int32_t
{
    kDecompressOnLoad = 0,
    kCompressedInMemory = 1,
    kStreaming = 2,
};

class SampleClip : public NamedObject
{
    REGISTER_CLASS(SampleClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE(SampleClip)

public:
    SampleClip(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    // The sound's load state (SoundHandleShared::LoadState).
    virtual int GetLoadState() const;

    int32_t m_Frequency;     // Hz
    int32_t m_Channels;      // channel count
    int32_t m_BitsPerSample; // of the stored data
    bool m_IsTrackerFormat;  // IT, XM, S3M or MOD
    float m_Length;          // seconds
    int32_t m_LoadType;      // AudioClipLoadType
    SoundHandle m_Sound;     // empty when there is none
    int32_t m_SubsoundIndex; // inside the resource's sound bank
    bool m_PreloadAudioData; // the sound is made at awake (default true)
    bool m_LoadInBackground; // the kit opens the sound without blocking
    bool m_Legacy3D;         // read by the audio source for data of older versions
    StreamedResource m_Resource;
    int32_t m_CompressionFormat; // 4 and 5 select the kit's hardware voices
    bool m_LoadedOnRequest;      // set by LoadAudioData, cleared by UnloadAudioData
};

class AudioClip : public SampleClip
{
    REGISTER_CLASS(AudioClip, SampleClip)
    DECLARE_OBJECT_SERIALIZE(AudioClip)

public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A loaded frequency outside 1 to kMaxUserFrequency Hz is reported, naming the clip, and
    // read as 0 Hz (no samples).
    void CheckConsistency() override;
    void MainThreadCleanup() override;

    // Makes m_Sound from the resource (when preloaded or loaded on request).
    void LoadSound();
    // A new handle for the clip's sound.
    SoundHandle CreateSound();
    // Releases the sound and creates it again; false when no sound came of it.
    bool Reload();
    // A channel of the clip's sound; a non-zero start time delays it to that DSP clock.
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    bool IsReadyToPlay();
    bool LoadAudioData();
    bool UnloadAudioData();
    void ReleaseSound() { m_Sound.Release(); }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    int GetChannels() const;
    int GetFrequency() const;
    uint32_t GetSampleCount() const;
    float GetLength() const;
    bool GetData(float* data, uint32_t sampleCount, uint32_t offset) const;
    bool SetData(const float* data, uint32_t sampleCount, uint32_t offset);
    // The script API's load state: 0 unloaded, 1 loading, 2 loaded, 3 failed.
    int GetScriptLoadState();
    // Leaves the modified-clips list and reads the clip again from its file (false when it has
    // none or the read fails).
    bool ReloadFromDisk();

    // In the sound manager's list while the clip's sound differs from the stored asset (loaded on
    // request, or changed with SetData).
    ListNode<AudioClip> m_ModifiedClipNode;

    // --- Clips made at run time ---
    bool IsLegacy() const { return m_LegacyData != nullptr; }
    AudioClipLegacyData* GetLegacyData() const { return m_LegacyData; }
    // A clip of float samples that game code fills (SetData) or a script's PCM reader fills
    // (`readerCallbacks`: the managed reader is asked for every piece as the sound is made).
    bool CreateUserSound(const char* name, int lengthSamples, int channels, int frequency, bool stream,
                         bool readerCallbacks);
    // What a created clip may be: 1 to kMaxUserChannels channels, 1 to kMaxUserFrequency Hz and at
    // most kMaxUserBytes of float samples. Null when the shape is good, else why not.
    static constexpr int kMaxUserChannels = 32;
    static constexpr int kMaxUserFrequency = 768000;
    static constexpr uint64_t kMaxUserBytes = uint64_t(1) << 30;
    static const char* CheckUserSoundShape(int lengthSamples, int channels, int frequency);
    // Wraps an existing kit sound (a recording).
    bool InitWithKitSound(AudioKit::Sound* sound);

    // --- A download's encoded file (AudioClipDownload.cpp) ---
    // Makes the clip play the download's file, of `soundType` (a kit sound type) or, for 0, the
    // type of the URL's extension (AudioTypeFromExtension). The clip keeps one reference of the
    // download. A clip that is not streamed makes its sound once the download is complete
    // (IsReadyToPlay); a streamed one (WAV or Ogg Vorbis) as soon as the file's header has arrived,
    // and plays what has arrived while the rest comes. False, with an error and nothing changed,
    // for an unknown type, MPEG (no decoder) or a tracker module asked to stream.
    bool InitStream(WWW* download, bool stream, bool compressed, int soundType);

    // --- The sound track of a movie (movie/AudioClipMovie.cpp) ---
    // Links the clip to the movie that decodes its sound (null unlinks); a linked clip's channels
    // play the queue the movie fills, and the movie learns of each channel.
    void SetMoviePlayback(MoviePlayback* movie);
    MoviePlayback* GetMoviePlayback() const;
    // The linked movie's duration in seconds, -1 while it states none (or without a movie).
    float GetMovieDuration() const;
    // Takes a block of 16-bit interleaved samples; false while the queue is full.
    bool QueueAudioData(const void* data, unsigned bytes);
    void ClearQueue();
    MovieAudioQueue* GetMovieQueue() const;

private:
    AudioClipLegacyData& EnsureLegacyData();
    // A channel playing the linked movie's queued sound; the movie is handed the channel too
    // (movie/AudioClipMovie.cpp).
    SoundChannel CreateMovieChannel(bool paused);
    // The sound of the download's file: empty while the download runs (a streamed clip: until the
    // file's header has arrived) or when it failed or the file cannot be decoded (the last two
    // with an error, once).
    SoundHandle CreateDownloadSound();
    // A streamed clip whose download failed after its sound was made plays what arrived: the
    // failure is said once, naming the clip and the URL.
    void ReportFailedStreamedDownload();
    // Gives back the download's reference (clean-up).
    void ReleaseDownload();

    AudioClipLegacyData* m_LegacyData; // owned; null for clips stored as assets
};

// The record of a clip made at run time.
struct AudioClipLegacyData
{
    int32_t m_SoundType = 0;
    int32_t m_SoundFormat = 0; // 5: 32-bit float (script-made)
    bool m_UserCreated = false;
    int32_t m_UserLengthSamples = 0;
    bool m_UserStream = true;
    bool m_ReaderCallbacks = false;                // the managed PCM reader fills the sound
    void* m_ScriptDomain = nullptr;                // the scripting domain the clip was made in
    int32_t m_SoundPending = 3;                    // 3 while the sound still has to be made, 0 once it exists
    MoviePlayback* m_MoviePlayback = nullptr;      // the movie whose sound this clip plays
    std::shared_ptr<MovieAudioQueue> m_MovieQueue; // its decoded sound, drained by the kit
    WWW* m_WebStream = nullptr;                    // the download whose file this clip plays; one reference
    bool m_StreamWebStream = false;                // asked to stream while downloading
    bool m_WebStreamCompressed = false;            // asked to stay compressed in memory
    bool m_DownloadFailed = false;                 // its error was told; no sound is tried again
};

// The kit's PCM read callback of script-made clips: the clip comes from the sound's user data.
// Streams call it on the thread that mixes, as they play.
AudioKit::Result AudioClipScriptPCMReadCallback(AudioKit::Sound* sound, void* data, unsigned byteLength);
// A script-made stream's jump (a seek, a loop, a new start): its managed set-position callback.
AudioKit::Result AudioClipScriptPCMSetPositionCallback(AudioKit::Sound* sound, int subsound, unsigned position,
                                                       AudioKit::TimeUnit unit);

// The kit sound type of a lower-cased file extension ("ogg", "mp3", "wav", tracker kinds); 0
// for an unknown one.
int AudioTypeFromExtension(const char* extension);
