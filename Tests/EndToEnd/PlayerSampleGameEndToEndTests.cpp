// The sample game played in the real player: in a virtual X server xdotool holds the up arrow,
// which rolls the ball through the goal (the score goes up) into the backstop (the knock's sound
// reaches the recorded mix), then clicks the GUI's "Restart" button, which loads the level again,
// and presses Escape, which quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "Tests/EndToEnd/WindowedGameTest.h"

#ifndef KAVRI_SCREEN_PIXEL_EXECUTABLE
#define KAVRI_SCREEN_PIXEL_EXECUTABLE "" // not built: the button's pixels go unchecked
#endif

namespace
{
constexpr std::chrono::seconds kPlayBound(30);
// The recorded mix: a float WAV file, its samples after a 58-byte header.
constexpr std::streamoff kMixHeaderBytes = 58;

class PlayerSampleGameTest : public WindowedGameTest
{
protected:
    PlayerSampleGameTest() : WindowedGameTest("Orbit", KAVRI_SAMPLE_GAME) {}

    std::vector<std::string> ExtraArguments() override { return {"-audio-output-wav", MixPath()}; }
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Xdotool("mousemove --window " + m_Window + " 160 120");
        Xdotool("windowfocus --sync " + m_Window);
    }

    std::string MixPath() const { return (m_Folder / "mix.wav").string(); }
    std::streamoff MixSize() const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(MixPath(), error);
        return error ? kMixHeaderBytes : std::max<std::streamoff>(kMixHeaderBytes, std::streamoff(size));
    }
    // The loudest sample recorded from byte offset from on.
    float MixPeakFrom(std::streamoff from) const
    {
        std::ifstream file(MixPath(), std::ios::binary);
        file.seekg(from);
        float peak = 0;
        char bytes[sizeof(float)];
        while (file.read(bytes, sizeof bytes))
        {
            float sample;
            std::memcpy(&sample, bytes, sizeof sample);
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }
    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kPlayBound); }

    // The screen's pixel at (x, y) of the window as "r g b", read from outside the player.
    std::string WindowPixel(int x, int y)
    {
        const std::string geometry = Xdotool("getwindowgeometry --shell " + m_Window);
        const auto value = [&geometry](const char* key) {
            const size_t at = geometry.find(key);
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + std::strlen(key));
        };
        std::string line =
            VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE + " " +
                                       std::to_string(value("\nX=") + x) + " " + std::to_string(value("\nY=") + y));
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
};

// Whether "r g b" is a grey (the GUI skin's button), not the arena's blue-grey sky.
bool IsGrey(const std::string& pixel)
{
    int r = -1, g = -2, b = -3;
    return std::sscanf(pixel.c_str(), "%d %d %d", &r, &g, &b) == 3 && r == g && g == b;
}

TEST_F(PlayerSampleGameTest, TheArrowKeysScoreAndKnockAndTheButtonRestartsTheLevel)
{
    // The first scene runs three seconds, then the arena waits for the player's keys.
    ASSERT_TRUE(Saw("the arena's 3 goals start at score 0 in load 1 of the arena")) << m_Player.Output();
    // Everything mixed from here on is the arena's: its music alone peaks far below the knock
    // (0.3 at volume 0.25 against the chime's 0.6 at volume 1, both under the master's 0.8).
    const std::streamoff arenaStart = MixSize();
    Xdotool("keydown Up");
    // The key rolls the ball through the goal and into the backstop.
    EXPECT_TRUE(Saw("goal: score 1 ('Goal')")) << m_Player.Output();
    EXPECT_TRUE(Saw("; the knock plays: True")) << m_Player.Output();
    Xdotool("keyup Up");

    float peak = 0;
    for (int i = 0; i < 100 && peak < 0.2f; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak = MixPeakFrom(arenaStart);
    }
    EXPECT_GT(peak, 0.2f) << "the knock never reached the recorded mix";

    // The button "Restart" at (210, 10, 100, 30) from the top left of the 320 x 240 screen, drawn
    // whole over the arena's tilted camera: its lower edge as well as its top.
    if (*KAVRI_SCREEN_PIXEL_EXECUTABLE != '\0')
    {
        for (const int y : {14, 36})
        {
            EXPECT_TRUE(IsGrey(WindowPixel(300, y))) << "at (300, " << y << "): " << WindowPixel(300, y);
        }
    }
    Xdotool("mousemove --window " + m_Window + " 260 25");
    Xdotool("click 1");
    EXPECT_TRUE(Saw("restart: loading level 1 again")) << m_Player.Output();
    // The reloaded level's goal starts from 0.
    EXPECT_TRUE(Saw("the arena's 3 goals start at score 0 in load 2 of the arena")) << m_Player.Output();
    // Escape quits the game.
    Xdotool("key Escape");
    EXPECT_TRUE(Saw("escape pressed in scene 'Rest': quitting")) << m_Player.Output();
    EXPECT_EQ(m_Player.Output().find("Exception"), std::string::npos) << m_Player.Output();
}
} // namespace
