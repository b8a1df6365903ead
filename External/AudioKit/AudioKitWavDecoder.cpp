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

// Skips `count` bytes; false when the file ends first.
bool Skip(ByteReader& in, uint64_t count)
{
    uint64_t size = 0;
    if (in.KnownSize(size))
        return count <= size - in.Tell() && in.Seek(in.Tell() + count);
    uint8_t scratch[4096];
    for (uint64_t left = count; left > 0;)
    {
        const size_t n = size_t(std::min<uint64_t>(left, sizeof(scratch)));
        if (in.Read(scratch, n) != n)
            return false;
        left -= n;
    }
    return true;
}
} // namespace

Result DecodeWav(ByteReader& in, PcmWriter& out)
{
    uint8_t header[12];
    if (in.Read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return kErrFormat;
    uint64_t size = 0;
    const bool sized = in.KnownSize(size);
    WavFormat format;
    for (;;)
    {
        uint8_t chunk[8];
        if (in.Read(chunk, 8) != 8)
            break;
        const uint32_t chunkSize = WavU32(chunk + 4);
        const uint64_t body = in.Tell();
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (sized && chunkSize > size - body)
                return kErrFileBad;
            uint8_t fields[40] = {};
            const size_t kept = std::min<size_t>(chunkSize, sizeof(fields));
            if (in.Read(fields, kept) != kept)
                return kErrFileBad;
            if (Result r = ReadWavFormat(fields, chunkSize, format); r != kOk)
                return r;
            if (!Skip(in, chunkSize - kept + (chunkSize & 1)))
                break;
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
            if (sized && chunkSize > size - body)
                return kErrFileBad; // truncated: the data chunk claims more than the file holds
            if (Result r = out.Begin(sampleFormat, format.channels, int(format.rate), kSoundTypeWav); r != kOk)
                return r;
            const uint64_t frames = chunkSize / frameBytes;
            if (sized)
                out.Reserve(frames);
            // Whole frames, as many as have come each time (a part frame waits for its rest); an
            // arriving file cut short ends where its bytes end.
            uint8_t piece[65536];
            const size_t pieceFrames = sizeof(piece) / frameBytes;
            size_t held = 0; // bytes of a part frame at the piece's start
            for (uint64_t done = 0; done < frames;)
            {
                const size_t wanted = size_t(std::min<uint64_t>(frames - done, pieceFrames)) * frameBytes;
                const size_t got = in.ReadSome(piece + held, wanted - held);
                if (got == 0)
                    break;
                held += got;
                const size_t whole = held / frameBytes;
                if (sampleFormat == kFormatPcm8) // WAV's 8-bit samples are unsigned
                    for (size_t i = 0; i < whole * frameBytes; ++i)
                        piece[i] ^= 0x80;
                if (Result r = out.Append(piece, whole); r != kOk)
                    return r;
                done += whole;
                held -= whole * frameBytes;
                std::memmove(piece, piece + whole * frameBytes, held);
            }
            return out.Finish();
        }
        else if (!Skip(in, uint64_t(chunkSize) + (chunkSize & 1)))
            break;
    }
    return format.found ? kErrFileBad : kErrFormat;
}

Result DecodeWav(const uint8_t* bytes, size_t size, PcmData& out)
{
    MemoryByteReader in(bytes, size);
    PcmWriter writer(out, nullptr);
    return DecodeWav(in, writer);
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
