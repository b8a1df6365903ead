#pragma once
// Reference-counted handles to the sounds of the audio kit. Every playable sound is owned by one
// SoundHandle::Instance; a disposed instance clears its control block, so the remaining handles
// read as empty and can be tested at any time. Main thread only (asserted).
#include <cstdint>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/SerializationTransfer/FileSystem/StreamedResource.h"

class SoundChannel;
class SoundChannelInstance;

namespace SoundHandleShared
{
enum LoadState
{
    kUnloaded = 0,
    kLoadingBank = 1,
    kLoadingSubSound = 2,
    kLoaded = 3,
    kFailed = 4,
};
}

class SoundHandle
{
public:
    struct Instance;

    SoundHandle() : m_Block(nullptr) {}
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    bool IsValid() const { return m_Block != nullptr && m_Block->object != nullptr; }
    Instance* GetInstance() const;
    // The handle's sample access; every call tolerates a missing instance.
    const SoundHandle* operator->() const;
    void Release() { *this = SoundHandle(); }
    // An empty channel when the handle is empty or its sound failed.
    SoundChannel CreateChannel(bool paused);

    int GetLoadState() const;
    uint32_t GetLengthPCM() const;
    float GetLengthMS() const;
    int GetNumChannels() const;
    float GetFrequency() const;
    // Reads and writes the sound's samples as floats (interleaved; counts and offsets in frames).
    bool GetData(float* buffer, uint32_t numSamples, uint32_t offsetSamples) const;
    bool SetData(const float* data, uint32_t numSamples, uint32_t offsetSamples) const;

private:
    friend class SoundManager;
    SharedReference* m_Block;
};

struct SoundHandle::Instance : ListElement
{
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    List<ListNode<SoundChannelInstance>> m_Channels;
    AudioKit::Sound* m_Sound = nullptr;
    int32_t m_LoadState = SoundHandleShared::kUnloaded;
    uint32_t m_Mode = 0;
    int32_t m_Clip = 0; // the clip's instance ID, 0 for none
    uint32_t m_ExtraFlags = 0;
    StreamedResource m_Resource;
    List<ListNode<SoundChannelInstance>> m_QueuedChannels;
    Instance* m_RelatedNext = this; // ring of instances made for channels of their own
    Instance* m_RelatedPrev = this;
    int32_t m_PendingUpdates = 0;
    bool m_Disposed = false;
    SharedReference* m_Shared = nullptr;

    Instance();
    ~Instance();
    void UpdateLoadState();
    // Disposes the instance when nothing but itself refers to it and it is loaded or failed.
    void ReleaseIfNotReferenced();
    void Dispose();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void JoinRelated(Instance& other);
    void LeaveRelated();
    // Plays the loaded sound paused and attaches the kit channel to `channel`; false on failure
    // (logged).
    bool StartChannel(SoundChannelInstance& channel);
};

// Ends a channel instance: stops its kit channel (whose end callback deletes it), or deletes it
// at once when it never reached the kit.
void EndSoundChannel(SoundChannelInstance* channel);

// Bits of m_ExtraFlags.
enum : uint32_t
{
    kSoundShareable = 1,  // later requests for the same resource may share the instance
    kSoundPerChannel = 2, // every channel needs an instance of its own (streams)
};
