/*
 * Keeps the settings of a playing sound and forwards them to a kit channel that may arrive later
 * than they do. Setters store a value and either send it at once or flag it; SetKitChannel
 * attaches the channel, registers the end callback and replays what was flagged, followed by
 * volume, pitch and pause state. Owners hold counted handles to a shared block whose object
 * pointer the instance clears when it dies, so a handle can outlive the channel and then turns
 * invalid. An instance deletes itself, from the kit's end callback or in Stop, so a raw pointer to
 * it must not be used after either.
 */
#include "Runtime/Audio/sound/SoundChannel.h"
#include <algorithm>
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

using namespace AudioKit;

namespace
{
const char* const kChannelSource = "Runtime/Audio/sound/SoundChannel";
// Used both to make the user data in the constructor and to read it back in KitChannelCallback, so
// both places must use the same name.
const char* const kChannelTypeName = "SoundChannelInstance";

// Yields the kit's result, so that a caller can check a call and return its result in one
// statement.
#define CHANNEL_CALL(call, text) CHECK_AUDIO_KIT_ERROR((call), kChannelSource, (text))
} // namespace

// --- The handle ---

SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Block(instance != nullptr ? instance->GetShared() : nullptr)
{
    // This reference belongs to the handle. The instance has its own, which its destructor
    // releases, so the block lives until both sides have let go.
    if (m_Block != nullptr)
        m_Block->AddReference();
}

SoundChannel::SoundChannel(const SoundChannel& other) : m_Block(other.m_Block)
{
    if (m_Block != nullptr)
        m_Block->AddReference();
}

SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    // The new block gains its reference before the old one loses its own. In the other order,
    // assigning a handle to itself could free the block while it is still needed.
    if (other.m_Block != nullptr)
        other.m_Block->AddReference();
    if (m_Block != nullptr)
        m_Block->Release();
    m_Block = other.m_Block;
    return *this;
}

SoundChannel::~SoundChannel()
{
    if (m_Block != nullptr)
        m_Block->Release();
}

// The returned handle does not own the instance: dropping every handle releases references to the
// block but leaves the instance running until its channel ends.
SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    SoundChannelInstance* instance = KAVRI_NEW(SoundChannelInstance, kMemAudio)(sound, paused);
    return SoundChannel(instance);
}

SoundChannelInstance* SoundChannel::GetInstance() const
{
    // Null both for an empty handle and for one whose instance has ended. operator-> passes that
    // null on, so callers check IsValid first.
    return m_Block != nullptr ? static_cast<SoundChannelInstance*>(m_Block->object) : nullptr;
}

SoundChannelInstance* SoundChannel::operator->() const
{
    AssertMainThread("SoundChannelInstance* SoundChannel::operator->() const");
    return GetInstance();
}

void SoundChannel::Detach()
{
    // The pointer sits in the shared block, so copies of this handle turn invalid too. The
    // instance is not deleted, and its own reference keeps the block alive for its destructor.
    if (m_Block != nullptr)
        m_Block->object = nullptr;
    *this = SoundChannel();
}

// --- The parameter buffer ---

void SoundChannelInstance::ParameterBuffer::Apply(Channel* channel)
{
    if (!anyPending)
        return;
    // Cleared before the values are sent, because the velocity case below may have to set it
    // again.
    anyPending = false;
    // Reads a flag and clears it in one step, so a value is sent once, whatever the kit answers.
    auto take = [this](Parameter parameter) {
        const bool was = pending[parameter];
        pending[parameter] = false;
        return was;
    };
    if (take(kMute))
        CHANNEL_CALL(channel->setMute(mute), "channel->setMute(mute)");
    if (take(kLoop))
        channel->setMode(loop ? kModeLoopNormal : kModeLoopOff);
    // SetPosition drops the other unit's flag, so at most one of the two positions is pending
    // here.
    if (take(kPositionPCM))
        CHANNEL_CALL(channel->setPosition(position_pcm, kTimeUnitPcm),
                     "channel->setPosition(position_pcm, kTimeUnitPcm)");
    if (take(kPositionMS))
        CHANNEL_CALL(channel->setPosition(position_ms, kTimeUnitMs), "channel->setPosition(position_ms, kTimeUnitMs)");
    if (take(kGroup))
        CHANNEL_CALL(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (take(kPriority))
        CHANNEL_CALL(channel->setPriority(priority), "channel->setPriority(priority)");
    if (take(kReverbProperties))
        CHANNEL_CALL(channel->setReverbProperties(&reverbproperties),
                     "channel->setReverbProperties(&reverbproperties)");
    if (take(kDelay))
    {
        // Indexed by the delay type, so the texts must stay in the order of the enum.
        static const char* const kDelayTexts[4] = {
            nullptr,
            "channel->setDelay(kDelayDspClockStart, delayhi[kDelayDspClockStart], "
            "delaylo[kDelayDspClockStart])",
            "channel->setDelay(kDelayDspClockEnd, delayhi[kDelayDspClockEnd], "
            "delaylo[kDelayDspClockEnd])",
            "channel->setDelay(kDelayDspClockPause, delayhi[kDelayDspClockPause], "
            "delaylo[kDelayDspClockPause])",
        };
        for (int type = kDelayDspClockStart; type <= kDelayDspClockPause; ++type)
        {
            // The single kDelay flag stands for several delay types. Each has its own flag as
            // well, so a type that was not set is not sent with a zero delay.
            if (!delayPending[type])
                continue;
            delayPending[type] = false;
            CHANNEL_CALL(channel->setDelay(DelayType(type), delayhi[type], delaylo[type]), kDelayTexts[type]);
        }
    }
    if (take(kPan))
        CHANNEL_CALL(channel->setPan(pan), "channel->setPan(pan)");
    // The kit takes position and velocity in one call, so a pending position also sends the stored
    // velocity, which is zero if none was set. Both flags are cleared together for that reason.
    if (pending[kPosition3D])
    {
        pending[kPosition3D] = pending[kVelocity3D] = false;
        CHANNEL_CALL(channel->set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
    }
    else if (pending[kVelocity3D])
        anyPending = true; // a velocity waits for a position
    if (take(kConeOrientation))
        CHANNEL_CALL(channel->set3DConeOrientation(&orientation), "channel->set3DConeOrientation(&orientation)");
    if (take(kConeSettings))
        CHANNEL_CALL(channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume),
                     "channel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)");
    if (take(kDopplerLevel))
        CHANNEL_CALL(channel->set3DDopplerLevel(dopplerlevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (take(kMinMaxDistance))
        CHANNEL_CALL(channel->set3DMinMaxDistance(minDist, maxDist), "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (take(kPanLevel))
        CHANNEL_CALL(channel->set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)");
    if (take(kSpread))
        CHANNEL_CALL(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
}

// --- The instance ---

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Volume(1.0f), m_OneShotVolumeScale(1.0f), m_Pitch(1.0f), m_Paused(paused), m_IsOneShot(false),
      m_OnDestroyed(nullptr), m_Owner(nullptr), m_SoundNode(this), m_QueueNode(this), m_ManagerNode(this),
      m_UserData(SoundUserDataGeneric::Make(kChannelTypeName, this)), m_KitChannel(nullptr), m_SoundHandle(sound),
      m_BaseFrequency(1.0f), m_StopRequested(false), m_Shared(SharedReference::Create(this, MemLabelId(kMemAudioId)))
{
    // Without a sound manager the node stays unlinked. The destructor removes it regardless, so
    // RemoveFromList has to accept a node that is in no list.
    if (GetSoundManagerPtr() != nullptr)
        ManagedChannels().push_back(m_ManagerNode);
}

List<ListNode<SoundChannelInstance>>& SoundChannelInstance::ManagedChannels()
{
    // Built on the first call, so the list does not depend on the order in which static objects of
    // different source files are initialised.
    static List<ListNode<SoundChannelInstance>> s_Channels;
    return s_Channels;
}

SoundChannelInstance::~SoundChannelInstance()
{
    // The owner is told first, while the sound handle, the list links and the shared block are all
    // still intact.
    if (m_OnDestroyed != nullptr)
        m_OnDestroyed(m_Owner, this);
    // The nodes leave their lists before the sound handle is released at the end, because that
    // release may dispose of the sound whose lists hold the first two.
    m_SoundNode.RemoveFromList();
    m_QueueNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // Turns all remaining handles invalid at once. The block itself stays until the last of them
    // releases it.
    m_Shared->object = nullptr;
    m_Shared->Release();
    m_SoundHandle.Release(); // may dispose the sound
}

// Stores a setter's value; with a kit channel sends it, else flags it.
#define CHANNEL_SETTER(parameter, store, call, text) \
    AssertMainThread(__PRETTY_FUNCTION__); \
    store; \
    if (m_KitChannel == nullptr) \
    { \
        m_Parameters.Flag(ParameterBuffer::parameter); \
        return kOk; \
    } \
    m_Parameters.pending[ParameterBuffer::parameter] = false; \
    return CHANNEL_CALL(m_KitChannel->call, text)

Result SoundChannelInstance::setMute(bool mute)
{
    // The macro returns on both of its paths, so nothing placed after it would run. With a kit
    // channel it also clears the pending flag, so an older buffered value cannot be replayed over
    // the new one.
    CHANNEL_SETTER(kMute, m_Parameters.mute = mute, setMute(mute), "m_KitChannel->setMute(mute)");
}

Result SoundChannelInstance::SetLoop(bool loop)
{
    CHANNEL_SETTER(kLoop, m_Parameters.loop = loop, setMode(loop ? kModeLoopNormal : kModeLoopOff),
                   "m_KitChannel->setMode(loop ? kModeLoopNormal : kModeLoopOff)");
}

Result SoundChannelInstance::setPriority(int priority)
{
    CHANNEL_SETTER(kPriority, m_Parameters.priority = priority, setPriority(priority),
                   "m_KitChannel->setPriority(priority)");
}

Result SoundChannelInstance::setChannelGroup(ChannelGroup* group)
{
    // Only the pointer is buffered, so the group has to stay alive until the value has reached the
    // kit.
    CHANNEL_SETTER(kGroup, m_Parameters.group = group, setChannelGroup(group), "m_KitChannel->setChannelGroup(group)");
}

Result SoundChannelInstance::setReverbProperties(const ReverbChannelProperties* properties)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // Null is accepted and changes nothing. Otherwise the struct is copied, so the caller's need
    // not outlive the call while the value waits for a kit channel.
    if (properties == nullptr)
        return kOk;
    m_Parameters.reverbproperties = *properties;
    if (m_KitChannel == nullptr)
    {
        m_Parameters.Flag(ParameterBuffer::kReverbProperties);
        return kOk;
    }
    m_Parameters.pending[ParameterBuffer::kReverbProperties] = false;
    return CHANNEL_CALL(m_KitChannel->setReverbProperties(properties),
                        "m_KitChannel->setReverbProperties(reverbproperties)");
}

Result SoundChannelInstance::setDelay(DelayType type, uint32_t high, uint32_t low)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // The type indexes the four-element delay arrays, so it is checked before anything is stored.
    if (type < kDelayEndMs || type > kDelayDspClockPause)
        return kErrInvalidParam;
    m_Parameters.delayhi[type] = high;
    m_Parameters.delaylo[type] = low;
    if (m_KitChannel == nullptr)
    {
        // Both flags are needed: kDelay makes Apply look at the delays at all, and the flag of the
        // type tells it which one to send.
        m_Parameters.delayPending[type] = true;
        m_Parameters.Flag(ParameterBuffer::kDelay);
        return kOk;
    }
    m_Parameters.delayPending[type] = false;
    return CHANNEL_CALL(m_KitChannel->setDelay(type, high, low), "m_KitChannel->setDelay(delaytype, delayhi, delaylo)");
}

Result SoundChannelInstance::setPan(float pan)
{
    CHANNEL_SETTER(kPan, m_Parameters.pan = pan, setPan(pan), "m_KitChannel->setPan(pan)");
}

Result SoundChannelInstance::set3DAttributes(const Vector* position, const Vector* velocity)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // A null argument means that this half stays as it is.
    if (position != nullptr)
        m_Parameters.pos = *position;
    if (velocity != nullptr)
        m_Parameters.vel = *velocity;
    if (m_KitChannel == nullptr)
    {
        // Only the halves that were given are flagged. A velocity flagged alone is held back by
        // Apply until a position comes with it.
        if (position != nullptr)
            m_Parameters.Flag(ParameterBuffer::kPosition3D);
        if (velocity != nullptr)
            m_Parameters.Flag(ParameterBuffer::kVelocity3D);
        return kOk;
    }
    return CHANNEL_CALL(m_KitChannel->set3DAttributes(position, velocity), "m_KitChannel->set3DAttributes(pos, vel)");
}

Result SoundChannelInstance::set3DConeOrientation(const Vector& orientation)
{
    // The kit takes the vector by pointer and gets the stored copy, not the caller's reference.
    CHANNEL_SETTER(kConeOrientation, m_Parameters.orientation = orientation,
                   set3DConeOrientation(&m_Parameters.orientation), "m_KitChannel->set3DConeOrientation(orientation)");
}

Result SoundChannelInstance::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    // The parentheses around the three assignments keep their commas from splitting them into
    // separate macro arguments.
    CHANNEL_SETTER(kConeSettings,
                   (m_Parameters.insideconeangle = insideAngle, m_Parameters.outsideconeangle = outsideAngle,
                    m_Parameters.outsidevolume = outsideVolume),
                   set3DConeSettings(insideAngle, outsideAngle, outsideVolume),
                   "m_KitChannel->set3DConeSettings(insideconeangle, outsideconeangle, outsidevolume)");
}

Result SoundChannelInstance::set3DDopplerLevel(float level)
{
    CHANNEL_SETTER(kDopplerLevel, m_Parameters.dopplerlevel = level, set3DDopplerLevel(level),
                   "m_KitChannel->set3DDopplerLevel(dopplerlevel)");
}

Result SoundChannelInstance::set3DMinMaxDistance(float minimum, float maximum)
{
    // Both distances share one flag, since the kit takes them in one call; the parentheses again
    // keep the pair a single macro argument.
    CHANNEL_SETTER(kMinMaxDistance, (m_Parameters.minDist = minimum, m_Parameters.maxDist = maximum),
                   set3DMinMaxDistance(minimum, maximum), "m_KitChannel->set3DMinMaxDistance(minDist, maxDist)");
}

Result SoundChannelInstance::set3DPanLevel(float level)
{
    CHANNEL_SETTER(kPanLevel, m_Parameters.panlevel = level, set3DPanLevel(std::clamp(level, 0.0f, 1.0f)),
                   "m_KitChannel->set3DPanLevel(clamp(panlevel, 0.0f, 1.0f))");
}

Result SoundChannelInstance::set3DSpread(float spread)
{
    CHANNEL_SETTER(kSpread, m_Parameters.spread = spread, set3DSpread(spread), "m_KitChannel->set3DSpread(spread)");
}

// A position in one unit; the other unit's pending position is dropped, so that the last set
// wins. A stream not ready yet keeps it pending for Update; other failures are logged.
Result SoundChannelInstance::SetPosition(ParameterBuffer::Parameter parameter, uint32_t position)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    const bool pcm = parameter == ParameterBuffer::kPositionPCM;
    (pcm ? m_Parameters.position_pcm : m_Parameters.position_ms) = position;
    // For example, PCM position 44100 followed by 500 ms leaves only the 500 ms pending. With both
    // flags set, the order in Apply would decide the outcome instead of the order of the calls.
    m_Parameters.pending[pcm ? ParameterBuffer::kPositionMS : ParameterBuffer::kPositionPCM] = false;
    if (m_KitChannel == nullptr)
    {
        m_Parameters.Flag(parameter);
        return kOk;
    }
    // The call is made outside CHANNEL_CALL so that kErrNotReady can be told apart from a real
    // failure. Callers get kOk in every case and cannot learn from the result whether the position
    // has been taken.
    const Result result = m_KitChannel->setPosition(position, pcm ? kTimeUnitPcm : kTimeUnitMs);
    if (result == kErrNotReady)
        m_Parameters.Flag(parameter);
    else
        CHANNEL_CALL(result, "result");
    return kOk;
}

Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    return SetPosition(ParameterBuffer::kPositionPCM, position);
}

Result SoundChannelInstance::SetPositionMS(uint32_t position)
{
    return SetPosition(ParameterBuffer::kPositionMS, position);
}

Result SoundChannelInstance::getDelay(DelayType type, uint32_t& high, uint32_t& low) const
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (type < kDelayEndMs || type > kDelayDspClockPause)
        return kErrInvalidParam;
    // Read from the stored values even with a kit channel, which works because setDelay stores on
    // both of its paths.
    high = m_Parameters.delayhi[type];
    low = m_Parameters.delaylo[type];
    return kOk;
}

Result SoundChannelInstance::getReverbProperties(ReverbChannelProperties& properties) const
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // Filled from the buffer first: this is the whole answer without a kit channel, and with one
    // the kit receives a struct that already holds the last stored values.
    properties = m_Parameters.reverbproperties;
    if (m_KitChannel == nullptr)
        return kOk;
    return CHANNEL_CALL(m_KitChannel->getReverbProperties(&properties),
                        "m_KitChannel->getReverbProperties(reverbproperties)");
}

Result SoundChannelInstance::GetPositionPCM(uint32_t& position) const
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
    {
        // The last position set in samples, or 0. One set in milliseconds is not converted.
        position = m_Parameters.position_pcm;
        return kOk;
    }
    unsigned value = 0;
    const Result result = CHANNEL_CALL(m_KitChannel->getPosition(&value, kTimeUnitPcm),
                                       "m_KitChannel->getPosition(position_pcm, kTimeUnitPcm)");
    // Written even when the kit call failed, as 0 unless the kit stored something, so the result
    // has to be checked before the position is used.
    position = value;
    return result;
}

Result SoundChannelInstance::GetPositionMS(uint32_t& position) const
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
    {
        // The last position set in milliseconds, or 0; as in GetPositionPCM, the two units are
        // buffered independently.
        position = m_Parameters.position_ms;
        return kOk;
    }
    unsigned value = 0;
    const Result result = CHANNEL_CALL(m_KitChannel->getPosition(&value, kTimeUnitMs),
                                       "m_KitChannel->getPosition(position_ms, kTimeUnitMs)");
    position = value;
    return result;
}

Result SoundChannelInstance::isPlaying(bool& playing) const
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // Without a kit channel this stays false and the result is kOk, so a sound that is still
    // loading counts as not playing.
    playing = false;
    if (m_KitChannel == nullptr)
        return kOk;
    return CHANNEL_CALL(m_KitChannel->isPlaying(&playing), "m_KitChannel->isPlaying(playing)");
}

void SoundChannelInstance::Stop()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // For a queued instance the stop is recorded for IsStopRequested to report. Without a kit
    // channel that is all that happens, and the instance lives on.
    if (m_QueueNode.IsInList())
        m_StopRequested = true;
    if (m_KitChannel == nullptr)
        return;
    // The kit's end callback deletes this instance during the call. A kit channel the kit no
    // longer knows would never call back: the instance ends here instead.
    const Result result = m_KitChannel->stop();
    if (result == kErrInvalidHandle)
    {
        // Cleared before the deletion so that the owner's callback, run by the destructor, does
        // not find a channel the kit has given up.
        m_KitChannel = nullptr;
        KAVRI_DELETE(this, kMemAudio);
        return;
    }
    // The instance may already be gone here, so only the local result and constants are used.
    // Reading a member after stop() would touch freed memory.
    CHANNEL_CALL(result, "m_KitChannel->stop()");
}

void SoundChannelInstance::UpdateVolume()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
        return;
    // A one-shot with volume 0.5 and scale 0.4 plays at 0.2; any other channel ignores the scale
    // and plays at 0.5. No pending flag is needed, because ApplyBufferedParameters calls this each
    // time it runs with a kit channel.
    const float mixVolume = m_IsOneShot ? m_Volume * m_OneShotVolumeScale : m_Volume;
    CHANNEL_CALL(m_KitChannel->setVolume(mixVolume), "m_KitChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // The pitch is a factor on the frequency read in SetKitChannel: 1.5 on a base of 44100 gives
    // 66150. Multiplying the stored base, not the channel's current frequency, keeps repeated
    // calls from adding up.
    if (m_KitChannel != nullptr)
        CHANNEL_CALL(m_KitChannel->setFrequency(m_Pitch * m_BaseFrequency),
                     "m_KitChannel->setFrequency(m_Pitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
        return;
    const Result result = m_KitChannel->setPaused(m_Paused);
    // A channel whose sound ended on the mixer's thread is gone until the audio update reports
    // the end: there is nothing left to pause or resume, and nothing went wrong.
    bool playing = false;
    // All three conditions must hold. An invalid handle on a channel that still reports playing,
    // like other failures, goes on to the error check below.
    if (result == kErrInvalidHandle && m_KitChannel->isPlaying(&playing) == kOk && !playing)
        return;
    CHANNEL_CALL(result, "m_KitChannel->setPaused(paused)");
}

void SoundChannelInstance::Update()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
        return;
    // The flag is cleared only on kOk, so any failure means another try on the next update. The
    // call bypasses CHANNEL_CALL, so a stream that needs many frames to get ready does not report
    // an error on each one.
    if (m_Parameters.pending[ParameterBuffer::kPositionPCM] &&
        m_KitChannel->setPosition(m_Parameters.position_pcm, kTimeUnitPcm) == kOk)
        m_Parameters.pending[ParameterBuffer::kPositionPCM] = false;
    if (m_Parameters.pending[ParameterBuffer::kPositionMS] &&
        m_KitChannel->setPosition(m_Parameters.position_ms, kTimeUnitMs) == kOk)
        m_Parameters.pending[ParameterBuffer::kPositionMS] = false;
}

void SoundChannelInstance::SetKitChannel(Channel* channel)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    m_KitChannel = channel;
    // Null only detaches: the setters go back to buffering, and the previous kit channel is not
    // told.
    if (channel == nullptr)
        return;
    // The user data goes in before the callback, because the callback finds its instance through
    // it.
    CHANNEL_CALL(channel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    CHANNEL_CALL(channel->setCallback(&KitChannelCallback), "fmodchannel->setCallback(KitChannelCallback)");
    // Read before the parameters are applied, since UpdatePitch scales by it. Read afterwards, a
    // pitch of 2 on 44100 would give a base of 88200.
    CHANNEL_CALL(channel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (m_KitChannel == nullptr)
        return;
    // The buffered values go first and the pause state last, so that a kit channel handed over
    // paused starts to sound only once it is fully configured.
    m_Parameters.Apply(m_KitChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

Result SoundChannelInstance::KitChannelCallback(Channel* channel, ChannelCallbackType type, void*, void*)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    void* userData = nullptr;
    CHANNEL_CALL(channel->getUserData(&userData), "fmodchannel->getUserData ((void**)&userData)");
    SoundChannelInstance* instance =
        static_cast<SoundChannelInstance*>(SoundUserDataGeneric::Get(userData, kChannelTypeName));
    // Other callback types, and channels that carry no instance, are left alone.
    if (instance != nullptr && type == kChannelCallbackEnd)
    {
        // The channel must not keep a pointer to user data that is a member of the instance about
        // to be deleted.
        CHANNEL_CALL(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
        // The destructor calls the owner's callback, which must not reach the ended channel
        // through this instance.
        instance->m_KitChannel = nullptr;
        // When the end comes from Stop, this runs inside its kit call, which is why Stop uses no
        // member afterwards.
        KAVRI_DELETE(instance, kMemAudio);
    }
    return kOk;
}
