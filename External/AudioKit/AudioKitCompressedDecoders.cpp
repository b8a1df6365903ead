// Ogg Vorbis (libvorbisfile), MP3 (libmpg123) and tracker modules (libopenmpt), each decoded
// whole into 32-bit float frames. A decoder never trusts a length the stream claims: it grows its
// output as samples arrive, within MaxDecodedBytes of the file's size (a tracker module within
// MaxTrackerDecodedBytes of its song's length).
#include <algorithm>
#include <cstring>
#include <vector>
#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
const int kMaxDecodedRate = 768000;

// Collects decoded floats within the file's budget, then hands them to the sound.
struct DecodedFloats
{
    std::vector<float> samples;
    size_t limit = 0;
    bool Append(const float* values, size_t count)
    {
        if (count > limit - samples.size())
            return false;
        samples.insert(samples.end(), values, values + count);
        return true;
    }
    Result Finish(int channels, int rate, SoundType type, PcmData& out)
    {
        if (channels <= 0 || channels > kMaxSoundChannels || rate <= 0 || rate > kMaxDecodedRate)
            return kErrFormat;
        const uint64_t frames = samples.size() / size_t(channels);
        if (!out.buffer.Allocate(frames * channels * sizeof(float)))
            return kErrMemory;
        if (frames > 0)
            std::memcpy(out.buffer.bytes, samples.data(), frames * channels * sizeof(float));
        out.format = kFormatPcmFloat;
        out.type = type;
        out.channels = channels;
        out.rate = rate;
        out.frames = frames;
        return kOk;
    }
};

struct MemoryReader
{
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

size_t VorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    MemoryReader& reader = *static_cast<MemoryReader*>(source);
    const size_t wanted = size * count;
    const size_t left = reader.size - reader.at;
    const size_t n = wanted < left ? wanted : left;
    std::memcpy(buffer, reader.bytes + reader.at, n);
    reader.at += n;
    return size == 0 ? 0 : n / size;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryReader& reader = *static_cast<MemoryReader*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(reader.at)
                                                  : ogg_int64_t(reader.size);
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(reader.size))
        return -1;
    reader.at = size_t(target);
    return 0;
}

long VorbisTell(void* source) { return long(static_cast<MemoryReader*>(source)->at); }

// Whether the file ends with a whole Ogg page that closes its stream (end-of-stream flag): a
// file cut short loses it, even where the decoder would quietly drop the damaged page.
bool EndsWithFinalOggPage(const uint8_t* bytes, size_t size)
{
    const size_t kHeader = 27;
    if (size < kHeader)
        return false;
    for (size_t at = size - kHeader;; --at)
    {
        if (std::memcmp(bytes + at, "OggS", 4) == 0)
        {
            const size_t segments = bytes[at + 26];
            if (at + kHeader + segments <= size)
            {
                size_t body = 0;
                for (size_t i = 0; i < segments; ++i)
                    body += bytes[at + kHeader + i];
                if (at + kHeader + segments + body == size)
                    return (bytes[at + 5] & 4) != 0;
            }
        }
        if (at == 0 || size - at > 65536 + kHeader + 255)
            return false;
    }
}
} // namespace

namespace
{
const size_t kMaxDecodedCeiling = size_t(1) << 30;
}

size_t MaxDecodedBytes(size_t size)
{
    // Compressed audio rarely shrinks more than 100 times; a file of silence may, hence the
    // floor of 16 MB. Nothing beyond 1 GB is ever believed.
    const size_t scaled = size > (size_t(1) << 32) ? (size_t(1) << 40) : size * 128;
    const size_t floor = size_t(16) << 20;
    const size_t ceiling = kMaxDecodedCeiling;
    const size_t limit = scaled < floor ? floor : scaled;
    return limit > ceiling ? ceiling : limit;
}

size_t MaxTrackerDecodedBytes(double seconds, int rate, int channels)
{
    if (!(seconds >= 0) || rate <= 0 || channels <= 0)
        return 0;
    const double bytes = (seconds + 1.0) * double(rate) * double(channels) * sizeof(float);
    return bytes >= double(kMaxDecodedCeiling) ? kMaxDecodedCeiling : size_t(bytes);
}

Result DecodeOggVorbis(const uint8_t* bytes, size_t size, PcmData& out)
{
    if (!EndsWithFinalOggPage(bytes, size))
        return size < 4 || !std::equal(bytes, bytes + 4, "OggS") ? kErrFormat : kErrFileBad;
    MemoryReader reader = {bytes, size, 0};
    ov_callbacks callbacks = {&VorbisRead, &VorbisSeek, nullptr, &VorbisTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info != nullptr ? info->channels : 0;
    const int rate = info != nullptr ? int(info->rate) : 0;
    if (channels <= 0 || channels > kMaxSoundChannels || rate <= 0 || rate > kMaxDecodedRate)
    {
        ov_clear(&file);
        return kErrFormat;
    }
    DecodedFloats decoded;
    decoded.limit = MaxDecodedBytes(size) / sizeof(float);
    std::vector<float> frame(size_t(channels) * 1024);
    Result result = kOk;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &pcm, 1024, &section);
        if (frames == 0)
            break;
        if (frames < 0)
        {
            if (frames == OV_HOLE)
                continue;
            result = kErrFileBad;
            break;
        }
        const ogg_int64_t linkChannels = ov_info(&file, section)->channels;
        if (linkChannels != channels) // chained streams of another width are not mixed in
        {
            result = kErrUnsupported;
            break;
        }
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                frame[size_t(i) * channels + c] = pcm[c][i];
        if (!decoded.Append(frame.data(), size_t(frames) * channels))
        {
            result = kErrMemory;
            break;
        }
    }
    ov_clear(&file);
    if (result != kOk)
        return result;
    return decoded.Finish(channels, rate, kSoundTypeOggVorbis, out);
}

Result DecodeMpeg(const uint8_t* bytes, size_t size, PcmData& out)
{
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr)
        return kErrMemory;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    Result result = kOk;
    DecodedFloats decoded;
    decoded.limit = MaxDecodedBytes(size) / sizeof(float);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open_feed(handle) != MPG123_OK || mpg123_feed(handle, bytes, size) != MPG123_OK)
        result = kErrFormat;
    std::vector<unsigned char> block(16384);
    bool formatKnown = false;
    while (result == kOk)
    {
        size_t got = 0;
        const int status = mpg123_read(handle, block.data(), block.size(), &got);
        if (status == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(handle, &rate, &channels, &encoding);
            if (formatKnown || encoding != MPG123_ENC_FLOAT_32)
                result = formatKnown ? kErrUnsupported : kErrFormat;
            formatKnown = true;
            continue;
        }
        if (got > 0 && !decoded.Append(reinterpret_cast<const float*>(block.data()), got / sizeof(float)))
            result = kErrMemory;
        if (status == MPG123_NEED_MORE || status == MPG123_DONE)
            break;
        if (status != MPG123_OK)
            result = kErrFileBad;
    }
    mpg123_delete(handle);
    if (result != kOk)
        return result;
    if (!formatKnown || decoded.samples.empty())
        return kErrFormat;
    return decoded.Finish(channels, int(rate), kSoundTypeMpeg, out);
}

Result DecodeTracker(const uint8_t* bytes, size_t size, PcmData& out)
{
    const int rate = 48000;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size, &openmpt_log_func_silent, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr)
        return kErrFormat;
    DecodedFloats decoded;
    decoded.limit = MaxTrackerDecodedBytes(openmpt_module_get_duration_seconds(module), rate, 2) / sizeof(float);
    std::vector<float> block(2 * 1024);
    Result result = kOk;
    for (;;)
    {
        const size_t frames = openmpt_module_read_interleaved_float_stereo(module, rate, 1024, block.data());
        if (frames == 0)
            break;
        if (!decoded.Append(block.data(), frames * 2))
        {
            result = kErrMemory;
            break;
        }
    }
    openmpt_module_destroy(module);
    if (result != kOk)
        return result;
    return decoded.Finish(2, rate, kSoundTypeTracker, out);
}

Result DecodeSound(const uint8_t* bytes, size_t size, SoundType suggested, PcmData& out)
{
    if (bytes == nullptr || size == 0)
        return kErrFormat;
    const bool wav = size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0;
    const bool ogg = size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
    if (wav)
        return DecodeWav(bytes, size, out);
    if (ogg)
        return DecodeOggVorbis(bytes, size, out);
    if (suggested == kSoundTypeMpeg)
        return DecodeMpeg(bytes, size, out);
    if (suggested == kSoundTypeTracker)
        return DecodeTracker(bytes, size, out);
    // No signature of ours: an MP3 frame or ID3 tag, else a tracker module.
    const bool id3 = size >= 3 && std::memcmp(bytes, "ID3", 3) == 0;
    const bool mpegSync = size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
    if (id3 || mpegSync)
        return DecodeMpeg(bytes, size, out);
    return DecodeTracker(bytes, size, out);
}
} // namespace AudioKit
