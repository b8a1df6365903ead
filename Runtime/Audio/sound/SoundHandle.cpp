/*
 * Implements the counted handle, the sample access behind it and the bookkeeping of the instance
 * it points to. A handle holds a control block rather than the instance; once the block's object
 * pointer is cleared, queries answer with zero, false or the unloaded state. Dropping a handle
 * lets the instance hand itself to the sound manager if its own reference is the last. GetData and
 * SetData share one path: check the sound, clamp the count, lock the kit's memory, convert sample
 * by sample, unlock.
 */
#include "Runtime/Audio/sound/SoundHandle.h"
#include <cstring>
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

using namespace AudioKit;

namespace
{
const char* const kHandleSource = "Runtime/Audio/sound/SoundManager";
const char* const kInstanceTypeName = "SoundHandle::Instance";

// Integer PCM and float samples, little-endian; truncation toward zero. Floats at or beyond full
// scale are clamped to the format's range, so 1.0 stores the largest value rather than wrapping.
float SampleToFloat(const uint8_t* p, SoundFormat format)
{
    switch (format)
    {
        case kFormatPcm8: return float(int8_t(p[0])) / 128.0f;
        case kFormatPcm16: return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
        // The three bytes go into the top of a 32-bit word so that the arithmetic shift back by 8
        // copies the sign bit down. Bytes 00 00 80 form 0x80000000, shift to -8388608 and give
        // -1.0.
        case kFormatPcm24:
            return float(int32_t(uint32_t(p[0] << 8) | uint32_t(p[1] << 16) | uint32_t(p[2]) << 24) >> 8) / 8388608.0f;
        default:
        {
            float value;
            std::memcpy(&value, p, 4);
            return value;
        }
    }
}

// Scales in double, where a float times these powers of two is exact, and tests the range before
// the cast, because converting an out-of-range value to int32_t is undefined. With scale 32768,
// 0.5 gives 16384, while 1.0 gives 32768 and is cut to 32767.
int32_t ClampedTruncation(float value, float scale, int32_t low, int32_t high)
{
    const double scaled = double(value) * double(scale);
    // The negated test also catches NaN, which fails the comparison and so becomes the lowest
    // value.
    if (!(scaled > double(low)))
        return low;
    if (scaled >= double(high))
        return high;
    return int32_t(scaled);
}

void FloatToSample(float value, uint8_t* p, SoundFormat format)
{
    switch (format)
    {
        case kFormatPcm8: p[0] = uint8_t(int8_t(ClampedTruncation(value, 128.0f, -128, 127))); break;
        case kFormatPcm16:
        {
            const int32_t v = ClampedTruncation(value, 32768.0f, -32768, 32767);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            break;
        }
        case kFormatPcm24:
        {
            const int32_t v = ClampedTruncation(value, 8388608.0f, -8388608, 8388607);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            break;
        }
        default: std::memcpy(p, &value, 4); break;
    }
}

// The formats the two converters handle. Their default branches treat whatever else arrives as a
// 4-byte float, so a compressed format must be turned away here before a sample is touched.
bool AcceptedFormat(SoundFormat format)
{
    return format == kFormatPcm8 || format == kFormatPcm16 || format == kFormatPcm24 || format == kFormatPcmFloat;
}
} // namespace

// --- The handle ---

SoundHandle::SoundHandle(Instance* instance) : m_Block(instance != nullptr ? instance->m_Shared : nullptr)
{
    if (m_Block != nullptr)
        m_Block->AddReference();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Block(other.m_Block)
{
    if (m_Block != nullptr)
        m_Block->AddReference();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    // The new block gains its reference before the old one loses one. On self-assignment with a
    // block whose instance is gone, this handle may hold the last reference, and releasing first
    // would free a block still in use.
    if (other.m_Block != nullptr)
        other.m_Block->AddReference();
    // The instance is read while the block is still held, since the block may not outlive Release.
    Instance* before = GetInstance();
    if (m_Block != nullptr)
        m_Block->Release();
    m_Block = other.m_Block;
    // This check comes last because it looks for a count of 1, the instance's own reference. It
    // must see the count after this handle has let go; the instance is then handed to the manager
    // if it is loaded or failed.
    if (before != nullptr)
        before->ReleaseIfNotReferenced();
    return *this;
}

SoundHandle::~SoundHandle()
{
    Instance* before = GetInstance();
    if (m_Block != nullptr)
        m_Block->Release();
    if (before != nullptr)
        before->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    // Two ways to be empty: no block at all, or a block whose object was cleared when the instance
    // ended.
    return m_Block != nullptr ? static_cast<Instance*>(m_Block->object) : nullptr;
}

// Returns the handle itself, so the arrow adds a main-thread check that a call with a dot goes
// without.
const SoundHandle* SoundHandle::operator->() const
{
    AssertMainThread("SoundHandleAPI* SoundHandle::operator->() const");
    return this;
}

int SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : SoundHandleShared::kUnloaded;
}

uint32_t SoundHandle::GetLengthPCM() const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState != SoundHandleShared::kLoaded)
        return 0;
    unsigned length = 0;
    CHECK_AUDIO_KIT_ERROR(instance->m_Sound->getLength(&length, kTimeUnitPcm), kHandleSource,
                          "instance->m_Sound->getLength(&length, kTimeUnitPcm)");
    return length;
}

float SoundHandle::GetLengthMS() const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState != SoundHandleShared::kLoaded)
        return 0.0f;
    unsigned length = 0;
    CHECK_AUDIO_KIT_ERROR(instance->m_Sound->getLength(&length, kTimeUnitMs), kHandleSource,
                          "instance->m_Sound->getLength(&length, kTimeUnitMs)");
    return float(length);
}

int SoundHandle::GetNumChannels() const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState != SoundHandleShared::kLoaded)
        return 0;
    int channels = 0;
    CHECK_AUDIO_KIT_ERROR(instance->m_Sound->getFormat(nullptr, nullptr, &channels, nullptr), kHandleSource,
                          "instance->m_Sound->getFormat(NULL, NULL, &channels, NULL)");
    return channels;
}

float SoundHandle::GetFrequency() const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState != SoundHandleShared::kLoaded)
        return 0.0f;
    float frequency = 0.0f;
    CHECK_AUDIO_KIT_ERROR(instance->m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr), kHandleSource,
                          "instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)");
    return frequency;
}

namespace
{
struct LockedSamples
{
    SoundFormat format = kFormatNone;
    int channels = 0;
    int bytesPerSample = 0;
    uint32_t frames = 0;
};

// The shared checks of GetData and SetData; false (with the error logged) when the sound's
// samples cannot be reached.
bool PrepareSampleAccess(const SoundHandle::Instance& instance, const char* streamError, const char* formatError,
                         LockedSamples& out)
{
    if ((instance.m_Mode & kModeCreateStream) != 0)
    {
        ErrorStringObject(streamError, instance.m_Clip);
        return false;
    }
    int bits = 0;
    CHECK_AUDIO_KIT_ERROR(instance.m_Sound->getFormat(nullptr, &out.format, &out.channels, &bits), kHandleSource,
                          "instance->m_Sound->getFormat(NULL, &format, &numChannels, &bitsPerSample)");
    if (!AcceptedFormat(out.format) || out.channels <= 0)
    {
        ErrorStringObject(formatError, instance.m_Clip);
        return false;
    }
    out.bytesPerSample = bits / 8;
    unsigned frames = 0;
    CHECK_AUDIO_KIT_ERROR(instance.m_Sound->getLength(&frames, kTimeUnitPcm), kHandleSource,
                          "instance->m_Sound->getLength(&clipSampleCount, kTimeUnitPcm)");
    out.frames = frames;
    return true;
}

// The name of the clip the sound belongs to, for messages ("" without one).
const char* ClipName(const SoundHandle::Instance& instance)
{
    const Object* clip = Object::IDToPointer(instance.m_Clip);
    return clip != nullptr ? clip->GetName() : "";
}

// Locks the frames [offset, offset + count) (count at most the sound's frames; a window past the
// end wraps to its start; false when the offset lies beyond the end) and visits each sample in
// order with its index, across both parts of the lock.
template<class Visit>
bool VisitSampleWindow(const SoundHandle::Instance& instance, const LockedSamples& samples, uint32_t numSamples,
                       uint32_t offsetSamples, Visit visit)
{
    // Equality is refused too: in a sound of 1000 frames the last valid offset is 999. A sound
    // without frames fails even for offset 0.
    if (offsetSamples >= samples.frames)
        return false;
    // Offsets and counts become bytes for the lock. With 4-byte frames, offset 100 and count 50
    // lock 200 bytes from byte 400.
    const size_t frameBytes = size_t(samples.channels) * samples.bytesPerSample;
    void *ptr1 = nullptr, *ptr2 = nullptr;
    unsigned len1 = 0, len2 = 0;
    const Result result = CHECK_AUDIO_KIT_ERROR(
        instance.m_Sound->lock(unsigned(offsetSamples * frameBytes), unsigned(numSamples * frameBytes), &ptr1, &ptr2,
                               &len1, &len2),
        kHandleSource, "result = instance->m_Sound->lock(offsetBytes, lengthBytes, &ptr1, &ptr2, &len1, &len2)");
    if (result != kOk)
        return false;
    // The lock may come back in two pieces. The index counts samples, not frames, and runs on from
    // count1 in the second piece, so the caller's buffer is used without a gap; an empty second
    // piece adds no visits.
    const size_t count1 = len1 / samples.bytesPerSample;
    for (size_t i = 0; i < count1; ++i)
        visit(static_cast<uint8_t*>(ptr1) + i * samples.bytesPerSample, i);
    for (size_t i = 0; i < len2 / samples.bytesPerSample; ++i)
        visit(static_cast<uint8_t*>(ptr2) + i * samples.bytesPerSample, count1 + i);
    CHECK_AUDIO_KIT_ERROR(instance.m_Sound->unlock(ptr1, ptr2, len1, len2), kHandleSource,
                          "instance->m_Sound->unlock(ptr1, ptr2, len1, len2)");
    return true;
}
} // namespace

// The buffer must hold numSamples * channels floats, as counts are in frames. False means no
// sound, a refused kind of sound, an offset past the end or a failed lock; the buffer is then
// untouched.
bool SoundHandle::GetData(float* buffer, uint32_t numSamples, uint32_t offsetSamples) const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_Sound == nullptr)
        return false;
    LockedSamples samples;
    if (!PrepareSampleAccess(
            *instance,
            "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM "
            "read callback was provided, the 'stream' argument must be false. For a disk-based AudioClip "
            "changing the load type to DecompressOnLoad on the AudioClip will allow modification of the data.",
            "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip "
            "will fix this.",
            samples))
        return false;
    // The count is cut to the whole sound's length, without regard to the offset: 1200 frames
    // asked of a 1000-frame sound become 1000.
    if (numSamples > samples.frames)
    {
        WarningStringObject(
            Format("Data longer than the AudioClip: %s. %i sample(s) copied", ClipName(*instance), int(samples.frames)),
            instance->m_Clip);
        numSamples = samples.frames;
    }
    // The window must lie inside the sound: an offset near the end reads only what is there.
    return VisitSampleWindow(*instance, samples, numSamples, offsetSamples, [&](uint8_t* sample, size_t index) {
        buffer[index] = SampleToFloat(sample, samples.format);
    });
}

bool SoundHandle::SetData(const float* data, uint32_t numSamples, uint32_t offsetSamples) const
{
    const Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_Sound == nullptr)
        return false;
    // Other holders of a shared instance would hear the change. A shareable stream passes this
    // test so that PrepareSampleAccess can report it as a stream.
    if ((instance->m_ExtraFlags & kSoundShareable) != 0 && (instance->m_Mode & kModeCreateStream) == 0)
    {
        ErrorStringObject("Cannot set data on shared sample", instance->m_Clip);
        return false;
    }
    LockedSamples samples;
    if (!PrepareSampleAccess(
            *instance,
            "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM "
            "read callback was provided, the 'stream' argument must be false. For a disk-based AudioClip "
            "changing the load type to DecompressOnLoad on the AudioClip will allow modification of the data.",
            "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip "
            "will fix this.",
            samples))
        return false;
    if (numSamples > samples.frames)
    {
        WarningStringObject(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded",
                                   ClipName(*instance), int(numSamples - samples.frames)),
                            instance->m_Clip);
        numSamples = samples.frames;
    }
    return VisitSampleWindow(*instance, samples, numSamples, offsetSamples, [&](uint8_t* sample, size_t index) {
        FloatToSample(data[index], sample, samples.format);
    });
}

// --- The instance ---

SoundHandle::Instance::Instance()
    : m_UserData(SoundUserDataGeneric::Make(kInstanceTypeName, this)),
      m_Shared(SharedReference::Create(this, kMemAudio))
{
}

// DestroyInstance has normally cleared m_Shared before this runs; a block still present is cut
// loose here so that remaining handles do not point at freed memory.
SoundHandle::Instance::~Instance()
{
    if (m_Shared != nullptr)
    {
        m_Shared->object = nullptr;
        m_Shared->Release();
    }
    LeaveRelated();
}

// Places other directly after this instance: in the ring A, B, the call A.JoinRelated(C) gives A,
// C, B. other leaves its former ring first, or its old neighbours would keep pointing at it.
void SoundHandle::Instance::JoinRelated(Instance& other)
{
    other.LeaveRelated();
    other.m_RelatedNext = m_RelatedNext;
    other.m_RelatedPrev = this;
    m_RelatedNext->m_RelatedPrev = &other;
    m_RelatedNext = &other;
}

// Closes the gap between the neighbours and points the instance at itself. On a ring of one the
// writes change nothing, so repeated calls during teardown do no harm.
void SoundHandle::Instance::LeaveRelated()
{
    m_RelatedPrev->m_RelatedNext = m_RelatedNext;
    m_RelatedNext->m_RelatedPrev = m_RelatedPrev;
    m_RelatedNext = m_RelatedPrev = this;
}

// One poll of the kit, without waiting. Only the two loading states can change, so loaded and
// failed are final here.
void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState != SoundHandleShared::kLoadingBank && m_LoadState != SoundHandleShared::kLoadingSubSound)
        return;
    OpenState state = kOpenStateLoading;
    if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != kOk)
        return;
    if (state == kOpenStateError)
        m_LoadState = SoundHandleShared::kFailed;
    else if (state == kOpenStateReady)
    {
        CHECK_AUDIO_KIT_ERROR(m_Sound->setUserData(&m_UserData), kHandleSource, "m_Sound->setUserData(&m_UserData)");
        m_LoadState = SoundHandleShared::kLoaded;
    }
}
