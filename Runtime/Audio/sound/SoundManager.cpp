/*
 * Owns the sound instances through three lists: pending for non-blocking loads, m_Sounds for the
 * others, and disposed for those waiting to be destroyed. The creating methods link a new
 * instance, ask the kit for the sound and return a handle. Update, which has to run regularly,
 * moves loaded sounds from pending to m_Sounds, starts their queued channels and sends failed ones
 * to disposal. Disposal has two steps: DisposeSound marks and relinks an instance, and the last
 * loop of Update deletes it once it is loaded or failed.
 */
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include <chrono>
#include <thread>
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

using namespace AudioKit;

namespace
{
const char* const kSoundManagerSource = "Runtime/Audio/sound/SoundManager";
} // namespace

SoundManager::SoundManager(System* system) : m_System(system)
{
    GlobalCallbacks::Get().exitPlayModeHook.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    GlobalCallbacks::Get().exitPlayModeHook.Unregister(&SoundManager::OnExitPlayModeStatic);
    {
        // Pending sounds are driven to an end first: Update sorts them into m_Sounds or the
        // disposed list, so the next loop reaches the loaded ones. The kit is updated in between
        // to let loading go on.
        LoopGuard guard(kSoundManagerSource, __LINE__);
        while (!m_PendingSounds.empty())
        {
            guard.Check();
            Update();
            m_System->update();
        }
    }
    {
        LoopGuard guard(kSoundManagerSource, __LINE__);
        while (!m_Sounds.empty())
        {
            guard.Check();
            DisposeSound(&m_Sounds.front());
        }
    }
    FlushDisposedSounds();
    SoundChannelInstance::ManagedChannels().clear();
    m_PendingSounds.clear();
    m_Sounds.clear();
    m_DisposedSounds.clear();
    // The clips stay; they only leave the list (a later SetData registers them again).
    m_ModifiedClips.clear();
}

// Non-blocking sounds go where Update polls them. GetHandle searches m_Sounds alone, so such a
// sound can be shared only after Update has found it loaded and moved it: two requests made before
// that get two instances.
void SoundManager::LinkInstance(SoundHandle::Instance* instance)
{
    if (instance->m_Mode & kModeNonBlocking)
        m_PendingSounds.push_back(*instance);
    else
        m_Sounds.push_back(*instance);
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, uint32_t mode,
                                    uint32_t extraFlags, int clip, bool unique)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    // An existing instance is reused only if resource, sub-sound, mode and its own shareable flag
    // all fit. unique skips the search for callers that need a separate instance, such as
    // SoundHandle::Instance::CreateChannel for per-channel sounds.
    if (!unique)
        for (SoundHandle::Instance& instance : m_Sounds)
            if (instance.m_Resource == resource && instance.m_SubSoundIndex == subSoundIndex &&
                instance.m_Mode == mode && (instance.m_ExtraFlags & kSoundShareable) != 0 && !instance.m_Disposed)
                return SoundHandle(&instance);
    SoundHandle::Instance* instance = KAVRI_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_Mode = mode;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = SoundHandleShared::kLoadingBank;
    instance->m_ExtraFlags = extraFlags;
    instance->m_Resource = resource;
    instance->m_Clip = clip;
    LinkInstance(instance);
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.fileoffset = uint32_t(resource.m_Offset);
    info.length = uint32_t(resource.m_Size);
    info.userdata = &instance->m_UserData;
    Result result = m_System->createSound(resource.m_Source.c_str(), mode, &info, &instance->m_Sound);
    // One more try without the type hint, and only for a format error; with no hint set, the retry
    // would repeat the same request.
    if (result == kErrFormat && info.suggestedsoundtype != kSoundTypeUnknown)
    {
        info.suggestedsoundtype = kSoundTypeUnknown;
        result = m_System->createSound(resource.m_Source.c_str(), mode, &info, &instance->m_Sound);
    }
    if (result != kOk)
    {
        // The clip is named with its file: a game's data folder keeps many clips in one file.
        const Object* owner = Object::IDToPointer(clip);
        ErrorStringObject(Format("Error: Cannot create AudioKit::Sound instance for resource %s, (%s), audio clip '%s'",
                                 resource.m_Source.c_str(), AudioKit::ResultText(result),
                                 owner != nullptr ? owner->GetName() : ""),
                          clip);
        DestroyInstance(instance);
        return SoundHandle();
    }
    if ((mode & kModeNonBlocking) == 0 && !AwaitLoading(instance))
    {
        DestroyInstance(instance);
        return SoundHandle();
    }
    return SoundHandle(instance);
}

SoundHandle SoundManager::GetHandleFromKitSound(Sound* sound, uint32_t extraFlags, int clip)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    if (sound == nullptr)
        return SoundHandle();
    // Looks for an instance that already holds the sound, since two of them would each release it
    // in DestroyInstance.
    for (SoundHandle::Instance& instance : m_Sounds)
        if (instance.m_Sound == sound && instance.m_LoadState == SoundHandleShared::kLoaded)
            return SoundHandle(&instance);
    SoundHandle::Instance* instance = KAVRI_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_Sound = sound;
    instance->m_LoadState = SoundHandleShared::kLoaded;
    instance->m_ExtraFlags = extraFlags;
    instance->m_Clip = clip;
    CHECK_AUDIO_KIT_ERROR(sound->getMode(&instance->m_Mode), kSoundManagerSource, "sound->getMode(&instance->m_Mode)");
    sound->setUserData(&instance->m_UserData);
    m_Sounds.push_back(*instance);
    return SoundHandle(instance);
}

Result SoundManager::createSound(const char* name, uint32_t mode, CreateSoundExInfo* info, SoundHandle& handleOut,
                                 uint32_t extraFlags, int clip)
{
    AssertMainThread(__PRETTY_FUNCTION__);
    SoundHandle::Instance* instance = KAVRI_NEW(SoundHandle::Instance, kMemAudio)();
    instance->m_LoadState = SoundHandleShared::kLoaded;
    instance->m_ExtraFlags = extraFlags;
    instance->m_Clip = clip;
    instance->m_Mode = mode;
    LinkInstance(instance);
    if (info != nullptr)
        info->userdata = &instance->m_UserData;
    const Result result = m_System->createSound(name, mode, info, &instance->m_Sound);
    if (result != kOk)
    {
        // A sound the kit refused leaves nothing behind (the instance would never be released).
        handleOut = SoundHandle();
        DestroyInstance(instance);
        return result;
    }
    instance->m_Sound->setUserData(&instance->m_UserData);
    if ((mode & kModeNonBlocking) != 0 || AwaitLoading(instance))
    {
        handleOut = SoundHandle(instance);
        return kOk;
    }
    DestroyInstance(instance);
    handleOut = SoundHandle();
    return kErrFileNotFound;
}

// Marks the instance and moves it to the disposed list, but neither frees it nor empties its
// handles; DestroyInstance does both later. A second call returns at once, so repeated requests do
// no harm.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance->m_Disposed)
        return;
    m_DisposedSounds.push_back(*instance);
    instance->m_Disposed = true;
}

// Polls at most twice and does not wait. False means failed; a sound still loading after the
// second poll also returns true, so true must not be read as loaded.
bool SoundManager::AwaitLoading(SoundHandle::Instance* instance)
{
    auto final = [instance] {
        return instance->m_LoadState == SoundHandleShared::kLoaded ||
               instance->m_LoadState == SoundHandleShared::kFailed;
    };
    if (!final())
        instance->UpdateLoadState();
    if (!final())
        instance->UpdateLoadState();
    return instance->m_LoadState != SoundHandleShared::kFailed;
}

void SoundManager::UpdateChannels()
{
    List<ListNode<SoundChannelInstance>>& channels = SoundChannelInstance::ManagedChannels();
    for (auto it = channels.begin(); it != channels.end();)
    {
        SoundChannelInstance* channel = (it++)->GetData();
        channel->Update();
    }
}

void SoundManager::Update()
{
    AssertMainThread(__PRETTY_FUNCTION__);
    UpdateChannels();
    {
        LoopGuard guard(kSoundManagerSource, __LINE__);
        for (auto it = m_PendingSounds.begin(); it != m_PendingSounds.end();)
        {
            guard.Check();
            // The iterator is advanced before the instance can change lists below, since its links
            // then belong to another list.
            SoundHandle::Instance& instance = *it++;
            ++instance.m_PendingUpdates;
            instance.UpdateLoadState();
            if (instance.m_LoadState == SoundHandleShared::kLoaded)
            {
                while (!instance.m_QueuedChannels.empty())
                {
                    guard.Check();
                    SoundChannelInstance* channel = instance.m_QueuedChannels.front().GetData();
                    // Queued channels start in the order they were added. Both nodes are unlinked
                    // first: the queue must shrink for the loop to end, and StartChannel adds
                    // m_SoundNode to m_Channels anew.
                    channel->m_QueueNode.RemoveFromList();
                    // A channel stopped before it could start, or one the kit refused, never
                    // reaches the kit: it goes at once, the sound stays usable.
                    channel->m_SoundNode.RemoveFromList();
                    if (channel->IsStopRequested() || !instance.StartChannel(*channel))
                        EndSoundChannel(channel);
                }
                m_Sounds.push_back(instance);
            }
            else if (instance.m_LoadState == SoundHandleShared::kFailed)
                DisposeSound(&instance);
        }
    }
    // Only loaded or failed instances are destroyed; one still loading stays listed until it
    // reaches a final state, so that its kit sound and memory are released then.
    LoopGuard guard(kSoundManagerSource, __LINE__);
    // Runs after the pending loop, so a sound that failed above is destroyed in this same call. A
    // disposed sound still loading is polled here and destroyed by the next Update after its state
    // is final.
    for (auto it = m_DisposedSounds.begin(); it != m_DisposedSounds.end();)
    {
        guard.Check();
        SoundHandle::Instance& instance = *it++;
        if (instance.m_LoadState == SoundHandleShared::kLoaded || instance.m_LoadState == SoundHandleShared::kFailed)
            DestroyInstance(&instance);
        else
            instance.UpdateLoadState();
    }
}

// Blocks until the disposed list is empty. The first pass runs at once and later ones wait 10 ms
// to give loading time: three passes sleep 20 ms in total.
void SoundManager::FlushDisposedSounds()
{
    LoopGuard guard(kSoundManagerSource, __LINE__);
    bool first = true;
    while (!m_DisposedSounds.empty())
    {
        guard.Check();
        if (!first)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        first = false;
        Update();
        m_System->update();
    }
}

// Disposes of the instance together with the ring of instances related to it. next is read before
// each disposal, so the walk does not depend on what DisposeSound does to the links.
void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    SoundHandle::Instance* related = instance->m_RelatedNext;
    while (related != instance)
    {
        SoundHandle::Instance* next = related->m_RelatedNext;
        DisposeSound(related);
        related = next;
    }
    DisposeSound(instance);
}

void SoundManager::OnExitPlayModeStatic()
{
    if (SoundManager* sounds = GetSoundManagerPtr())
        sounds->OnExitPlayMode();
}

// The order matters: channels end while the sound they play still exists, handles are emptied
// before the memory goes, and the kit sound is released while the user data it points to is still
// alive.
void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    {
        LoopGuard guard(kSoundManagerSource, __LINE__);
        while (!instance->m_Channels.empty())
        {
            guard.Check();
            EndSoundChannel(instance->m_Channels.front().GetData());
        }
    }
    if (instance->m_Shared != nullptr)
    {
        instance->m_Shared->object = nullptr;
        instance->m_Shared->Release();
        // Cleared so that the destructor does not release the block a second time.
        instance->m_Shared = nullptr;
    }
    instance->LeaveRelated();
    if (instance->m_Sound != nullptr)
        CHECK_AUDIO_KIT_ERROR(instance->m_Sound->release(), kSoundManagerSource, "m_Sound->release()");
    instance->m_Sound = nullptr;
    instance->RemoveFromList();
    KAVRI_DELETE(instance, kMemAudio);
}

// Pending sounds are not counted, as they are not in m_Sounds yet.
int SoundManager::CountSounds() const
{
    int count = 0;
    for (const SoundHandle::Instance& instance : m_Sounds)
        count += instance.m_Disposed ? 0 : 1;
    return count;
}
