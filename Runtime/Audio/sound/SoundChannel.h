#pragma once
// A playing sound: SoundChannelInstance wraps the kit channel once the kit has given one and,
// until then, buffers every parameter its owner sets, so that a channel of a sound still loading
// is configured in full when the kit channel arrives. SoundChannel is the reference-counted
// handle owners hold; an instance ends its own life when the kit reports the channel's end.
// Main thread only (asserted).
#include <cstdint>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Foundation/Containers/LinkedList.h"

class SoundChannelInstance;

class SoundChannel
{
public:
    SoundChannel() : m_Block(nullptr) {}
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    // A new instance playing `sound` (its handle kept), linked into the sound manager's list.
    static SoundChannel Create(const SoundHandle& sound, bool paused);
    explicit SoundChannel(SoundChannelInstance* instance);

    bool IsValid() const { return m_Block != nullptr && m_Block->object != nullptr; }
    SoundChannelInstance* GetInstance() const;
    SoundChannelInstance* operator->() const;
    // Clears the block's pointer for every holder, then drops this reference.
    void Detach();

private:
    SharedReference* m_Block;
};

class SoundChannelInstance
{
public:
    // The last value of every kit parameter and which still have to reach the kit.
    struct ParameterBuffer
    {
        enum Parameter
        {
            kMute,
            kLoop,
            kPositionPCM,
            kPositionMS,
            kGroup,
            kPriority,
            kReverbProperties,
            kDelay,
            kPan,
            kPosition3D,
            kVelocity3D,
            kConeOrientation,
            kConeSettings,
            kDopplerLevel,
            kMinMaxDistance,
            kPanLevel,
            kSpread,
            kParameterCount
        };
        bool mute = false;
        bool loop = false;
        uint32_t position_pcm = 0;
        uint32_t position_ms = 0;
        AudioKit::ChannelGroup* group = nullptr;
        int32_t priority = 0;
        AudioKit::ReverbChannelProperties reverbproperties = {};
        uint32_t delayhi[4] = {};
        uint32_t delaylo[4] = {};
        float pan = 0.0f;
        AudioKit::Vector pos = {}, vel = {}, orientation = {};
        float insideconeangle = 0.0f, outsideconeangle = 0.0f, outsidevolume = 0.0f;
        float dopplerlevel = 0.0f;
        float minDist = 0.0f, maxDist = 0.0f;
        float panlevel = 0.0f;
        float spread = 0.0f;
        bool pending[kParameterCount] = {};
        bool delayPending[4] = {};
        bool anyPending = false;

        void Flag(Parameter parameter)
        {
            pending[parameter] = true;
            anyPending = true;
        }
        // Sends every pending value in the order of Parameter and clears the flags.
        void Apply(AudioKit::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();

    // Setters: stored; sent at once with a kit channel, else flagged for ApplyBufferedParameters.
    AudioKit::Result setMute(bool mute);
    AudioKit::Result SetLoop(bool loop);
    AudioKit::Result setPriority(int priority);
    AudioKit::Result setChannelGroup(AudioKit::ChannelGroup* group);
    AudioKit::Result setReverbProperties(const AudioKit::ReverbChannelProperties* properties);
    AudioKit::Result setDelay(AudioKit::DelayType type, uint32_t high, uint32_t low);
    AudioKit::Result setPan(float pan);
    AudioKit::Result set3DAttributes(const AudioKit::Vector* position, const AudioKit::Vector* velocity);
    AudioKit::Result set3DConeOrientation(const AudioKit::Vector& orientation);
    AudioKit::Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    AudioKit::Result set3DDopplerLevel(float level);
    AudioKit::Result set3DMinMaxDistance(float minimum, float maximum);
    AudioKit::Result set3DPanLevel(float level);
    AudioKit::Result set3DSpread(float spread);
    AudioKit::Result SetPositionPCM(uint32_t position);
    AudioKit::Result SetPositionMS(uint32_t position);
    // Queries: the kit's answer with a kit channel, else the buffered value.
    AudioKit::Result getDelay(AudioKit::DelayType type, uint32_t& high, uint32_t& low) const;
    AudioKit::Result getReverbProperties(AudioKit::ReverbChannelProperties& properties) const;
    AudioKit::Result GetPositionPCM(uint32_t& position) const;
    AudioKit::Result GetPositionMS(uint32_t& position) const;
    AudioKit::Result isPlaying(bool& playing) const;

    void Stop();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Every frame: retries positions the kit could not take yet.
    void Update();
    void SetKitChannel(AudioKit::Channel* channel);
    void ApplyBufferedParameters();
    static AudioKit::Result KitChannelCallback(AudioKit::Channel* channel, AudioKit::ChannelCallbackType type,
                                               void* data1, void* data2);

    AudioKit::Channel* GetKitChannel() const { return m_KitChannel; }
    const ParameterBuffer& GetParameters() const { return m_Parameters; }
    SharedReference* GetShared() const { return m_Shared; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    bool IsStopRequested() const { return m_StopRequested; }

    // Set by owners, followed by the matching Update call.
    float m_Volume;
    float m_OneShotVolumeScale;
    float m_Pitch;
    bool m_Paused;
    bool m_IsOneShot;
    // The owner told when the channel is gone (an audio source once they exist).
    void (*m_OnDestroyed)(void* owner, SoundChannelInstance* instance);
    void* m_Owner;

    ListNode<SoundChannelInstance> m_SoundNode;   // the sound instance's channels
    ListNode<SoundChannelInstance> m_QueueNode;   // the sound instance's queue while it loads
    ListNode<SoundChannelInstance> m_ManagerNode; // in ManagedChannels()

    // The channels the sound manager updates every frame: each instance made while a sound
    // manager exists, until it ends or that manager goes.
    static List<ListNode<SoundChannelInstance>>& ManagedChannels();

private:
    AudioKit::Result SetPosition(ParameterBuffer::Parameter parameter, uint32_t position);

    ParameterBuffer m_Parameters;
    SoundUserDataGeneric m_UserData;
    AudioKit::Channel* m_KitChannel;
    SoundHandle m_SoundHandle;
    float m_BaseFrequency;
    bool m_StopRequested;
    SharedReference* m_Shared;
};
