#pragma once
// The configuration dialog's controls without a window: where each control lies (client
// pixels), what the user has chosen so far, and what a click or key does. The window
// (ConfigurationDialogWindow.h) paints this state and feeds it the mouse and keyboard.
//
// Layout: the banner across the top, the tabs "Graphics" and "Input" below it with their page
// (the tab control switches pages; ConfigurationDialogPages.h), and the buttons "Play!" and
// "Quit" at the bottom right. A choice box shows its selected entry
// between a previous (<) and a next (>) arrow; a click on an arrow steps through the entries.
#include <vector>
#include "Platform/Windows/Startup/ConfigurationDialogData.h"
#include "Platform/Windows/Startup/InputRemapping.h"

struct DialogRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

namespace ConfigurationDialogLayout
{
constexpr int kWidth = 480, kHeight = 420;
constexpr DialogRect kBanner{10, 10, 460, 90};
// The tab control (ConfigurationDialogPages.h): its items along its top edge, the page below.
constexpr DialogRect kTabControl{10, 110, 460, 254};
constexpr int kTabItemWidth = 90, kTabItemHeight = 24;
constexpr DialogRect kPage{10, 136, 460, 228};
constexpr DialogRect kPlay{270, 378, 95, 30};
constexpr DialogRect kQuit{375, 378, 95, 30};
// The Graphics page: the label column and the controls' column, one line each.
constexpr int kLabelX = 24, kControlX = 190, kControlWidth = 260, kLineHeight = 24, kArrowWidth = 24;
constexpr int kResolutionY = 150, kWindowedY = 186, kQualityY = 222, kMonitorY = 258, kStereoY = 294;
constexpr int kCheckBoxSize = 16;
// The Input page: the list with its header line, and the hint below it.
constexpr DialogRect kList{20, 144, 440, 192};
constexpr int kListRowHeight = 20;
constexpr int kHintY = 340;
// Each column is (list width - 20) / 3 wide.
constexpr int ColumnWidth() { return (kList.width - 20) / 3; }
inline DialogRect PreviousArrow(int y) { return {kControlX, y, kArrowWidth, kLineHeight}; }
inline DialogRect NextArrow(int y) { return {kControlX + kControlWidth - kArrowWidth, y, kArrowWidth, kLineHeight}; }
inline DialogRect CheckBox(int y)
{
    return {kControlX, y + (kLineHeight - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize};
}
} // namespace ConfigurationDialogLayout

enum class ConfigurationPage
{
    kGraphics,
    kInput
};

struct ConfigurationDialogState
{
    ConfigurationDialogData data;
    ConfigurationPage page = ConfigurationPage::kGraphics;
    std::vector<InputConfigurationRow> rows;
    std::vector<InputConfigurationCells> cells;
    int firstVisibleRow = 0; // the Input list's scroll position
};

// What a click, double click or key asks of the window.
struct ConfigurationDialogAction
{
    enum Kind
    {
        kNone,
        kPlay,
        kQuit,
        kEditInput // a double click on a row's "Primary" or "Secondary" cell
    } kind = kNone;
    int row = -1;
    bool secondary = false;
};

// Where a banner bitmap of that size shows: a smaller one shrinks the picture control to its
// size, centred in the control's rectangle (integer halves); a larger one keeps the control's
// rectangle and is cut to it.
DialogRect PlaceBanner(int bitmapWidth, int bitmapHeight);

// The rows the Input list can show at once (below its header line).
int VisibleInputRows();
// The list row at a client point, or -1; column 0 "Control", 1 "Primary", 2 "Secondary".
int InputRowAt(const ConfigurationDialogState& state, int x, int y, int& column);

ConfigurationDialogAction ClickConfigurationDialog(ConfigurationDialogState& state, int x, int y, bool doubleClick);
// Enter plays, Escape quits (virtual-key codes).
ConfigurationDialogAction PressConfigurationDialogKey(int virtualKey);
// The wheel scrolls the Input list by whole rows (positive notches up).
void ScrollConfigurationDialog(ConfigurationDialogState& state, int notches);
