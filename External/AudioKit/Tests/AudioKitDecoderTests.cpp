// Decoders against good and hostile files: a hostile file gives a kit error, never a crash or an
// allocation its size does not justify.
#include <cmath>
#include <cstring>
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
// A four-channel tracker module ("M.K.") of one pattern played `orders` times: a looping square
// wave sample struck on the first row. At the default speed (6 ticks of 20 ms a row) each pattern
// of 64 rows plays 7.68 s.
std::vector<uint8_t> MakeTrackerModule(int orders)
{
    const size_t sampleBytes = 64;
    std::vector<uint8_t> bytes(1084 + 1024 + sampleBytes, 0);
    std::memcpy(bytes.data(), "kavri test song", 15);
    uint8_t* sample = bytes.data() + 20; // the first sample's header
    std::memcpy(sample, "square", 6);
    sample[22] = 0;
    sample[23] = uint8_t(sampleBytes / 2); // length in words, big-endian
    sample[25] = 64;                       // volume
    sample[27] = 0;                        // loop start
    sample[29] = uint8_t(sampleBytes / 2); // loop length
    bytes[950] = uint8_t(orders);
    bytes[951] = 127;
    std::memcpy(bytes.data() + 1080, "M.K.", 4);
    // Row 0, channel 0: sample 1 at period 428 (middle C).
    uint8_t* note = bytes.data() + 1084;
    note[0] = 0x01;
    note[1] = 0xAC;
    note[2] = 0x10;
    for (size_t i = 0; i < sampleBytes; ++i)
        bytes[1084 + 1024 + i] = i < sampleBytes / 2 ? 0x40 : 0xC0;
    return bytes;
}
} // namespace

// A module's budget follows its song's length, not its file's size: a 46-second song of 2 KB
// decodes (its 17.7 MB are past the old floor of 16 MB).
TEST(AudioKitDecoders, TrackerModulesDecodeWithinTheirSongsLength)
{
    const std::vector<uint8_t> module = MakeTrackerModule(6);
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
