// A second display on the real kavri-player, on the OpenGL device, on a virtual X server of two
// screens (which the window system reports as two monitors, both at the origin of the virtual
// screen): a script activates display 1, whose camera draws into a window of its own while the
// main camera keeps drawing into the main window. The screen is read from outside the player.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/WindowedGameTest.h"

#ifndef KAVRI_SCREEN_PIXEL_EXECUTABLE
#define KAVRI_SCREEN_PIXEL_EXECUTABLE "" // not built: the test skips
#endif

namespace
{
constexpr std::chrono::seconds kDisplayFramesBound(60);

// Display 1 is the second screen's 320 x 240.
class PlayerSecondDisplay : public WindowedGameTest
{
protected:
    PlayerSecondDisplay() : WindowedGameTest("SecondDisplay", "SecondDisplay.json") {}
    void SecondScreenSize(int& width, int& height) override { width = 320, height = 240; }
    void SetUp() override
    {
        if (*KAVRI_SCREEN_PIXEL_EXECUTABLE == '\0')
            GTEST_SKIP() << "kavri-screen-pixel is not built (libx11-dev)";
        WindowedGameTest::SetUp();
    }

    // The screen's pixel at (x, y) as "r g b".
    std::string ScreenPixel(int x, int y)
    {
        std::string line =
            VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE + " " +
                                       std::to_string(x) + " " + std::to_string(y));
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
};
} // namespace

// Display 1's window takes the display's size at its place (0, 0); the main window, made
// borderless at display 0's 640 x 480 when the display is activated, lies beneath it. The second
// camera (orthographic, half-height 2: 60 pixels a unit on a 240-pixel display) clears red and
// shows the green 2 x 2 square at its centre, pixels 100 to 219 across and 60 to 179 down. The
// main camera, looking elsewhere, clears the main window navy (0.1, 0.2, 0.4).
TEST_F(PlayerSecondDisplay, ACameraForDisplayOneDrawsIntoTheSecondWindowAndTheMainCameraIntoTheMainOne)
{
    ASSERT_TRUE(m_Player.WaitForOutput("SecondDisplay frames drawn", kDisplayFramesBound)) << m_Player.Output();
    EXPECT_TRUE(m_Player.Output().find("SecondDisplay displays 2") != std::string::npos) << m_Player.Output();
    const char* const red = "255 0 0";
    const char* const green = "0 255 0";
    const char* const navy = "26 51 102";
    const struct
    {
        const char* where;
        int x, y;
        const char* rgb;
    } kShown[] = {
        {"the second window's corner", 5, 5, red},
        {"the second window's centre", 160, 120, green},
        {"inside the square's top-left corner", 101, 61, green},
        {"outside the square's top-left corner", 98, 58, red},
        {"inside the square's bottom-right corner", 218, 178, green},
        {"outside the square's bottom-right corner", 221, 181, red},
        {"the main window beside the second", 500, 100, navy},
        {"the main window below the second", 100, 400, navy},
    };
    // Frames keep coming: wait until the second window shows its square.
    for (int i = 0; i < 250 && ScreenPixel(160, 120) != green; ++i)
        usleep(20 * 1000);
    for (const auto& shown : kShown)
        EXPECT_EQ(ScreenPixel(shown.x, shown.y), shown.rgb) << shown.where << " (" << shown.x << ", " << shown.y << ")";
    EXPECT_EQ(m_Server->WindowGeometry("'Kavri Secondary Display'"), (VirtualXServer::Geometry{0, 0, 320, 240}));
    // The device goes with its display window at the end.
    m_Player.Signal(SIGTERM);
    EXPECT_EQ(0, m_Player.WaitForExit(kDisplayFramesBound)) << m_Player.Output();
}
