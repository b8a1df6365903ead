// The configuration dialog's window logic without a screen: what clicks and keys do to its
// controls, which key or joystick axis the input prompt takes, and centring a window.
#include <gtest/gtest.h>
#include <tuple>
#include <vector>
#include "External/Win32/Window.h"
#include "Platform/Windows/Dialog/ConfigurationDialogControls.h"
#include "Platform/Windows/Dialog/ConfigurationDialogPages.h"
#include "Platform/Windows/Dialog/ConfigurationDialogWindow.h"
#include "Platform/Windows/Dialog/DialogPlacement.h"
#include "Platform/Windows/Dialog/InputPrompt.h"

namespace L = ConfigurationDialogLayout;

namespace
{
// Shared starting point of the dialog tests. The resolution starts in the middle of three and the
// quality and monitor at the first of two, so the click tests know how many steps remain before
// each end. The twelve input rows must exceed the visible ones by at least two, because a later
// check scrolls by two and expects row 2 at the top.
ConfigurationDialogState MakeState()
{
    ConfigurationDialogState state;
    ConfigurationDialogData& data = state.data;
    data.resolutions = {{800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}};
    data.resolutionNames = {"800 x 600", "1024 x 768", "1280 x 720"};
    data.selectedResolution = 1;
    data.qualityNames = {"Fast", "Good"};
    data.selectedQuality = 0;
    data.monitorNames = {"Display 1 (Left)", "Display 2 (Right)"};
    data.selectedMonitor = 0;
    for (size_t i = 0; i < 12; ++i)
    {
        // Rows and cells grow together, one set of three column texts for each row.
        state.rows.push_back({i, false});
        state.cells.push_back({"axis", "a", "b"});
    }
    return state;
}

// The middle of a rectangle.
struct Point
{
    int x, y;
};
// Halves truncate, which still gives a point inside any rectangle of positive size: 460 x 90 at
// 10, 10 gives 240, 55.
Point Centre(const DialogRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
} // namespace

TEST(ConfigurationDialogControls, ClicksStepTheChoicesWithinTheirListsAndToggleTheCheckBoxes)
{
    // The numbers are the whole selection expected after the click, not the change it makes.
    // Moving or removing a case therefore alters what the later ones must expect: the monitor
    // reaches 1 in the fifth case and stays there.
    struct Case
    {
        const char* what;
        Point at;
        int resolution, quality, monitor;
        bool windowed;
    };
    // Each case clicks once more on the state the previous ones left.
    const Case cases[] = {
        {"next resolution", Centre(L::NextArrow(L::kResolutionY)), 2, 0, 0, false},
        {"next at the last stays", Centre(L::NextArrow(L::kResolutionY)), 2, 0, 0, false},
        {"previous quality at the first stays", Centre(L::PreviousArrow(L::kQualityY)), 2, 0, 0, false},
        {"next quality", Centre(L::NextArrow(L::kQualityY)), 2, 1, 0, false},
        {"next monitor", Centre(L::NextArrow(L::kMonitorY)), 2, 1, 1, false},
        {"the Windowed box", Centre(L::CheckBox(L::kWindowedY)), 2, 1, 1, true},
        {"the Windowed text", {L::kControlX + 60, L::kWindowedY + 10}, 2, 1, 1, false},
        {"the hidden stereo box", Centre(L::CheckBox(L::kStereoY)), 2, 1, 1, false},
        {"the selected text between the arrows", {L::kControlX + 100, L::kResolutionY + 10}, 2, 1, 1, false},
    };
    // Lives outside the loop so that the clicks add up. The two clicks on the Windowed box and its
    // text switch it on and off again, which shows that the text belongs to the clickable area.
    ConfigurationDialogState state = MakeState();
    for (const Case& c : cases)
    {
        // These clicks edit the state directly, so the returned action gives the caller nothing to
        // do.
        EXPECT_EQ(ClickConfigurationDialog(state, c.at.x, c.at.y, false).kind, ConfigurationDialogAction::kNone)
            << c.what;
        EXPECT_EQ(state.data.selectedResolution, c.resolution) << c.what;
        EXPECT_EQ(state.data.selectedQuality, c.quality) << c.what;
        EXPECT_EQ(state.data.selectedMonitor, c.monitor) << c.what;
        EXPECT_EQ(state.data.windowed, c.windowed) << c.what;
        EXPECT_FALSE(state.data.stereoChecked) << c.what;
    }

    // A disabled monitor choice and an empty resolution list do not change.
    state.data.monitorChoiceEnabled = false;
    // The monitor stands at 1 here, so its previous arrow would have somewhere to go; only the
    // disabled flag holds it. The resolution has no entry at all, and -1 must not step to 0, which
    // would index an empty list.
    state.data.resolutions.clear();
    state.data.selectedResolution = -1;
    const Point previousMonitor = Centre(L::PreviousArrow(L::kMonitorY));
    const Point nextResolution = Centre(L::NextArrow(L::kResolutionY));
    ClickConfigurationDialog(state, previousMonitor.x, previousMonitor.y, false);
    ClickConfigurationDialog(state, nextResolution.x, nextResolution.y, false);
    EXPECT_EQ(state.data.selectedMonitor, 1);
    EXPECT_EQ(state.data.selectedResolution, -1);

    // The same point was clicked in the table while the box was hidden and did nothing; showing
    // the box is the only difference.
    state.data.stereoShown = true;
    const Point stereo = Centre(L::CheckBox(L::kStereoY));
    ClickConfigurationDialog(state, stereo.x, stereo.y, false);
    EXPECT_TRUE(state.data.stereoChecked);
}

TEST(ConfigurationDialogControls, ButtonsKeysAndDoubleClicksOnTheInputList)
{
    ConfigurationDialogState state = MakeState();
    const Point play = Centre(L::kPlay), quit = Centre(L::kQuit);
    EXPECT_EQ(ClickConfigurationDialog(state, play.x, play.y, false).kind, ConfigurationDialogAction::kPlay);
    EXPECT_EQ(ClickConfigurationDialog(state, quit.x, quit.y, false).kind, ConfigurationDialogAction::kQuit);
    // The key function takes no state, so its answer cannot depend on the page shown or the
    // choices made.
    EXPECT_EQ(PressConfigurationDialogKey(0x0D).kind, ConfigurationDialogAction::kPlay); // Enter
    EXPECT_EQ(PressConfigurationDialogKey(0x1B).kind, ConfigurationDialogAction::kQuit); // Escape
    EXPECT_EQ(PressConfigurationDialogKey('A').kind, ConfigurationDialogAction::kNone);

    state.page = ConfigurationPage::kInput; // as the tab control leaves it (ConfigurationDialogPages)
    // The first row under the header line, in each column; then the list scrolled by two rows.
    const int firstRowY = L::kList.y + L::kListRowHeight + 5;
    // The row is an index into the whole list, not a position on the screen, and is -1 when there
    // is nothing to edit. The secondary flag tells the third column from the second.
    struct Case
    {
        int x, y;
        bool doubleClick;
        ConfigurationDialogAction::Kind kind;
        int row;
        bool secondary;
    };
    // Only a double click on a row's second or third column edits. The fourth case repeats the
    // second with a single click, and the fifth repeats it on the header line.
    const Case cases[] = {
        {L::kList.x + 5, firstRowY, true, ConfigurationDialogAction::kNone, -1, false}, // "Control"
        {L::kList.x + L::ColumnWidth() + 5, firstRowY, true, ConfigurationDialogAction::kEditInput, 0, false},
        {L::kList.x + 2 * L::ColumnWidth() + 5, firstRowY, true, ConfigurationDialogAction::kEditInput, 0, true},
        {L::kList.x + L::ColumnWidth() + 5, firstRowY, false, ConfigurationDialogAction::kNone, -1, false},
        {L::kList.x + L::ColumnWidth() + 5, L::kList.y + 5, true, ConfigurationDialogAction::kNone, -1, false},
    };
    for (const Case& c : cases)
    {
        const ConfigurationDialogAction action = ClickConfigurationDialog(state, c.x, c.y, c.doubleClick);
        EXPECT_EQ(action.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(action.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(action.secondary, c.secondary) << c.x << "," << c.y;
    }
    // A negative amount moves towards the end of the list. With two rows scrolled off, the pixel
    // that gave row 0 above now gives 0 + 2 = 2.
    ScrollConfigurationDialog(state, -2);
    EXPECT_EQ(ClickConfigurationDialog(state, L::kList.x + L::ColumnWidth() + 5, firstRowY, true).row, 2);
    ScrollConfigurationDialog(state, -100); // no further than the last row at the bottom
    EXPECT_EQ(state.firstVisibleRow, 12 - VisibleInputRows());
    ScrollConfigurationDialog(state, 100);
    EXPECT_EQ(state.firstVisibleRow, 0);
    // Below the last row nothing is edited.
    state.rows.resize(1);
    // One row is left and the list is scrolled to the top, so a click one row height lower means
    // index 1, just past the end. The cells still number twelve, so it is the row count that must
    // stop the edit.
    EXPECT_EQ(
        ClickConfigurationDialog(state, L::kList.x + L::ColumnWidth() + 5, firstRowY + L::kListRowHeight, true).kind,
        ConfigurationDialogAction::kNone);
}

// Width and height are handled independently: a smaller size is centred with its own value kept, a
// larger one takes the control's. For 100 x 300, x moves by (460 - 100) / 2 = 180 while the height
// is cut to 90 and y stays.
TEST(ConfigurationDialogControls, ASmallerBannerShrinksTheControlCentredAndALargerOneIsCut)
{
    const DialogRect control = L::kBanner; // 460 x 90 at 10, 10
    struct Case
    {
        int width, height;
        DialogRect expected;
    };
    const Case cases[] = {
        {201, 41, {control.x + 129, control.y + 24, 201, 41}}, // halves of 259 and 49 truncate
        {800, 60, {control.x, control.y + 15, control.width, 60}},
        {100, 300, {control.x + 180, control.y, 100, control.height}},
        {460, 90, control},
    };
    for (const Case& c : cases)
    {
        const DialogRect seen = PlaceBanner(c.width, c.height);
        EXPECT_EQ(seen.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(seen.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(seen.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(seen.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(InputPromptChoice, TheJoystickAxisMovedFurthestPastTheThresholdWins)
{
    struct Case
    {
        const char* what;
        // The sign gives the direction only; -0.8 beats 0.5 by its size. The order of the moves
        // does not matter, since they are written into a table before the search.
        std::vector<std::tuple<int, int, float>> moves; // joystick, axis, movement
        bool found;
        int joystick, axis;
    };
    const Case cases[] = {
        {"0.5 and 0.8 in one poll: the second", {{1, 2, 0.5f}, {2, 0, -0.8f}}, true, 2, 0},
        {"equal movement: the first", {{1, 4, 0.6f}, {3, 1, 0.6f}}, true, 1, 4},
        {"0.3 is not enough", {{1, 0, 0.3f}}, false, 0, 0},
        {"row 0 (any joystick) is not a joystick", {{0, 0, 1.0f}}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        JoystickAxisTable snapshot{}, now{};
        // Equal in both tables, so its movement is 0. A search that looked at the current value
        // alone would pick this axis at 0.9 in each case.
        snapshot[1][3] = now[1][3] = 0.9f; // held still, though far from 0
        for (const auto& [joystick, axis, movement] : c.moves)
            now[size_t(joystick)][size_t(axis)] = movement;
        // Both start at 0, the value the cases without a winner expect to find afterwards.
        int joystick = 0, axis = 0;
        EXPECT_EQ(FindMovedJoystickAxis(snapshot, now, joystick, axis), c.found) << c.what;
        EXPECT_EQ(joystick, c.joystick) << c.what;
        EXPECT_EQ(axis, c.axis) << c.what;
    }
}

TEST(InputPromptChoice, TheLowestKeyHeldWinsAndTheAnyJoystickButtonsAreSkipped)
{
    InputManager input(kMemBaseObject, kCreationDefault);
    EXPECT_EQ(FindHeldInputKey(input), -1);
    input.SetKeyState(335, true); // an any-joystick button
    EXPECT_EQ(FindHeldInputKey(input), -1);
    // Set before 97, so the answer comes from the lower number and not from the order of pressing.
    // Key 335 is still held as well.
    input.SetKeyState(355, true);
    input.SetKeyState(97, true);
    EXPECT_EQ(FindHeldInputKey(input), 97);
}

TEST(CenterWindowOnParent, CentresOnTheParentOrTheDesktopTruncatingTowardZero)
{
    WNDCLASS windowClass;
    windowClass.procedure = DefWindowProc;
    windowClass.className = "CenteringTest";
    RegisterClass(windowClass);
    HWND parent = CreateWindowEx(0, "CenteringTest", "parent", 0, 100, 50, 400, 300, nullptr, nullptr);
    // Odd sizes leave halves that are not whole, so the rounding shows in the results.
    HWND window = CreateWindowEx(0, "CenteringTest", "child", 0, 0, 0, 201, 101, nullptr, nullptr);
    HWND wide = CreateWindowEx(0, "CenteringTest", "wide", 0, 0, 0, 501, 300, nullptr, nullptr);
    struct Case
    {
        HWND window, parent;
        RECT expected;
    };
    // The rectangles hold edges, not sizes. In the first case left is 100 + 199 / 2 = 199 and
    // right is 199 + 201 = 400. The third reuses the window the first one moved, which is harmless
    // because only its size enters: (1920 - 201) / 2 = 859 and (1080 - 101) / 2 = 489.
    const Case cases[] = {
        {window, parent, {199, 149, 400, 250}},   // (400 - 201) / 2, (300 - 101) / 2
        {wide, parent, {50, 50, 551, 350}},       // 100 + (400 - 501) / 2: -50, not -51
        {window, nullptr, {859, 489, 1060, 590}}, // the headless 1920 x 1080 desktop
    };
    for (const Case& c : cases)
    {
        CenterWindowOnParent(c.window, c.parent);
        RECT seen{};
        ASSERT_TRUE(GetWindowRect(c.window, seen));
        EXPECT_EQ(seen.left, c.expected.left);
        EXPECT_EQ(seen.top, c.expected.top);
        EXPECT_EQ(seen.right, c.expected.right);
        EXPECT_EQ(seen.bottom, c.expected.bottom);
    }
    // The windows go first, because Win32 refuses to unregister a class that still has windows.
    DestroyWindow(wide);
    DestroyWindow(window);
    DestroyWindow(parent);
    UnregisterClass("CenteringTest");
}

namespace
{
// Borrowed pointer to the running test's state, since a window procedure has no parameter for it.
// While it is null, notifications fall through to the default procedure.
ConfigurationDialogState* g_PagesState = nullptr;

// Stands in for the dialog's own procedure: the tab control reports a change to its parent by
// WM_NOTIFY, with the NMHDR in lParam, and the page code's answer goes back as the message result.
LRESULT PagesDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && g_PagesState != nullptr)
        return NotifyConfigurationDialogPages(reinterpret_cast<const NMHDR*>(lParam), *g_PagesState);
    return DefWindowProc(window, message, wParam, lParam);
}

// Zero is a dialog procedure's answer for a message it did not handle.
INT_PTR IgnoringPageProcedure(TabPages*, HWND, UINT, WPARAM, LPARAM) { return 0; }
} // namespace

TEST(ConfigurationDialogPages, TheTabStripSwitchesBetweenTheGraphicsAndInputPages)
{
    WNDCLASS windowClass;
    windowClass.procedure = PagesDialogProcedure;
    windowClass.className = "ConfigurationPagesTestDialog";
    RegisterClass(windowClass);
    HWND dialog = CreateWindowEx(0, "ConfigurationPagesTestDialog", "", WS_CAPTION, 30, 40, L::kWidth, L::kHeight,
                                 nullptr, nullptr);
    ConfigurationDialogState state = MakeState();
    // Set before the pages are created, so that a notification sent during creation already finds
    // the state.
    g_PagesState = &state;
    TabPages pages;
    ASSERT_TRUE(CreateConfigurationDialogPages(dialog, pages, IgnoringPageProcedure));
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_STREQ(pages.titles[1], "Input");
    // The items lie side by side 2 pixels in from the control's top-left corner.
    const DialogRect graphicsTab = ConfigurationDialogTabRect(pages, 0),
                     inputTab = ConfigurationDialogTabRect(pages, 1);
    // The expected values contain neither the window's position of 30, 40 nor its caption, so the
    // rectangle must be relative to the dialog's client area.
    EXPECT_EQ(std::tuple(graphicsTab.x, graphicsTab.y, graphicsTab.width, graphicsTab.height),
              std::tuple(L::kTabControl.x + 2, L::kTabControl.y + 2, L::kTabItemWidth, L::kTabItemHeight));
    EXPECT_EQ(inputTab.x, graphicsTab.x + L::kTabItemWidth);
    EXPECT_TRUE(IsWindowVisible(TabPagesGetPage(pages, 0)));

    const Point input = Centre(inputTab), graphics = Centre(graphicsTab), play = Centre(L::kPlay);
    // The result says whether the strip took the click. The page in the state changes only by way
    // of the notification and PagesDialogProcedure, so this covers the whole path.
    EXPECT_TRUE(ClickConfigurationDialogTabs(dialog, input.x, input.y));
    EXPECT_EQ(state.page, ConfigurationPage::kInput);
    EXPECT_TRUE(IsWindowVisible(TabPagesGetPage(pages, 1)));
    EXPECT_FALSE(IsWindowVisible(TabPagesGetPage(pages, 0)));
    // The page's own area and the buttons are not the tab strip's.
    const Point list = Centre(L::kList);
    // The list lies on the page now showing, yet its clicks must be left for the dialog's own
    // handling.
    EXPECT_FALSE(ClickConfigurationDialogTabs(dialog, list.x, list.y));
    EXPECT_FALSE(ClickConfigurationDialogTabs(dialog, play.x, play.y));
    EXPECT_TRUE(ClickConfigurationDialogTabs(dialog, graphics.x, graphics.y));
    EXPECT_EQ(state.page, ConfigurationPage::kGraphics);

    // The pages are destroyed while their parent window still exists, and the pointer is cleared
    // before the dialog goes, so that late messages cannot reach a state about to leave scope.
    TabPagesDestroy(pages);
    g_PagesState = nullptr;
    DestroyWindow(dialog);
}
