/*
 * Makes, sizes and hands out the two managed float arrays. Both go through the same helpers: one
 * makes and pins an array, one releases it, and one sets the visible length for a call. A record
 * with a null array and capacity 0 stands for a failed or released array, and the getters then
 * return null.
 */
#include "Runtime/Audio/AudioScriptBuffers.h"
#include <algorithm>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

AudioScriptBuffers::AudioScriptBuffers(AudioKit::System* system) : m_PCMRead(), m_DSPRead()
{
    EngineMutex::AutoLock dspLock(m_DSPLock);
    EngineMutex::AutoLock pcmLock(m_PCMLock);
    m_PCMRead = MakePinnedFloatArray(kPCMReadCapacity);
    m_DSPRead = MakePinnedFloatArray(DSPReadCapacityOfKit(system));
}

AudioScriptBuffers::~AudioScriptBuffers()
{
    ReleasePinnedFloatArray(m_PCMRead);
    ReleasePinnedFloatArray(m_DSPRead);
}

MonoArray* AudioScriptBuffers::GetPCMReadArray(uint32_t sampleCount)
{
    return WithVisibleLength(m_PCMRead, sampleCount);
}

MonoArray* AudioScriptBuffers::GetDSPReadArray(uint32_t sampleCount)
{
    return WithVisibleLength(m_DSPRead, sampleCount);
}

void AudioScriptBuffers::FitDSPReadArrayToKit(AudioKit::System* system)
{
    const uint32_t needed = DSPReadCapacityOfKit(system);
    EngineMutex::AutoLock dspLock(m_DSPLock);
    // The array only grows. If the kit now needs less, the larger one stays and each call shows
    // just a part of it.
    if (needed <= m_DSPRead.capacity)
        return;
    ReleasePinnedFloatArray(m_DSPRead);
    m_DSPRead = MakePinnedFloatArray(needed);
}

AudioScriptBuffers::PinnedFloatArray AudioScriptBuffers::MakePinnedFloatArray(uint32_t capacity)
{
    PinnedFloatArray pinned = {};
    MonoClass* single = scripting_class_from_name(scripting_get_corlib(), "System", "Single");
    pinned.array = single != nullptr ? scripting_array_new_resizable(single, capacity) : nullptr;
    if (pinned.array == nullptr)
    {
        ErrorString("The script audio buffers could not make their managed float array");
        // Still all zero, so a release has no handle to free.
        return pinned;
    }
    pinned.gcHandle = scripting_gchandle_new(reinterpret_cast<MonoObject*>(pinned.array));
    pinned.capacity = capacity;
    scripting_array_set_length(pinned.array, capacity);
    return pinned;
}

void AudioScriptBuffers::ReleasePinnedFloatArray(PinnedFloatArray& pinned)
{
    // After the runtime's shutdown its handles are gone with it.
    if (pinned.gcHandle != 0 && IsScriptingRuntimeStarted())
        scripting_gchandle_free(pinned.gcHandle);
    // Clearing the record makes a second release harmless.
    pinned = PinnedFloatArray();
}

MonoArray* AudioScriptBuffers::WithVisibleLength(const PinnedFloatArray& pinned, uint32_t sampleCount)
{
    // With a capacity of 4096, a call for 1024 shows 1024 elements, a later one for 4096 shows
    // them all again, and 5000 gets null.
    if (pinned.array == nullptr || sampleCount > pinned.capacity)
        return nullptr;
    if (mono_array_length_safe_wrapper(pinned.array) != sampleCount)
        scripting_array_set_length(pinned.array, sampleCount);
    return pinned.array;
}

uint32_t AudioScriptBuffers::DSPReadCapacityOfKit(AudioKit::System* system)
{
    unsigned blockLength = 0;
    int outputChannels = 0;
    int maxInputChannels = 0;
    if (system == nullptr || system->getDSPBufferSize(&blockLength, nullptr) != AudioKit::kOk ||
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr) !=
            AudioKit::kOk)
        return 0;
    // A block of 1024 with 2 outputs and 6 inputs needs 6144 floats. The 0 in the list stops a
    // negative channel count from turning into a huge unsigned one.
    return blockLength * uint32_t(std::max({outputChannels, maxInputChannels, 0}));
}
