// Ogg Vorbis (libvorbisfile, through a byte reader: also a file still arriving), MP3 (libmpg123)
// and tracker modules (libopenmpt), decoded into 32-bit float frames. A decoder never trusts a
// length the stream claims: it grows its output as samples arrive, within MaxDecodedBytes of the
// file's size (of the bytes read so far while a file arrives; a tracker module within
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
size_t VorbisRead(void* buffer, size_t size, size_t count, void* source)
{
    ByteReader& reader = *static_cast<ByteReader*>(source);
    return size == 0 ? 0 : reader.ReadSome(buffer, size * count) / size;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence)
{
    ByteReader& reader = *static_cast<ByteReader*>(source);
    uint64_t size = 0;
    reader.KnownSize(size);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(reader.Tell())
                                                  : ogg_int64_t(size);
    const ogg_int64_t target = base + offset;
    return target >= 0 && reader.Seek(uint64_t(target)) ? 0 : -1;
}

long VorbisTell(void* source) { return long(static_cast<ByteReader*>(source)->Tell()); }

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

Result DecodeOggVorbis(ByteReader& in, PcmWriter& out)
{
    // A file known whole is opened seekable (its links found from its end); an arriving one is
    // read in order.
    uint64_t size = 0;
    const bool sized = in.KnownSize(size);
    ov_callbacks callbacks = {&VorbisRead, sized ? &VorbisSeek : nullptr, nullptr, sized ? &VorbisTell : nullptr};
    OggVorbis_File file;
    if (ov_open_callbacks(&in, &file, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info != nullptr ? info->channels : 0;
    const int rate = info != nullptr ? int(info->rate) : 0;
    Result result = out.Begin(kFormatPcmFloat, channels, rate, kSoundTypeOggVorbis);
    std::vector<float> frame(size_t(std::max(channels, 1)) * 1024);
    while (result == kOk)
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
        out.SetLimit(MaxDecodedBytes(sized ? size_t(size) : size_t(in.Tell())));
        result = out.Append(frame.data(), size_t(frames));
    }
    ov_clear(&file);
    return result != kOk ? result : out.Finish();
}

Result DecodeMpeg(const uint8_t* bytes, size_t size, PcmData& out)
{
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (handle == nullptr)
        return kErrMemory;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    Result result = kOk;
    PcmWriter writer(out, nullptr);
    writer.SetLimit(MaxDecodedBytes(size));
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open_feed(handle) != MPG123_OK || mpg123_feed(handle, bytes, size) != MPG123_OK)
        result = kErrFormat;
    std::vector<unsigned char> block(16384);
    while (result == kOk)
    {
        size_t got = 0;
        const int status = mpg123_read(handle, block.data(), block.size(), &got);
        if (status == MPG123_NEW_FORMAT)
        {
            mpg123_getformat(handle, &rate, &channels, &encoding);
            if (writer.HasBegun() || encoding != MPG123_ENC_FLOAT_32)
                result = writer.HasBegun() ? kErrUnsupported : kErrFormat;
            else
                result = writer.Begin(kFormatPcmFloat, channels, int(rate), kSoundTypeMpeg);
            continue;
        }
        if (got > 0 && writer.HasBegun())
            result = writer.Append(block.data(), got / (sizeof(float) * size_t(channels)));
        if (status == MPG123_NEED_MORE || status == MPG123_DONE)
            break;
        if (status != MPG123_OK && result == kOk)
            result = kErrFileBad;
    }
    mpg123_delete(handle);
    if (result != kOk)
        return result;
    if (!writer.HasBegun() || writer.Frames() == 0)
        return kErrFormat;
    return writer.Finish();
}

Result DecodeTracker(const uint8_t* bytes, size_t size, PcmData& out)
{
    const int rate = 48000;
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size, &openmpt_log_func_silent, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr)
        return kErrFormat;
    PcmWriter writer(out, nullptr);
    Result result = writer.Begin(kFormatPcmFloat, 2, rate, kSoundTypeTracker);
    writer.SetLimit(MaxTrackerDecodedBytes(openmpt_module_get_duration_seconds(module), rate, 2));
    std::vector<float> block(2 * 1024);
    while (result == kOk)
    {
        const size_t frames = openmpt_module_read_interleaved_float_stereo(module, rate, 1024, block.data());
        if (frames == 0)
            break;
        result = writer.Append(block.data(), frames);
    }
    openmpt_module_destroy(module);
    return result != kOk ? result : writer.Finish();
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
    {
        if (!EndsWithFinalOggPage(bytes, size))
            return kErrFileBad;
        MemoryByteReader in(bytes, size);
        PcmWriter writer(out, nullptr);
        return DecodeOggVorbis(in, writer);
    }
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
