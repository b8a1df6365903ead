/*
 * Runs a script's audio filter method as a kit DSP unit. GetAudioCustomFilter makes one record per
 * behaviour in a map keyed by instance ID and hands its address to the unit; ScriptFilterRead gets
 * the record back from the unit's state on each block and never touches the map. The two release
 * functions free a unit before its record, because the callback reads the record.
 */
#include "Runtime/Audio/AudioCustomFilter.h"
#include <cstring>
#include <map>
#include <memory>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
const char* const kCustomFilterSource = "Runtime/Audio/AudioCustomFilter";

std::map<int, std::unique_ptr<AudioCustomFilter>>& Filters()
{
    static std::map<int, std::unique_ptr<AudioCustomFilter>> s_Filters;
    return s_Filters;
}

// Gives an invalid method when the behaviour has no script cache or its method table is too short
// for the slot. GetAudioCustomFilter then makes no filter, and ScriptFilterRead passes the block
// through.
ScriptingMethodMono FilterMethod(const MonoBehaviour& behaviour)
{
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    return cache != nullptr && cache->methods.size() > size_t(kSlotAudioFilterRead)
               ? cache->methods[size_t(kSlotAudioFilterRead)]
               : ScriptingMethodMono();
}

// The block handed to the behaviour's "OnAudioFilterRead"; the input passes unchanged unless the
// method returns normally.
AudioKit::Result ScriptFilterRead(AudioKit::DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                  int)
{
    // Samples are interleaved, so the count covers all channels: 1024 frames of 2 channels are
    // 2048 floats.
    const size_t count = size_t(length) * size_t(inChannels);
    // Copied before any check, so that every early return below leaves the input as the output.
    std::memcpy(out, in, count * sizeof(float));
    const AudioCustomFilter* filter = static_cast<const AudioCustomFilter*>(state->plugindata);
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBufferManager() : nullptr;
    if (filter == nullptr || buffers == nullptr)
        return AudioKit::kOk;
    // Must be taken before the lookup and held to the end; otherwise the behaviour could be
    // destroyed between finding it and calling its method.
    AutoLockObjectCreation registryLock; // the behaviour stays alive for the call
    MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(Object::IDToPointerNoThreadCheck(filter->behaviourID));
    if (behaviour == nullptr || !behaviour->GetEnabled() || behaviour->GetInstance() == nullptr)
        return AudioKit::kOk;
    const ScriptingMethodMono method = FilterMethod(*behaviour);
    if (!method.IsValid())
        return AudioKit::kOk;
    std::unique_ptr<ScopedScriptingThreadAttach> attach;
    // The main thread needs no attachment. Another thread is attached for this block only, to the
    // domain recorded when the unit was made. The locals are destroyed in reverse order, so the
    // array lock is released before the attachment ends, and the registry lock last.
    if (!Thread::CurrentThreadIsMainThread())
    {
        attach = std::make_unique<ScopedScriptingThreadAttach>(static_cast<MonoDomain*>(filter->scriptDomain));
        if (!attach->IsAttached())
            return AudioKit::kOk;
    }
    // The array comes from buffers shared through the manager, so the lock spans filling it, the
    // call and copying the result back.
    EngineMutex::AutoLock arrayLock(buffers->GetDSPLock());
    MonoArray* array = buffers->GetDSPReadArray(uint32_t(count));
    if (array == nullptr)
        return AudioKit::kOk;
    float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
    std::memcpy(samples, in, count * sizeof(float));
    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.contextInstanceID = behaviour->GetInstanceID();
    invocation.arguments.AddArray(array);
    invocation.arguments.AddInt(inChannels);
    invocation.InvokeChecked();
    // After an exception the array may be half written, so the output keeps the input copied at
    // the start.
    if (invocation.exception == nullptr)
        std::memcpy(out, samples, count * sizeof(float));
    return AudioKit::kOk;
}

void ReleaseFilterUnit(AudioCustomFilter& filter)
{
    if (filter.dsp != nullptr)
        CHECK_AUDIO_KIT_ERROR(filter.dsp->release(), kCustomFilterSource, "m_DSP->release()");
    filter.dsp = nullptr;
}
} // namespace

AudioCustomFilter* GetAudioCustomFilter(Kavri::Component& component, bool create)
{
    MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(&component);
    AudioManager* manager = GetAudioManagerPtr();
    if (behaviour == nullptr || manager == nullptr || manager->GetKitSystem() == nullptr ||
        !FilterMethod(*behaviour).IsValid())
        return nullptr;
    auto found = Filters().find(behaviour->GetInstanceID());
    AudioCustomFilter* filter = found != Filters().end() ? found->second.get() : nullptr;
    // Also entered for a record whose unit is missing, so a failed creation is tried again on the
    // next call with `create` set.
    if (filter == nullptr || filter->dsp == nullptr)
    {
        if (!create || !behaviour->GetGameObject().IsActive() || manager->GetScriptBufferManager() == nullptr)
            return filter != nullptr && filter->dsp != nullptr ? filter : nullptr;
        if (filter == nullptr)
        {
            // The map owns the record through a pointer, so its address stays the same when other
            // entries are added or removed. The unit relies on that, as it holds the raw address.
            std::unique_ptr<AudioCustomFilter>& made = Filters()[behaviour->GetInstanceID()];
            made = std::make_unique<AudioCustomFilter>();
            made->behaviourID = behaviour->GetInstanceID();
            filter = made.get();
        }
        AudioKit::DSPDescription description = {};
        description.read = &ScriptFilterRead;
        description.userdata = filter;
        CHECK_AUDIO_KIT_ERROR(manager->GetKitSystem()->createDSP(&description, &filter->dsp), kCustomFilterSource,
                              "GetAudioManager().GetKitSystem()->createDSP(&dspdesc, &m_DSP)");
        filter->scriptDomain = scripting_domain_get();
    }
    // Set on every call, not just at creation, so an existing unit picks up a changed enabled
    // state when it is next asked for.
    if (filter->dsp != nullptr)
        filter->dsp->setBypass(!behaviour->GetEnabled());
    return filter->dsp != nullptr ? filter : nullptr;
}

AudioCustomFilter* FindAudioCustomFilter(AudioKit::DSP* dsp)
{
    // The null check keeps a null argument from matching a record that has no unit.
    for (auto& [id, filter] : Filters())
        if (dsp != nullptr && filter->dsp == dsp)
            return filter.get();
    return nullptr;
}

void ReleaseOrphanAudioCustomFilters()
{
    for (auto it = Filters().begin(); it != Filters().end();)
    {
        if (Object::IDToPointer(it->first) != nullptr)
        {
            ++it;
            continue;
        }
        ReleaseFilterUnit(*it->second);
        // erase gives the next iterator; advancing the erased one would be invalid.
        it = Filters().erase(it);
    }
}

void ReleaseAllAudioCustomFilters()
{
    for (auto& [id, filter] : Filters())
        ReleaseFilterUnit(*filter);
    Filters().clear();
}
