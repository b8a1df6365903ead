// Our own WAV reader: RIFF "WAVE" with a "fmt " chunk (integer PCM of 8, 16, 24 or 32 bits, or
// 32-bit float, plain or in the extensible layout) and a "data" chunk. Every size is checked
// against the bytes present before anything is allocated, so a header that claims more than the
// file holds is refused, never trusted.
#include <algorithm>
#include <cstring>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
const uint32_t kMaxWavRate = 768000;

uint16_t WavU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t WavU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct WavFormat
{
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    bool found = false;
};

Result ReadWavFormat(const uint8_t* chunk, uint32_t size, WavFormat& format)
{
    if (size < 16)
        return kErrFormat;
    format.tag = WavU16(chunk);
    format.channels = WavU16(chunk + 2);
    format.rate = WavU32(chunk + 4);
    format.blockAlign = WavU16(chunk + 12);
    format.bits = WavU16(chunk + 14);
    if (format.tag == 0xFFFE) // extensible: the sub-format's first two bytes are the tag
    {
        if (size < 40)
            return kErrFormat;
        format.tag = WavU16(chunk + 24);
    }
    format.found = true;
    return kOk;
}

Result WavSampleFormat(const WavFormat& format, SoundFormat& out)
{
    if (format.tag == 3 && format.bits == 32)
        out = kFormatPcmFloat;
    else if (format.tag != 1)
        return kErrUnsupported;
    else if (format.bits == 8)
        out = kFormatPcm8;
    else if (format.bits == 16)
        out = kFormatPcm16;
    else if (format.bits == 24)
        out = kFormatPcm24;
    else if (format.bits == 32)
        out = kFormatPcm32;
    else
        return kErrUnsupported;
    return kOk;
}
} // namespace

Result DecodeWav(const uint8_t* bytes, size_t size, PcmData& out)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return kErrFormat;
    WavFormat format;
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint8_t* chunk = bytes + at;
        const uint32_t chunkSize = WavU32(chunk + 4);
        const size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize > size - body)
                return kErrFileBad;
            if (Result r = ReadWavFormat(bytes + body, chunkSize, format); r != kOk)
                return r;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!format.found || format.channels == 0 || format.channels > kMaxSoundChannels || format.rate == 0 ||
                format.rate > kMaxWavRate)
                return kErrFormat;
            SoundFormat sampleFormat;
            if (Result r = WavSampleFormat(format, sampleFormat); r != kOk)
                return r;
            const size_t frameBytes = size_t(BytesPerSample(sampleFormat)) * format.channels;
            if (format.blockAlign != frameBytes)
                return kErrFormat;
            if (chunkSize > size - body)
                return kErrFileBad; // truncated: the data chunk claims more than the file holds
            const uint64_t frames = chunkSize / frameBytes;
            if (!out.buffer.Allocate(frames * frameBytes))
                return kErrMemory;
            std::memcpy(out.buffer.bytes, bytes + body, frames * frameBytes);
            if (sampleFormat == kFormatPcm8) // WAV's 8-bit samples are unsigned
                for (size_t i = 0; i < out.buffer.size; ++i)
                    out.buffer.bytes[i] ^= 0x80;
            out.format = sampleFormat;
            out.type = kSoundTypeWav;
            out.channels = format.channels;
            out.rate = int(format.rate);
            out.frames = frames;
            return kOk;
        }
        at = body + chunkSize + (chunkSize & 1);
        if (at < body) // wrapped
            return kErrFileBad;
    }
    return format.found ? kErrFileBad : kErrFormat;
}

void WriteWavHeader(uint8_t header[58], int channels, int rate, uint64_t frames)
{
    auto put16 = [&](int at, uint32_t v) {
        header[at] = uint8_t(v);
        header[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    const uint64_t dataBytes64 = frames * uint64_t(channels) * 4;
    // The RIFF size (50 + the data) must fit its 32 bits as well.
    const uint32_t dataBytes = uint32_t(std::min(dataBytes64, kMaxWavDataBytes));
    std::memcpy(header, "RIFF", 4);
    put32(4, 50 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 18);
    put16(20, 3); // float
    put16(22, uint32_t(channels));
    put32(24, uint32_t(rate));
    put32(28, uint32_t(rate * channels * 4));
    put16(32, uint32_t(channels * 4));
    put16(34, 32);
    put16(36, 0);
    std::memcpy(header + 38, "fact", 4);
    put32(42, 4);
    put32(46, uint32_t(frames));
    std::memcpy(header + 50, "data", 4);
    put32(54, dataBytes);
}
} // namespace AudioKit
