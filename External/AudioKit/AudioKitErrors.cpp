// The kit's result texts, speaker layouts, sample formats and the allocation hooks.
#include <cstdlib>
#include <cstring>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Turns result codes into text, speaker modes into channel counts and stored samples into floats,
// and routes the kit's sample memory through optional hooks. Memory_Initialize stores the two
// hooks here; KitAlloc and KitFree consult them on each call, and SampleBuffer sits on top of
// those two. A block has to go back through the pair it came from, so the hooks need to be in
// place before the first allocation and stay unchanged while blocks are alive.
MemoryAllocCallback* s_Alloc = nullptr;
MemoryFreeCallback* s_Free = nullptr;

struct ResultEntry
{
    int result;
    const char* text;
};

// Searched from the front by ResultText, so the order carries no meaning, but a code listed twice
// would only ever show its first text.
const ResultEntry kResultTexts[] = {
    {kOk, "no error"},
    {kErrChannelAlloc, "no free channel to play on"},
    {kErrFileBad, "the file is damaged or could not be read"},
    {kErrFileCouldNotSeek, "the file could not be positioned"},
    {kErrFileEof, "the file ended before its data did"},
    {kErrFileNotFound, "the file was not found"},
    {kErrFormat, "the data is in no format the kit reads"},
    {kErrInitialized, "the system is already running; this setting must come before init"},
    {kErrInternal, "internal error of the audio kit"},
    {kErrInvalidHandle, "the object is gone or was never made"},
    {kErrInvalidParam, "a value given is out of range"},
    {kErrMemory, "out of memory"},
    {kErrNetSocket, "the profiler's network socket could not be opened"},
    {kErrNotReady, "the sound is not ready yet"},
    {kErrOutputCreateBuffer, "the output could not make its buffer"},
    {kErrOutputFormat, "the output device refuses the mixer's format"},
    {kErrOutputInit, "the output device could not be opened"},
    {kErrUninitialized, "the system has not been started"},
    {kErrUnsupported, "the operation is not supported"},
};
} // namespace

// The text is a string literal: it stays valid for the whole run and must not be freed.
const char* ResultText(int result)
{
    for (const ResultEntry& entry : kResultTexts)
        if (entry.result == result)
            return entry.text;
    return "Unknown error.";
}

int SpeakerModeChannels(int mode)
{
    // Indexed by the mode's number: mode 5 gives 6 channels, while 8 or -1 falls outside the table
    // and gives 0.
    static const int kChannels[] = {0, 1, 2, 4, 5, 6, 8, 2};
    return mode >= 0 && mode < 8 ? kChannels[mode] : 0;
}

Result Memory_Initialize(void*, int, MemoryAllocCallback* alloc, MemoryReallocCallback*, MemoryFreeCallback* free,
                         unsigned)
{
    // A lone hook would pair one allocator with the other's free, so both are given or neither;
    // two nulls bring back malloc and free.
    if ((alloc == nullptr) != (free == nullptr))
        return kErrInvalidParam;
    s_Alloc = alloc;
    s_Free = free;
    return kOk;
}

Result Debug_SetLevel(unsigned) { return kOk; }

void* KitAlloc(size_t size, unsigned type)
{
    // The hook takes an unsigned size: without this test 0x100000010 bytes would be cut to 16 and
    // the caller would write past the block.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    return s_Alloc != nullptr ? s_Alloc(unsigned(size), type) : std::malloc(size);
}

void KitFree(void* pointer, unsigned type)
{
    if (pointer == nullptr)
        return;
    if (s_Free != nullptr)
        s_Free(pointer, type);
    else
        std::free(pointer);
}

bool SampleBuffer::Allocate(size_t byteCount)
{
    // The old block goes first, so its samples are lost even when the new allocation fails.
    Free();
    // Zero bytes still ask for one, so a null pointer means failure and nothing else; size keeps
    // the 0 that was asked for.
    bytes = static_cast<uint8_t*>(KitAlloc(byteCount == 0 ? 1 : byteCount, kMemorySampleData));
    size = bytes != nullptr ? byteCount : 0;
    return bytes != nullptr;
}

void SampleBuffer::Free()
{
    KitFree(bytes, kMemorySampleData);
    bytes = nullptr;
    size = 0;
}

int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
        case kFormatPcm8: return 1;
        case kFormatPcm16: return 2;
        case kFormatPcm24: return 3;
        case kFormatPcm32:
        case kFormatPcmFloat: return 4;
        default: return 0;
    }
}

void ReadFrames(const PcmData& pcm, uint64_t frame, uint64_t frames, float* out)
{
    const size_t count = size_t(frames) * pcm.channels;
    // A format of unknown width gives an offset of 0 here and silence in the default case.
    const uint8_t* p = pcm.buffer.bytes + size_t(frame) * pcm.channels * BytesPerSample(pcm.format);
    switch (pcm.format)
    {
        case kFormatPcmFloat: std::memcpy(out, p, count * sizeof(float)); break;
        case kFormatPcm8:
            for (size_t i = 0; i < count; ++i)
                out[i] = float(int8_t(p[i])) / 128.0f;
            break;
        case kFormatPcm16:
            for (size_t i = 0; i < count; ++i)
                out[i] = float(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)))) / 32768.0f;
            break;
        case kFormatPcm24:
            for (size_t i = 0; i < count; ++i)
            {
                // The three bytes fill the top of the word and the shift back down copies the
                // sign: 00 00 C0 becomes 0xC0000000, then -4194304, which gives -0.5.
                const int32_t v =
                    int32_t(uint32_t(p[3 * i] << 8) | uint32_t(p[3 * i + 1] << 16) | uint32_t(p[3 * i + 2]) << 24) >> 8;
                out[i] = float(v) / 8388608.0f;
            }
            break;
        case kFormatPcm32:
            for (size_t i = 0; i < count; ++i)
            {
                int32_t v;
                // Copying avoids an unaligned read, as the bytes carry no alignment promise.
                std::memcpy(&v, p + 4 * i, 4);
                out[i] = float(double(v) / 2147483648.0);
            }
            break;
        default: std::memset(out, 0, count * sizeof(float)); break;
    }
}
} // namespace AudioKit
