// Sound in the real player, heard through its WAV capture: a game made by the game builder whose
// C# script plays a streamed clip it computes as the clip plays, through a mixer group that a
// snapshot lowers by 6 dB after a second of game time. The capture keeps game time, so its
// samples can be held against the script's formula and the snapshot's level. Also a built movie
// texture's sound clip, played by a script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kRunBound(120);

// A float WAV file as the capture writes it: a 58-byte header, then interleaved samples.
struct Capture
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    // The level in decibels (full scale 1) of the first channel over [from, to) frames.
    double LevelDb(size_t from, size_t to) const
    {
        double sum = 0.0;
        for (size_t frame = from; frame < to; ++frame)
        {
            const double sample = samples[frame * size_t(channels)];
            sum += sample * sample;
        }
        return 10.0 * std::log10(sum / double(to - from));
    }
};

bool ReadCapture(const std::string& path, Capture& capture)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 58 || bytes.compare(0, 4, "RIFF") != 0)
        return false;
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::memcpy(&channels, bytes.data() + 22, sizeof channels);
    std::memcpy(&rate, bytes.data() + 24, sizeof rate);
    capture.channels = channels;
    capture.rate = int(rate);
    capture.samples.resize((bytes.size() - 58) / sizeof(float));
    std::memcpy(capture.samples.data(), bytes.data() + 58, capture.samples.size() * sizeof(float));
    return channels > 0 && rate > 0;
}

// The game time the script printed after `marker` ("... at game time 1.00").
double GameTimeAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + marker.size());
}

class PlayerAudioEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_Folder =
            fs::path(KAVRI_END_TO_END_WORK_FOLDER) / (std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        m_Player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, m_Folder.string(), "Game");
        ASSERT_FALSE(m_Player.empty());
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_Folder);
    }

    fs::path m_Folder;
    std::string m_Player;
};
} // namespace

TEST_F(PlayerAudioEndToEndTest, AScriptsStreamedClipPlaysThroughAMixerGroupThatItsSnapshotLowersBy6dB)
{
    std::string built;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/MixerStream.json",
                              (m_Folder / "Game_Data").string(), built))
        << built;
    const std::string mix = (m_Folder / "mix.wav").string();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog", "-audio-output-wav", mix})) << player.Output();
    ASSERT_EQ(0, player.WaitForExit(kRunBound)) << player.Output();
    const std::string output = player.Output();
    // The reader is asked only once the clip plays, and told where reading goes on at each loop.
    EXPECT_NE(output.find("through group 'Music'; reads before playing: 0"), std::string::npos) << output;
    EXPECT_NE(output.find("after many reads; jumps: 0"), std::string::npos) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;
    const double lowered = GameTimeAfter(output, "[MixerStream] lowered at game time ");
    const double quit = GameTimeAfter(output, "[MixerStream] quitting at game time ");
    ASSERT_GT(lowered, 0.9) << output;
    ASSERT_GT(quit, lowered) << output;

    Capture capture;
    ASSERT_TRUE(ReadCapture(mix, capture));
    const double rate = capture.rate;
    // The capture keeps game time: what the game ran, up to the block it mixes ahead (and the
    // frame the quit takes to land).
    const double seconds = double(capture.Frames()) / rate;
    EXPECT_GE(seconds, quit - 0.001);
    EXPECT_LE(seconds, quit + 0.02 + 1024.0 / rate + 0.001);

    // The sine starts on the first frame that is not silent; from there its first second is the
    // script's formula exactly (through the group at 0 dB).
    size_t start = 0;
    while (start < capture.Frames() && capture.samples[start * size_t(capture.channels)] == 0.0f)
        ++start;
    ASSERT_LT(double(start) / rate, 0.1);
    const double pi = 3.14159265358979323846;
    for (size_t k = 0; k < size_t(0.9 * rate); ++k)
    {
        const double expected = 0.5 * std::sin(2.0 * pi * 480.0 * double(k + 1) / rate);
        ASSERT_NEAR(capture.samples[(start + k) * size_t(capture.channels)], expected, 1e-6) << "frame " << k;
    }

    // The levels, over whole periods of the 480 Hz sine away from the change: 0.5 / sqrt(2) at
    // 0 dB, and 6 dB lower once the snapshot took over.
    const double full = 20.0 * std::log10(0.5 / std::sqrt(2.0));
    const size_t period = size_t(rate / 480.0);
    const size_t before = start + size_t(0.2 * rate);
    EXPECT_NEAR(capture.LevelDb(before, before + 50 * period), full, 0.1);
    const size_t after = size_t((lowered + 0.2) * rate);
    ASSERT_LT(after + 50 * period, capture.Frames());
    EXPECT_NEAR(capture.LevelDb(after, after + 50 * period), full - 6.0, 0.1);
}

TEST_F(PlayerAudioEndToEndTest, ABuiltMoviesSoundClipIsHeard)
{
    std::string built;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/MovieSound.json",
                              (m_Folder / "Game_Data").string(), built))
        << built;
    const std::string mix = (m_Folder / "mix.wav").string();
    PlayerProcess player;
    ASSERT_TRUE(player.Start(m_Player, {"-batchmode", "-nolog", "-audio-output-wav", mix})) << player.Output();
    ASSERT_EQ(0, player.WaitForExit(kRunBound)) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(output.find("[MovieSound] playing 'Tone'"), std::string::npos) << output;
    EXPECT_EQ(output.find("Exception"), std::string::npos) << output;

    // The movie's 441 Hz sine (amplitude 0.5, lossy) is heard: its level and its rising zero
    // crossings over the loudest stretch of half a second.
    Capture capture;
    ASSERT_TRUE(ReadCapture(mix, capture));
    const size_t window = size_t(capture.rate / 2);
    ASSERT_GT(capture.Frames(), window);
    size_t best = 0;
    double bestLevel = -1000.0;
    for (size_t from = 0; from + window <= capture.Frames(); from += window / 10)
    {
        const double level = capture.LevelDb(from, from + window);
        if (level > bestLevel)
        {
            bestLevel = level;
            best = from;
        }
    }
    EXPECT_GT(bestLevel, 20.0 * std::log10(0.5 / std::sqrt(2.0)) - 6.0) << "the sound is heard";
    size_t rises = 0;
    for (size_t frame = best + 1; frame < best + window; ++frame)
        if (capture.samples[(frame - 1) * size_t(capture.channels)] <= 0.0f &&
            capture.samples[frame * size_t(capture.channels)] > 0.0f)
            ++rises;
    EXPECT_NEAR(double(rises) * 2.0, 441.0, 10.0) << "the movie's tone";
}
