// The mode list's order, the best mode for a request, the refresh rate for a mode and the
// letterbox arithmetic, on fixed mode tables with no display.
#include <gtest/gtest.h>
#include "Platform/Windows/Screen/DisplayModes.h"

namespace
{
// Modes keep the order of the braces, which the index checks below rely on. The list is returned
// unsorted, and a mode has no refresh variants until a test assigns them.
DisplayModeList ListOf(std::initializer_list<std::pair<int, int>> sizes, int desktopWidth, int desktopHeight)
{
    DisplayModeList list;
    // A null filter accepts every aspect ratio, so only a repeated size would fail to add an
    // entry.
    for (const auto& [w, h] : sizes)
        FindOrAddMode(list, w, h, nullptr);
    list.desktopWidth = desktopWidth;
    list.desktopHeight = desktopHeight;
    // This rate stands in when a caller asks ChooseRefreshRate for 0.
    list.desktopRefreshRate = 60;
    return list;
}

// Cross-multiplying keeps the 16:9 test exact in integers: 1280 x 720 gives 11520 on both sides,
// 1024 x 768 gives 9216 against 12288.
bool OnlyWide(int width, int height) { return width * 9 == height * 16; }
}

TEST(DisplayModes, LandscapeAndSquareModesListBeforePortraitOnesEachByWidthThenHeight)
{
    // 768 x 1024 is narrower than 800 x 600 yet must come after every landscape mode, so
    // orientation outranks width. The two 1280-wide modes are given tallest first, so only the
    // height comparison can swap them.
    DisplayModeList list =
        ListOf({{1080, 1920}, {1280, 1024}, {800, 600}, {1280, 720}, {768, 1024}, {1024, 1024}}, 1920, 1080);
    SortDisplayModes(list);
    std::vector<std::pair<int, int>> order;
    for (const DisplayMode& mode : list.modes)
        order.emplace_back(mode.width, mode.height);
    const std::vector<std::pair<int, int>> expected = {{800, 600},   {1024, 1024}, {1280, 720},
                                                       {1280, 1024}, {768, 1024},  {1080, 1920}};
    EXPECT_EQ(order, expected);
}

TEST(DisplayModes, FindOrAddModeReusesASizeAndHonoursTheAspectFilter)
{
    DisplayModeList list;
    EXPECT_EQ(FindOrAddMode(list, 1280, 720, OnlyWide), 0);
    EXPECT_EQ(FindOrAddMode(list, 1280, 720, OnlyWide), 0);
    // A size the filter refuses gives -1 and adds nothing, so the list still holds one mode.
    EXPECT_EQ(FindOrAddMode(list, 1024, 768, OnlyWide), -1);
    EXPECT_EQ(list.modes.size(), 1u);
}

TEST(DisplayModes, BestModePenalisesWhatDoesNotFitAndPortraitModes)
{
    struct Case
    {
        const char* what;
        int width, height;
        bool fullscreen;
        int expectedWidth, expectedHeight;
    };
    // Desktop 1920 x 1080.
    const DisplayModeList list =
        ListOf({{800, 600}, {1280, 720}, {1600, 900}, {1920, 1080}, {1920, 1200}, {600, 800}}, 1920, 1080);
    // Distance is the width difference plus the height difference: 1900 x 1100 is 20 + 20 = 40
    // from 1920 x 1080 but 20 + 100 = 120 from 1920 x 1200. A request of -5 x -5 is 1410 from both
    // 800 x 600 and 600 x 800, so the portrait factor decides again.
    const Case cases[] = {
        // Windowed, every mode at least as large as the desktop costs 1048576: the largest mode
        // strictly inside the desktop nearest the request wins.
        {"windowed request above the desktop", 1920, 1200, false, 1600, 900},
        {"full screen takes the exact mode", 1920, 1200, true, 1920, 1200},
        {"full screen request near the desktop", 1900, 1100, true, 1920, 1080},
        {"exact windowed size", 1280, 720, false, 1280, 720},
        // 700 x 700: landscape 800 x 600 and portrait 600 x 800 are both 200 away; portrait x 16 loses.
        {"portrait loses a tie", 700, 700, true, 800, 600},
        {"negative request stays in the list", -5, -5, false, 800, 600},
    };
    for (const Case& c : cases)
    {
        const int index = FindBestModeIndex(list, c.width, c.height, c.fullscreen);
        // Stops the test before a -1 could be used as an index below.
        ASSERT_GE(index, 0) << c.what;
        EXPECT_EQ(list.modes[index].width, c.expectedWidth) << c.what;
        EXPECT_EQ(list.modes[index].height, c.expectedHeight) << c.what;
    }
    EXPECT_EQ(FindBestModeIndex(DisplayModeList{}, 800, 600, true), -1);
}

TEST(DisplayModes, FarOffRequestsDoNotOverflowThePenalty)
{
    const DisplayModeList list = ListOf({{800, 600}, {1920, 1080}}, 1920, 1080);
    // The differences to 1920 x 1080 sum to 4294964294, beyond a signed 32-bit integer, and only
    // 1600 less than those to 800 x 600.
    EXPECT_EQ(FindBestModeIndex(list, 2147483647, 2147483647, true), 1);
    EXPECT_EQ(FindBestModeIndex(list, -2147483647, -2147483647, false), 0);
}

TEST(DisplayModes, RefreshRateIsTheNearestOfferedAtEveryDepthLowerOnATie)
{
    DisplayModeList list = ListOf({{1920, 1080}}, 1920, 1080);
    // Each pair is a refresh rate and a colour depth. Only 50, 70 and 144 appear at both 16 and 32
    // bits.
    list.modes[0].variants = {{50, 32}, {70, 32}, {50, 16}, {70, 16}, {75, 16}, {144, 32}, {144, 16}};
    struct Case
    {
        int preferred, expected;
    };
    const Case cases[] = {
        {60, 50}, // 50 and 70 are equally far: the lower stays
        {75, 70}, // 75 exists only at 16 bits
        {0, 50},  // 0 means the desktop's 60
        {200, 144}, {-100, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRefreshRate(list, 0, c.preferred), c.expected) << "preferred " << c.preferred;
    // An index past the end, or the -1 that FindBestModeIndex gives for an empty list, yields 0
    // instead of a rate.
    EXPECT_EQ(ChooseRefreshRate(list, 1, 60), 0);
    EXPECT_EQ(ChooseRefreshRate(list, -1, 60), 0);
    // A valid mode with no variants also yields 0, not the desktop's rate.
    list.modes[0].variants.clear();
    EXPECT_EQ(ChooseRefreshRate(list, 0, 60), 0);
}

TEST(DisplayModes, LetterboxKeepsTheGameAspectInsideTheMonitor)
{
    struct Case
    {
        int monitorWidth, monitorHeight, gameWidth, gameHeight;
        int x, y, width, height;
        // Game pixels per letterbox pixel, so below 1 when the picture is enlarged.
        float scaleX, scaleY;
    };
    // The smaller of the two monitor-to-game ratios sets the size, and the space left is halved.
    // For 1024 x 768 on 1920 x 1080 the ratios are 1.875 and 1.40625, giving 1440 x 1080 and (1920
    // - 1440) / 2 = 240 on each side.
    const Case cases[] = {
        {1920, 1200, 1280, 720, 0, 60, 1920, 1080, 1280.0f / 1920.0f, 720.0f / 1080.0f},  // bars above and below
        {1920, 1080, 1024, 768, 240, 0, 1440, 1080, 1024.0f / 1440.0f, 768.0f / 1080.0f}, // bars left and right
        {1920, 1080, 1920, 1080, 0, 0, 1920, 1080, 1.0f, 1.0f},                           // same size
        {1920, 1080, 960, 540, 0, 0, 1920, 1080, 0.5f, 0.5f},                             // same aspect
        {1920, 1080, 0, -4, 420, 0, 1080, 1080, 1.0f / 1080.0f, 1.0f / 1080.0f},          // bad size counts as 1 x 1
    };
    for (const Case& c : cases)
    {
        const Letterbox box = ComputeLetterbox(c.monitorWidth, c.monitorHeight, c.gameWidth, c.gameHeight);
        EXPECT_EQ(box.x, c.x) << c.gameWidth << "x" << c.gameHeight;
        EXPECT_EQ(box.y, c.y) << c.gameWidth << "x" << c.gameHeight;
        EXPECT_EQ(box.width, c.width) << c.gameWidth << "x" << c.gameHeight;
        EXPECT_EQ(box.height, c.height) << c.gameWidth << "x" << c.gameHeight;
        // Ratios such as 1280 / 1920 have no exact float value, so a small tolerance is allowed.
        EXPECT_NEAR(box.scaleX, c.scaleX, 1e-5f);
        EXPECT_NEAR(box.scaleY, c.scaleY, 1e-5f);
    }
}
