// A sound instance's channels and its end: making a channel (queued while the sound loads, on an
// instance of its own for sounds played once per channel), starting it on the kit, ending it, and
// disposing of the instance through the sound manager. Above both the handle and the channel, so
// SoundHandle.cpp includes neither the channel nor the manager.
#include <cstdint>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

using namespace AudioKit;

namespace
{
const char* const kInstanceChannelsSource = "Runtime/Audio/sound/SoundManager";

bool IsFinalState(int state) { return state == SoundHandleShared::kLoaded || state == SoundHandleShared::kFailed; }
} // namespace

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == SoundHandleShared::kFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

void EndSoundChannel(SoundChannelInstance* channel)
{
    if (channel->GetKitChannel() != nullptr)
    {
        channel->Stop(); // the kit's end callback deletes the instance
        return;
    }
    // A channel that never reached the kit cannot end by itself: it goes now, and every handle
    // to it reads as empty.
    KAVRI_DELETE(channel, kMemAudio);
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Shared != nullptr && m_Shared->count.load() == 1 && IsFinalState(m_LoadState))
        if (SoundManager* manager = GetSoundManagerPtr())
            manager->DisposeSound(this);
}

void SoundHandle::Instance::Dispose()
{
    LoopGuard guard(kInstanceChannelsSource, __LINE__);
    while (!m_Channels.empty())
    {
        guard.Check();
        EndSoundChannel(m_Channels.front().GetData());
    }
    if (m_Shared != nullptr)
    {
        m_Shared->object = nullptr;
        m_Shared->Release();
        m_Shared = nullptr;
    }
    LeaveRelated();
    if (SoundManager* manager = GetSoundManagerPtr())
        manager->DisposeSound(this);
}

bool SoundHandle::Instance::StartChannel(SoundChannelInstance& channel)
{
    System* system = GetAudioManager().GetKitSystem();
    Channel* kitChannel = nullptr;
    const Result result = system->playSound(kChannelFree, m_Sound, true, &kitChannel);
    if (result == kOk && kitChannel != nullptr)
    {
        channel.SetKitChannel(kitChannel);
        m_Channels.push_back(channel.m_SoundNode);
        return true;
    }
    if (result == kErrChannelAlloc)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", m_Clip);
    else
        ErrorStringObject(Format("Sound could not be played. Audio kit error: %s", AudioKit::ResultText(result)),
                          m_Clip);
    return false;
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == SoundHandleShared::kFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorString("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManagerPtr();
    if ((m_ExtraFlags & kSoundPerChannel) != 0 && !m_Channels.empty() && manager != nullptr)
    {
        SoundHandle fresh = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_ExtraFlags, m_Clip, true);
        Instance* made = fresh.GetInstance();
        if (made == nullptr)
            return SoundChannel();
        JoinRelated(*made);
        if (made->m_LoadState == SoundHandleShared::kFailed)
        {
            made->Dispose();
            return SoundChannel();
        }
        handle = fresh;
        if (made->m_LoadState == SoundHandleShared::kLoaded)
            return made->CreateChannel(handle, paused);
        SoundChannel queued = SoundChannel::Create(handle, paused);
        made->m_QueuedChannels.push_back(queued->m_QueueNode);
        made->m_Channels.push_back(queued->m_SoundNode);
        return queued;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState == SoundHandleShared::kLoaded)
    {
        if (StartChannel(*channel.GetInstance()))
            return channel;
        EndSoundChannel(channel.GetInstance());
        return SoundChannel();
    }
    m_QueuedChannels.push_back(channel.GetInstance()->m_QueueNode);
    m_Channels.push_back(channel.GetInstance()->m_SoundNode);
    return channel;
}
