// Keyboard and mouse input through the real player: xdotool drives a virtual X server, SDL turns
// its events into window messages, the input layer into the input manager's states, and a
// script of the test game logs what Input tells it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/WindowedGameTest.h"

namespace
{
constexpr std::chrono::seconds kEventBound(20);
const char* const kTitle = "InputProbe";

class PlayerInputTest : public WindowedGameTest
{
protected:
    PlayerInputTest() : WindowedGameTest(kTitle, "Input.json") {}
    void SetUp() override
    {
        WindowedGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The pointer goes into the window first, and the window takes the keyboard.
        Xdotool("mousemove --window " + m_Window + " 100 60");
        Xdotool("windowfocus --sync " + m_Window);
    }

    bool Saw(const std::string& line) { return m_Player.WaitForOutput(line, kEventBound); }
};

// One player run for both (its start-up is most of the time): keys, the axis they drive and the
// typed text (backspace and return typed as characters too), then clicks, a drag with two
// buttons held and both wheels.
TEST_F(PlayerInputTest, KeysTextClicksDragsAndWheelsReachTheScript)
{
    Xdotool("key space");
    EXPECT_TRUE(Saw("input: space down")) << m_Player.Output();
    Xdotool("keydown Right");
    EXPECT_TRUE(Saw("input: right down")) << m_Player.Output();
    EXPECT_TRUE(Saw("input: horizontal rises")) << m_Player.Output();
    Xdotool("keyup Right");
    Xdotool("type Hi");
    // One frame may take both letters or each its own.
    EXPECT_TRUE(Saw("input: typed [H")) << m_Player.Output();
    EXPECT_TRUE(Saw("i]")) << m_Player.Output();
    Xdotool("key BackSpace Return");
    EXPECT_TRUE(Saw("\\b")) << m_Player.Output();
    EXPECT_TRUE(Saw("\\r")) << m_Player.Output();

    // (100, 60) from the top left of a 320 x 240 window is (100, 179) from the bottom left.
    Xdotool("click 1");
    EXPECT_TRUE(Saw("input: mouse 0 down at 100 179 0")) << m_Player.Output();
    Xdotool("mousedown 1");
    Xdotool("mousedown 2");
    EXPECT_TRUE(Saw("input: two buttons held")) << m_Player.Output();
    Xdotool("mousemove --window " + m_Window + " 150 100");
    Xdotool("mouseup 2");
    Xdotool("mouseup 1");
    EXPECT_TRUE(Saw("input: mouse 0 up at 150 139")) << m_Player.Output();
    Xdotool("click 4"); // the wheel away from the user
    EXPECT_TRUE(Saw("input: scroll 0 1")) << m_Player.Output();
    Xdotool("click 7"); // the horizontal wheel to the right
    EXPECT_TRUE(Saw("input: scroll 1 0")) << m_Player.Output();
}
} // namespace

namespace
{
// Mouse-look through the real player: the game's camera locks the cursor and turns by the mouse
// axes; xdotool moves the pointer relatively, the X server's raw motion reaches the player while
// the pointer is held, and the camera's rotation that the script logs is what the movement gives.
class PlayerMouseLookTest : public WindowedGameTest
{
protected:
    PlayerMouseLookTest() : WindowedGameTest("MouseLook", "MouseLook.json") {}
};

TEST_F(PlayerMouseLookTest, ALockedCursorTurnsTheCameraByRelativeMotion)
{
    Xdotool("mousemove --window " + m_Window + " 160 120");
    Xdotool("windowfocus --sync " + m_Window);
    ASSERT_TRUE(m_Player.WaitForOutput("look: locked", kEventBound)) << m_Player.Output();
    // Two moves of (10, 4) device units; the frame's mouse delta is half the raw movement with y
    // upward, the default "Mouse X" and "Mouse Y" axes scale it by 0.1, and the script turns 10
    // degrees per unit: yaw grows with x, pitch with downward movement.
    const int moves = 2, moveX = 10, moveY = 4;
    const double rawScale = 0.5, axisSensitivity = 0.1, degreesPerUnit = 10.0;
    for (int i = 0; i < moves; ++i)
    {
        Xdotool("mousemove_relative -- " + std::to_string(moveX) + " " + std::to_string(moveY));
        usleep(100 * 1000);
    }
    const double yaw = moves * moveX * rawScale * axisSensitivity * degreesPerUnit;
    const double pitch = moves * moveY * rawScale * axisSensitivity * degreesPerUnit;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "look: yaw %.2f pitch %.2f", yaw, pitch);
    EXPECT_TRUE(m_Player.WaitForOutput(expected, kEventBound)) << expected << "\n" << m_Player.Output();
}
} // namespace

#ifndef KAVRI_SCREEN_PIXEL_EXECUTABLE
#define KAVRI_SCREEN_PIXEL_EXECUTABLE "" // not built: the test below skips
#endif
namespace
{
// A windowed game whose window's pixels the test reads from outside the player.
class WindowPixelTest : public WindowedGameTest
{
protected:
    using WindowedGameTest::WindowedGameTest;

    // The screen's pixel at (x, y) of the window's client area, as "r g b".
    std::string Pixel(int x, int y)
    {
        std::string line = Xdotool("getwindowgeometry --shell " + m_Window);
        auto value = [&](const char* key) {
            const size_t at = line.find(key);
            return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + std::strlen(key));
        };
        const int left = value("X="), top = value("Y=");
        std::string pixel =
            VirtualXServer::RunCommand("DISPLAY=" + m_Server->Display() + " " + KAVRI_SCREEN_PIXEL_EXECUTABLE + " " +
                                       std::to_string(left + x) + " " + std::to_string(top + y));
        while (!pixel.empty() && pixel.back() == '\n')
            pixel.pop_back();
        return pixel;
    }
    // The pixel once it shows the colour, or what it showed last after the bound.
    std::string PixelBecoming(int x, int y, const std::string& colour)
    {
        std::string seen;
        for (int i = 0; i < 250 && seen != colour; ++i)
        {
            seen = Pixel(x, y);
            usleep(20 * 1000);
        }
        return seen;
    }
};

// A software cursor through the real player: the game sets a texture as its cursor, and the
// screen read from outside shows it at the pointer, its hotspot on the pointer's pixel.
class PlayerSoftwareCursorTest : public WindowPixelTest
{
protected:
    PlayerSoftwareCursorTest() : WindowPixelTest("SoftwareCursor", "SoftwareCursor.json") {}
};

TEST_F(PlayerSoftwareCursorTest, TheCursorTextureIsDrawnAtThePointer)
{
    if (*KAVRI_SCREEN_PIXEL_EXECUTABLE == '\0')
        GTEST_SKIP() << "kavri-screen-pixel was not built: libX11's headers are missing (Debian libx11-dev)";
    ASSERT_TRUE(m_Player.WaitForOutput("cursor: set", kEventBound)) << m_Player.Output();
    Xdotool("mousemove --window " + m_Window + " 100 60");
    EXPECT_EQ(PixelBecoming(100, 60, "0 255 0"), "0 255 0") << "the hotspot pixel under the pointer\n"
                                                            << m_Player.Output();
    EXPECT_EQ(Pixel(105, 65), "255 0 0") << "the texture below and right of it";
    EXPECT_NE(Pixel(95, 55), "255 0 0") << "nothing above and left of the hotspot";
    Xdotool("mousemove --window " + m_Window + " 200 150");
    EXPECT_EQ(PixelBecoming(205, 155, "255 0 0"), "255 0 0") << "the cursor follows the pointer";
    EXPECT_NE(PixelBecoming(105, 65, "none"), "255 0 0") << "and is gone from where it was";
}
// A resizable window on the OpenGL ES path: the user's resize becomes the screen's size, the
// cameras' and the drawn frame's.
class PlayerGLESResizeTest : public WindowPixelTest
{
protected:
    PlayerGLESResizeTest() : WindowPixelTest("ResizeProbe", "ResizeProbe.json") {}
    std::vector<std::string> ExtraArguments() override { return {"-force-gles30"}; }
};

TEST_F(PlayerGLESResizeTest, ResizingTheWindowResizesTheScreen)
{
    ASSERT_TRUE(m_Player.WaitForOutput("screen: 320 240 camera 320 240", kEventBound)) << m_Player.Output();
    Xdotool("windowsize --sync " + m_Window + " 400 300");
    EXPECT_TRUE(m_Player.WaitForOutput("screen: 400 300 camera 400 300", kEventBound)) << m_Player.Output();
    if (*KAVRI_SCREEN_PIXEL_EXECUTABLE == '\0')
        return;
    // The camera's background reaches the new corners.
    EXPECT_EQ(PixelBecoming(395, 295, "49 77 121"), "49 77 121") << m_Player.Output();
    EXPECT_EQ(Pixel(5, 5), "49 77 121");
}
} // namespace
