#pragma once
// The managed float arrays that script audio callbacks receive their samples in. Allocating a
// managed array on the audio kit's threads for every call is not possible, so the audio manager
// keeps one AudioScriptBuffers (GetScriptBufferManager) with two preallocated, pinned arrays of
// System.Single: one for the PCM readers of script-made clips and one for script DSP filters.
//
// Each array has its own lock, which its user holds for the whole callback (from before it asks
// for the array until it no longer reads or writes it, the copy of the samples included), so
// one array serves one callback at a time. Before handing an array out, the object writes the
// array's visible length (what managed code sees as Length) to the call's sample count, without
// reallocating; the elements past it keep their storage.
//
// Made and destroyed on the main thread while the scripting runtime runs; the two getters run
// on any thread attached to the runtime, under their lock.
#include <cstdint>
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Mono/MonoTypes.h"

namespace AudioKit
{
class System;
} // namespace AudioKit

class AudioScriptBuffers
{
public:
    // Floats one script PCM read can deliver (16384 bytes).
    static const uint32_t kPCMReadCapacity = 4096;

    // Takes the DSP lock, then the PCM lock, while it asks the kit for its DSP block length and
    // channel counts and makes and pins both arrays, so that no user sees a half-made object.
    // The DSP array holds block length x max(output channels, maximum input channels) floats;
    // without a kit (or when its queries fail) it holds none. The scripting runtime must run.
    explicit AudioScriptBuffers(AudioKit::System* system);
    // Releases both pins (the runtime must still run) and destroys the locks.
    ~AudioScriptBuffers();
    AudioScriptBuffers(const AudioScriptBuffers&) = delete;
    AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;

    EngineMutex& GetPCMLock() { return m_PCMLock; }
    EngineMutex& GetDSPLock() { return m_DSPLock; }

    // The PCM array with its visible length set to `sampleCount` (written only when it differs).
    // The caller holds the PCM lock. Null, with the array left as it was, when the count exceeds
    // the capacity: a longer visible length would expose memory that is not the array's.
    MonoArray* GetPCMReadArray(uint32_t sampleCount);
    // The same for the DSP array under the DSP lock.
    MonoArray* GetDSPReadArray(uint32_t sampleCount);
    uint32_t GetPCMReadCapacity() const { return m_PCMRead.capacity; }
    uint32_t GetDSPReadCapacity() const { return m_DSPRead.capacity; }

    // After a kit restart: when the kit's blocks now need more floats than the DSP array holds,
    // a larger array replaces it (under the DSP lock). Main thread.
    void FitDSPReadArrayToKit(AudioKit::System* system);

private:
    // One array with the handle that keeps it alive and in place, and the elements it may show.
    struct PinnedFloatArray
    {
        MonoArray* array;  // null when the runtime refused it
        uint32_t gcHandle; // pinned strong handle, 0 without an array
        uint32_t capacity; // floats; the visible length never exceeds it
    };

    static PinnedFloatArray MakePinnedFloatArray(uint32_t capacity);
    static void ReleasePinnedFloatArray(PinnedFloatArray& pinned);
    static MonoArray* WithVisibleLength(const PinnedFloatArray& pinned, uint32_t sampleCount);
    static uint32_t DSPReadCapacityOfKit(AudioKit::System* system);

    PinnedFloatArray m_PCMRead;
    PinnedFloatArray m_DSPRead;
    EngineMutex m_DSPLock;
    EngineMutex m_PCMLock;
};
