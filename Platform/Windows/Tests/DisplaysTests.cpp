// The display table: at most eight displays ordered left to right, the primary index, outputs
// without a monitor, activation and the display under a mouse position.
#include <gtest/gtest.h>
#include <cstdio>
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Platform/Windows/Tests/ScreenTestSupport.h"
#include "Runtime/Rendering/Camera/RenderManager.h"

namespace
{
class DisplaysTest : public ScreenTest
{
};
}

TEST_F(DisplaysTest, ThePrimaryOnTheRightListsSecondUnlessMultidisplayKeepsTheEnumerationOrder)
{
    const std::vector<MonitorRecord> monitors = {TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080),
                                                 TestMonitor("\\\\.\\DISPLAY2", -1280, 0, 1280, 1024)};
    UseMonitors(monitors, {});
    ASSERT_EQ(GetDisplayCount(), 2);
    EXPECT_EQ(GetDisplayInfo(0)->left, -1280);
    EXPECT_EQ(GetPrimaryDisplayIndex(), 1);
    EXPECT_TRUE(IsDisplayActive(1));
    EXPECT_FALSE(IsDisplayActive(0));

    GetScreenSettings().multiDisplay = true;
    UseMonitors(monitors, {});
    EXPECT_EQ(GetDisplayInfo(0)->left, 0);
    EXPECT_EQ(GetPrimaryDisplayIndex(), 0);
    EXPECT_TRUE(IsDisplayActive(0));
}

TEST_F(DisplaysTest, AtMostEightOutputsAreKeptAndOneWithoutAMonitorCannotBeActivated)
{
    // The output without a monitor comes first and reads (0, 0) like the primary monitor.
    std::vector<MonitorRecord> monitors = {TestMonitor("\\\\.\\DISPLAY0", 0, 0, 0, 0, false)};
    for (int i = 0; i < 8; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "\\\\.\\DISPLAY%d", i + 1);
        monitors.push_back(TestMonitor(name, i * 1000, 0, 1000, 800));
    }
    UseMonitors(monitors, {});
    ASSERT_EQ(GetDisplayCount(), 8);
    EXPECT_EQ(GetDisplayInfo(8), nullptr);
    EXPECT_EQ(GetDisplayInfo(-1), nullptr);
    EXPECT_STREQ(GetDisplayInfo(0)->deviceName, "\\\\.\\DISPLAY0");
    EXPECT_FALSE(GetDisplayInfo(0)->connected);
    EXPECT_STREQ(GetDisplayInfo(7)->deviceName, "\\\\.\\DISPLAY7"); // the ninth output is ignored
    EXPECT_EQ(GetPrimaryDisplayIndex(), 1);
    EXPECT_TRUE(IsDisplayActive(1));

    StartScreen(800, 600);
    EXPECT_FALSE(ActivateDisplay(0, 0, 0, 0));
    EXPECT_FALSE(ActivateDisplay(8, 0, 0, 0));
    int width = -1, height = -1;
    GetDisplaySystemExtent(9, width, height);
    EXPECT_EQ(width, -1);
    GetDisplaySystemExtent(3, width, height);
    EXPECT_EQ(width, 1000);
}

TEST_F(DisplaysTest, ActivatingDisplayZeroMakesTheMainWindowBorderlessAtItsSizeOnce)
{
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1600, 900), TestMonitor("\\\\.\\DISPLAY2", 1600, 0, 1280, 1024)},
                {{800, 600, 60, 32}, {1600, 900, 60, 32}});
    WindowsScreenManager& screen = StartScreen(800, 600);
    EXPECT_TRUE(ActivateDisplay(0, 0, 0, 0));
    EXPECT_TRUE(screen.IsBorderlessMultiDisplay());
    EXPECT_EQ(GetDisplayInfo(0)->window, m_Window);
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongPtr(m_Window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(screen.GetWidth(), 1600);
    EXPECT_EQ(screen.GetHeight(), 900);

    // A further display takes at most its native size; the null device renders none.
    EXPECT_TRUE(ActivateDisplay(1, 5000, 600, 75));
    EXPECT_EQ(GetDisplayInfo(1)->width, 1280);
    EXPECT_EQ(GetDisplayInfo(1)->height, 600);
    EXPECT_EQ(GetDisplayInfo(1)->refreshRate, 75);
    EXPECT_EQ(GetActivatedDisplayCount(), 1);

    // Cameras see the table through the render manager: display 1 at its new size, not active
    // while the device renders it not.
    const RenderManager& manager = GetRenderManager();
    EXPECT_EQ(manager.GetDisplayCount(), 2);
    ASSERT_NE(manager.GetOtherDisplay(1), nullptr);
    EXPECT_EQ(manager.GetOtherDisplay(1)->width, 1280);
    EXPECT_EQ(manager.GetOtherDisplay(1)->height, 600);
    EXPECT_FALSE(manager.IsDisplayActive(1));
    EXPECT_TRUE(manager.IsDisplayActive(0));
}

TEST_F(DisplaysTest, TheDisplayUnderTheMouseAnswersCoordinatesFromItsBottomLeftCorner)
{
    GetScreenSettings().multiDisplay = true; // keep the order: display 1 is made active by hand
    UseMonitors({TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1920, 1080), TestMonitor("\\\\.\\DISPLAY2", 1920, 0, 1280, 720)},
                {});
    const_cast<DisplayInfo*>(GetDisplayInfo(1))->active = true;
    struct Case
    {
        int x, y;
        int display, relativeX, relativeY;
    };
    // y grows upward from the bottom of display 0 (1080 high); display 1 spans y 360 .. 1079.
    const Case cases[] = {
        {100, 100, 0, 100, 100},     {2000, 400, 1, 80, 40},
        {1919, 1079, 0, 1919, 1079}, {2000, 100, 0, -1, -1}, // below display 1: nothing, outputs untouched
        {5000, 500, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        int relativeX = -1, relativeY = -1;
        EXPECT_EQ(RelativeMouseAt(c.x, c.y, relativeX, relativeY), c.display) << c.x << "," << c.y;
        EXPECT_EQ(relativeX, c.relativeX) << c.x << "," << c.y;
        EXPECT_EQ(relativeY, c.relativeY) << c.x << "," << c.y;
    }
}

// The platform table places a further display's window for the graphics device (the display's
// current place and rendering size) and records the window that shows it, which moving the
// display then moves.
TEST_F(DisplaysTest, ThePlatformTablePlacesADisplaysWindowAndRecordsIt)
{
    UseMonitors({TestMonitor("\\\\.\\DISPLAY0", 0, 0, 0, 0, false), TestMonitor("\\\\.\\DISPLAY1", 0, 0, 1600, 900),
                 TestMonitor("\\\\.\\DISPLAY2", 1600, 0, 1280, 1024)},
                {});
    StartScreen(800, 600);
    WindowsPlatformServices platform;
    struct Case
    {
        int display;
        bool placed;
        int x, y, width, height;
    };
    const Case cases[] = {{1, true, 0, 0, 1600, 900},
                          {2, true, 1600, 0, 1280, 1024},
                          {0, false, -1, -1, -1, -1}, // no monitor
                          {3, false, -1, -1, -1, -1}};
    for (const Case& c : cases)
    {
        int x = -1, y = -1, width = -1, height = -1;
        EXPECT_EQ(platform.GetDisplayWindowPlacement(c.display, x, y, width, height), c.placed) << c.display;
        EXPECT_EQ(x, c.x) << c.display;
        EXPECT_EQ(y, c.y) << c.display;
        EXPECT_EQ(width, c.width) << c.display;
        EXPECT_EQ(height, c.height) << c.display;
    }
    platform.SetDisplayWindow(2, m_Window);
    EXPECT_EQ(GetDisplayInfo(2)->window, m_Window);
    platform.SetDisplayWindow(9, m_Window); // outside the table: nothing
    SetDisplayParams(2, 0, 0, 10, 20);
    RECT placed;
    ASSERT_TRUE(GetWindowRect(m_Window, placed));
    EXPECT_EQ(placed.left, 1610);
    EXPECT_EQ(placed.top, 20);
    platform.SetDisplayWindow(2, nullptr);
    EXPECT_EQ(GetDisplayInfo(2)->window, nullptr);
}
