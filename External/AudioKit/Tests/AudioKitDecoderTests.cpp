// Decoders against good and hostile files: a hostile file gives a kit error, never a crash or an
// allocation its size does not justify; a tracker module made by hand and an MP3 made by LAME
// decode to what their makers put in (the note's frequency, the song's length, the tone's level).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include "External/AudioKit/AudioKitInternal.h"
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;

namespace
{
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}
} // namespace

TEST(AudioKitDecoders, ReadsEveryWavSampleFormatInItsOwnFormat)
{
    const std::vector<int16_t> samples = {0, 16384, -32768, 32767};
    PcmData pcm;
    const std::vector<uint8_t> wav = AudioKitTest::MakeWavPcm16(samples, 2, 22050);
    ASSERT_EQ(DecodeWav(wav.data(), wav.size(), pcm), kOk);
    EXPECT_EQ(pcm.format, kFormatPcm16);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.frames, 2u);
    float out[4];
    ReadFrames(pcm, 0, 2, out);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    pcm.buffer.Free();
}

TEST(AudioKitDecoders, HostileFilesGiveTheKitsErrors)
{
    const std::vector<uint8_t> good = AudioKitTest::MakeWavPcm16(std::vector<int16_t>(100, 7), 1, 44100);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Result expected;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated data", std::vector<uint8_t>(good.begin(), good.begin() + 100), kErrFileBad});
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30), kErrFileBad});
    std::vector<uint8_t> huge = good;
    PutU32(huge, 40, 0xFFFFFFF0u); // a data chunk of almost 4 GB
    cases.push_back({"claims gigabytes", huge, kErrFileBad});
    std::vector<uint8_t> zeroRate = good;
    PutU32(zeroRate, 24, 0);
    cases.push_back({"zero sample rate", zeroRate, kErrFormat});
    std::vector<uint8_t> channels255 = good;
    PutU16(channels255, 22, 255);
    PutU16(channels255, 32, 510);
    cases.push_back({"255 channels", channels255, kErrFormat});
    std::vector<uint8_t> adpcm = good;
    PutU16(adpcm, 20, 2);
    cases.push_back({"compressed wav", adpcm, kErrUnsupported});
    const char ogg[] = "OggS\0\2\0\0\0\0\0\0\0\0\1\0\0\0";
    cases.push_back({"truncated ogg", std::vector<uint8_t>(ogg, ogg + sizeof(ogg)), kErrFileBad});
    cases.push_back({"no format at all", std::vector<uint8_t>(64, 0x11), kErrFormat});
    const uint8_t mpeg[] = {0xFF, 0xFB, 0x90, 0x00, 0x00};
    cases.push_back({"truncated mp3", std::vector<uint8_t>(mpeg, mpeg + sizeof(mpeg)), kErrFormat});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PcmData pcm;
        EXPECT_EQ(DecodeSound(c.bytes.data(), c.bytes.size(), kSoundTypeUnknown, pcm), c.expected);
        EXPECT_EQ(pcm.buffer.bytes, nullptr);
    }
}

TEST(AudioKitDecoders, CompressedFilesMayNotClaimMoreThanTheirBudget)
{
    EXPECT_EQ(MaxDecodedBytes(1000), size_t(16) << 20);
    EXPECT_EQ(MaxDecodedBytes(size_t(1) << 20), size_t(128) << 20);
    EXPECT_EQ(MaxDecodedBytes(size_t(1) << 40), size_t(1) << 30);
}

namespace
{
// A four-channel module ("M.K.") of one pattern played `orders` times: row 0 plays sample 1, a
// looping square wave of 32 signed bytes a period (+64 then -64), at Amiga period 428 on channel
// 1; 64 rows at the default speed 6 and tempo 125 (7.68 s a pattern).
std::vector<uint8_t> SquareWaveModule(int orders = 1)
{
    std::vector<uint8_t> module(20 + 31 * 30 + 2 + 128 + 4 + 64 * 4 * 4, 0);
    std::memcpy(module.data(), "square", 6);
    uint8_t* sample = module.data() + 20;
    std::memcpy(sample, "square", 6);
    sample[23] = 32; // length: 32 words, two periods
    sample[25] = 64; // volume
    sample[29] = 32; // the loop: from the start (bytes 26-27), over 32 words
    size_t at = 20 + 31 * 30;
    module[at] = uint8_t(orders); // song length
    module[at + 1] = 127;
    at += 2 + 128; // pattern 0 only
    std::memcpy(module.data() + at, "M.K.", 4);
    at += 4;
    const uint16_t period = 428;
    module[at] = uint8_t(period >> 8); // sample number 1: high nibble 0 here, low nibble below
    module[at + 1] = uint8_t(period & 0xFF);
    module[at + 2] = 0x10;
    for (int i = 0; i < 64; ++i)
        module.push_back(uint8_t(int8_t(i % 32 < 16 ? 64 : -64)));
    return module;
}
} // namespace

TEST(AudioKitDecoders, ATrackerModulePlaysItsNoteForItsSongsLength)
{
    const std::vector<uint8_t> module = SquareWaveModule();
    PcmData pcm;
    ASSERT_EQ(DecodeSound(module.data(), module.size(), kSoundTypeTracker, pcm), kOk);
    ASSERT_EQ(pcm.channels, 2);
    // The song: 64 rows of 6 ticks of 2.5 / 125 seconds (and the decoder's tail of 0.1 s).
    const double seconds = 64.0 * 6.0 * 2.5 / 125.0;
    EXPECT_GE(double(pcm.frames) / double(pcm.rate), seconds);
    EXPECT_LE(double(pcm.frames) / double(pcm.rate), seconds + 0.1 + 1e-9);
    // The note: the Amiga's clock over twice the period plays the sample's bytes; 32 bytes a
    // square period. Counted by the left channel's rising zero crossings over the first 5 s.
    const double expected = 7093789.2 / (2.0 * 428.0 * 32.0);
    std::vector<float> frames(size_t(pcm.rate) * 5 * 2);
    ReadFrames(pcm, 0, frames.size() / 2, frames.data());
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = 1; i < frames.size() / 2; ++i)
        if (frames[2 * (i - 1)] <= 0.0f && frames[2 * i] > 0.0f)
        {
            if (rises++ == 0)
                first = i;
            last = i;
        }
    ASSERT_GT(rises, 100u);
    const double measured = double(rises - 1) * double(pcm.rate) / double(last - first);
    EXPECT_NEAR(measured, expected, 0.005 * expected);
    pcm.buffer.Free();
}

// A module's budget follows its song's length, not its file's size: a 46-second song of 2 KB
// decodes (its 17.7 MB are past the old floor of 16 MB).
TEST(AudioKitDecoders, TrackerModulesDecodeWithinTheirSongsLength)
{
    const std::vector<uint8_t> module = SquareWaveModule(6);
    PcmData pcm;
    ASSERT_EQ(DecodeSound(module.data(), module.size(), kSoundTypeUnknown, pcm), kOk);
    EXPECT_EQ(pcm.type, kSoundTypeTracker);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_GE(double(pcm.frames) / pcm.rate, 46.0) << "the whole song, with the module library's short tail";
    EXPECT_LE(double(pcm.frames) / pcm.rate, 46.5);
    pcm.buffer.Free();

    EXPECT_EQ(MaxTrackerDecodedBytes(46.08, 48000, 2), size_t((46.08 + 1) * 48000 * 2 * 4));
    EXPECT_EQ(MaxTrackerDecodedBytes(1e9, 48000, 2), size_t(1) << 30) << "within the ceiling";
    EXPECT_EQ(MaxTrackerDecodedBytes(std::nan(""), 48000, 2), 0u);
    EXPECT_EQ(MaxTrackerDecodedBytes(-1, 48000, 2), 0u);
}

namespace
{
// LAME, when the machine has it, encodes the MP3 fixture; it is loaded by name, as the test needs
// nothing else of it.
struct LameEncoder
{
    void* library = dlopen("libmp3lame.so.0", RTLD_NOW | RTLD_LOCAL);
    template<class F> F Get(const char* name) const { return reinterpret_cast<F>(dlsym(library, name)); }
    ~LameEncoder()
    {
        if (library != nullptr)
            dlclose(library);
    }
};

// A mono MP3 of `samples` at `rate`, 128 kbit/s; empty without LAME.
std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples, int rate)
{
    LameEncoder lame;
    if (lame.library == nullptr)
        return {};
    using Flags = void*;
    auto init = lame.Get<Flags (*)()>("lame_init");
    auto setRate = lame.Get<int (*)(Flags, int)>("lame_set_in_samplerate");
    auto setOutRate = lame.Get<int (*)(Flags, int)>("lame_set_out_samplerate");
    auto setChannels = lame.Get<int (*)(Flags, int)>("lame_set_num_channels");
    auto setMode = lame.Get<int (*)(Flags, int)>("lame_set_mode");
    auto setBitrate = lame.Get<int (*)(Flags, int)>("lame_set_brate");
    auto initParams = lame.Get<int (*)(Flags)>("lame_init_params");
    auto encode =
        lame.Get<int (*)(Flags, const float*, const float*, int, unsigned char*, int)>("lame_encode_buffer_ieee_float");
    auto flush = lame.Get<int (*)(Flags, unsigned char*, int)>("lame_encode_flush");
    auto close = lame.Get<int (*)(Flags)>("lame_close");
    if (!init || !setRate || !setOutRate || !setChannels || !setMode || !setBitrate || !initParams || !encode ||
        !flush || !close)
        return {};
    Flags flags = init();
    setRate(flags, rate);
    setOutRate(flags, rate);
    setChannels(flags, 1);
    setMode(flags, 3); // mono
    setBitrate(flags, 128);
    std::vector<uint8_t> bytes(samples.size() * 2 + 7200 + 16384);
    int written = initParams(flags) == 0 ? encode(flags, samples.data(), samples.data(), int(samples.size()),
                                                  bytes.data(), int(bytes.size()))
                                         : -1;
    if (written >= 0)
    {
        const int tail = flush(flags, bytes.data() + written, int(bytes.size()) - written);
        written = tail >= 0 ? written + tail : -1;
    }
    close(flags);
    bytes.resize(written > 0 ? size_t(written) : 0);
    return bytes;
}
} // namespace

TEST(AudioKitDecoders, AnMp3DecodesToTheToneItWasMadeOf)
{
    const int rate = 44100;
    const std::vector<float> tone = AudioKitTest::SineWave(1000.0, size_t(rate), rate, 0.5f);
    const std::vector<uint8_t> mp3 = EncodeMp3(tone, rate);
    if (mp3.empty())
        GTEST_SKIP() << "no MP3 encoder (libmp3lame) on this machine";
    PcmData pcm;
    ASSERT_EQ(DecodeSound(mp3.data(), mp3.size(), kSoundTypeMpeg, pcm), kOk);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, rate);
    // A second, give or take the coder's delay and padding (under three frames of 1152).
    EXPECT_NEAR(double(pcm.frames), double(rate), 3.0 * 1152.0);
    std::vector<float> decoded(size_t(pcm.frames));
    ReadFrames(pcm, 0, pcm.frames, decoded.data());
    pcm.buffer.Free();
    // Away from the edges: 1000 rises a second, and the tone itself, frame for frame once the
    // coder's delay is taken out (within one period of the tone, where the two line up best),
    // whatever gain the coder gave it.
    const size_t from = 4096, to = std::min(decoded.size(), tone.size()) - 4096;
    const auto agreement = [&](size_t lag, double& heard, double& made) {
        double both = 0.0;
        heard = made = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            both += double(decoded[i + lag]) * double(tone[i]);
            heard += double(decoded[i + lag]) * double(decoded[i + lag]);
            made += double(tone[i]) * double(tone[i]);
        }
        return both / std::sqrt(heard * made);
    };
    size_t lag = 0;
    double heard = 0.0, made = 0.0, best = -1.0;
    for (size_t at = 0; at < 45; ++at)
        if (const double a = agreement(at, heard, made); a > best)
        {
            best = a;
            lag = at;
        }
    agreement(lag, heard, made);
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = from; i < to; ++i)
    {
        if (decoded[i - 1] <= 0.0f && decoded[i] > 0.0f)
        {
            if (rises++ == 0)
                first = i;
            last = i;
        }
    }
    ASSERT_GT(rises, 100u);
    EXPECT_NEAR(double(rises - 1) * rate / double(last - first), 1000.0, 1.0);
    EXPECT_GT(best, 0.999);
    // Its level within 1 dB of the tone's (LAME may scale a little).
    EXPECT_NEAR(10.0 * std::log10(heard / made), 0.0, 1.0);
}
