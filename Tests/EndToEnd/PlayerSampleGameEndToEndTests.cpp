// The sample game played in the real player: in a virtual X server xdotool holds the up arrow,
// which rolls the ball through the goal (the score goes up) into the backstop (the knock's sound
// reaches the recorded mix), then the right arrow, then clicks the GUI's "Restart" button, which
// loads the level again, and presses Escape, which quits. The photos the game saves on P show
// the ball going where the keys push it and the score changing on the screen.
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
#include "Tests/EndToEnd/RGBImage.h"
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
    // Presses P and reads the photo the game saves.
    void TakePhoto(int number, RGBImage& photo)
    {
        Xdotool("key p");
        ASSERT_TRUE(Saw("photo " + std::to_string(number) + " asked for")) << m_Player.Output();
        ASSERT_TRUE(ReadPNGOnceWritten((m_Folder / ("orbit-photo-" + std::to_string(number) + ".png")).string(), photo))
            << m_Player.Output();
        ASSERT_EQ(320, photo.width);
        ASSERT_EQ(240, photo.height);
    }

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

// The ball: the planet's blue, blue well above twice the red whether lit or in shade (the ground
// is grey, the goals gold, the timer's pale blue has more red).
bool IsBallBlue(const uint8_t* rgb) { return rgb[2] > 2 * rgb[0] + 20; }
// The score's pale yellow (255, 230, 128) over the grey-blue background (77, 89, 102).
bool IsScoreYellow(const uint8_t* rgb) { return rgb[0] >= 166 && rgb[2] + 40 < rgb[0]; }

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
    RGBImage resting, rolledUp, rolledRight;
    ASSERT_NO_FATAL_FAILURE(TakePhoto(1, resting));
    Xdotool("keydown Up");
    // The key rolls the ball through the goal and into the backstop.
    EXPECT_TRUE(Saw("goal: score 1 ('Goal')")) << m_Player.Output();
    EXPECT_TRUE(Saw("; the knock plays: True")) << m_Player.Output();
    Xdotool("keyup Up");
    ASSERT_NO_FATAL_FAILURE(TakePhoto(2, rolledUp));
    // Up pushes the ball away from the camera, which looks down on the ground: up the screen.
    const PixelBox start = BoxOfPixels(resting, 0, 0, 320, 240, IsBallBlue);
    const PixelBox up = BoxOfPixels(rolledUp, 0, 0, 320, 240, IsBallBlue);
    ASSERT_TRUE(start.Found() && up.Found()) << "no blue ball in the photos";
    EXPECT_LT(up.MiddleY(), start.MiddleY() - 10.0) << "the up arrow did not roll the ball up the screen";
    // Straight away from the camera at its x (left of the camera's), it draws towards the
    // middle of the screen, as far things do in perspective, without crossing it.
    EXPECT_GT(up.MiddleX(), start.MiddleX()) << "the up arrow did not roll the ball straight away";
    EXPECT_LT(up.MiddleX(), 160.0) << "the up arrow rolled the ball sideways";
    // The score's digit changed on the screen ("Score: 0" to "Score: 1"), its word did not.
    const PixelBox word = BoxOfPixels(resting, 0, 0, 74, 45, IsScoreYellow);
    EXPECT_TRUE(word.Found()) << "no score text at the top left";
    EXPECT_EQ(word.minX, BoxOfPixels(rolledUp, 0, 0, 74, 45, IsScoreYellow).minX);
    int changed = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 74; x < 130; ++x)
            changed += IsScoreYellow(resting.At(x, y)) != IsScoreYellow(rolledUp.At(x, y)) ? 1 : 0;
    EXPECT_GT(changed, 10) << "the score's digit did not change on the screen";
    // Right pushes it to the right across the screen. A machine loaded by other tests draws few
    // frames in a short press (and the ball may still drift back from the backstop), so the key
    // is pressed again, up to three times, until the ball shows to the right.
    PixelBox right;
    for (int press = 0; press < 3; ++press)
    {
        Xdotool("keydown Right");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Xdotool("keyup Right");
        ASSERT_NO_FATAL_FAILURE(TakePhoto(3 + press, rolledRight));
        right = BoxOfPixels(rolledRight, 0, 0, 320, 240, IsBallBlue);
        ASSERT_TRUE(right.Found()) << "no blue ball in the photo";
        if (right.MiddleX() > up.MiddleX() + 8.0)
            break;
    }
    EXPECT_GT(right.MiddleX(), up.MiddleX() + 8.0) << "the right arrow did not roll the ball right";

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
