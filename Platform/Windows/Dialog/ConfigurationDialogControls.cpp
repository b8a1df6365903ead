/*
 * Turns clicks, keys and wheel notches into changes of a ConfigurationDialogState and an action
 * for the caller, without calling any window function. Graphics page clicks change state.data at
 * once and answer kNone, while playing, quitting and editing an input come back as actions to
 * carry out. Scrolling sets firstVisibleRow, which InputRowAt adds back, so hit tests follow the
 * list.
 */
#include "Platform/Windows/Dialog/ConfigurationDialogControls.h"
#include "External/Win32/Keyboard.h"

#include <algorithm>

namespace L = ConfigurationDialogLayout;

namespace
{
// A choice box's arrows step its selection within [0, count); an empty list stays unselected.
bool StepChoice(int x, int y, int lineY, int count, int& selected)
{
    // Without this, the next arrow on an empty list would give min(selected + 1, -1), a negative
    // index.
    if (count <= 0)
        return false;
    if (L::PreviousArrow(lineY).Contains(x, y))
        selected = std::max(selected - 1, 0);
    else if (L::NextArrow(lineY).Contains(x, y))
        selected = std::min(selected + 1, count - 1);
    else
        return false;
    // An arrow hit counts as handled even when the selection already stands at its end and stays
    // put.
    return true;
}

// A check box answers clicks on the box and on its text beside it.
bool HitCheckBox(int x, int y, int lineY)
{
    return DialogRect{L::kControlX, lineY, L::kControlWidth, L::kLineHeight}.Contains(x, y);
}

ConfigurationDialogAction ClickGraphicsPage(ConfigurationDialogState& state, int x, int y)
{
    ConfigurationDialogData& data = state.data;
    if (StepChoice(x, y, L::kResolutionY, static_cast<int>(data.resolutions.size()), data.selectedResolution) ||
        StepChoice(x, y, L::kQualityY, static_cast<int>(data.qualityNames.size()), data.selectedQuality))
        return {};
    if (data.monitorChoiceEnabled &&
        StepChoice(x, y, L::kMonitorY, static_cast<int>(data.monitorNames.size()), data.selectedMonitor))
        return {};
    if (HitCheckBox(x, y, L::kWindowedY))
        data.windowed = !data.windowed;
    else if (data.stereoShown && HitCheckBox(x, y, L::kStereoY))
        data.stereoChecked = !data.stereoChecked;
    return {};
}
} // namespace

DialogRect PlaceBanner(int bitmapWidth, int bitmapHeight)
{
    // Each axis is fitted by itself: a 300 by 50 bitmap gives x = 10 + 160 / 2 = 90 and y = 10 +
    // 40 / 2 = 30.
    DialogRect place = L::kBanner;
    if (bitmapWidth < place.width)
    {
        place.x += (place.width - bitmapWidth) / 2;
        place.width = bitmapWidth;
    }
    if (bitmapHeight < place.height)
    {
        place.y += (place.height - bitmapHeight) / 2;
        place.height = bitmapHeight;
    }
    return place;
}

int VisibleInputRows() { return (L::kList.height - L::kListRowHeight) / L::kListRowHeight; }

int InputRowAt(const ConfigurationDialogState& state, int x, int y, int& column)
{
    const DialogRect body{L::kList.x, L::kList.y + L::kListRowHeight, L::kList.width,
                          L::kList.height - L::kListRowHeight};
    if (!body.Contains(x, y))
        return -1;
    // The body starts at y 164, so y 205 is 41 / 20 = 2 rows below firstVisibleRow.
    const int row = state.firstVisibleRow + (y - body.y) / L::kListRowHeight;
    // Columns are 140 wide in a 440 wide list; the last 20 pixels would count as column 3 and are
    // folded into column 2.
    column = std::min((x - body.x) / L::ColumnWidth(), 2);
    return row < static_cast<int>(state.rows.size()) ? row : -1;
}

ConfigurationDialogAction ClickConfigurationDialog(ConfigurationDialogState& state, int x, int y, bool doubleClick)
{
    // The buttons are tested before the page, so they answer on both pages.
    if (L::kPlay.Contains(x, y))
        return {ConfigurationDialogAction::kPlay};
    if (L::kQuit.Contains(x, y))
        return {ConfigurationDialogAction::kQuit};
    if (state.page == ConfigurationPage::kGraphics)
        return ClickGraphicsPage(state, x, y);
    else if (doubleClick)
    {
        int column = 0;
        const int row = InputRowAt(state, x, y, column);
        if (row >= 0 && column > 0) // the "Control" column is not edited
            return {ConfigurationDialogAction::kEditInput, row, column == 2};
    }
    return {};
}

ConfigurationDialogAction PressConfigurationDialogKey(int virtualKey)
{
    if (virtualKey == VK_RETURN)
        return {ConfigurationDialogAction::kPlay};
    if (virtualKey == VK_ESCAPE)
        return {ConfigurationDialogAction::kQuit};
    return {};
}

void ScrollConfigurationDialog(ConfigurationDialogState& state, int notches)
{
    // With 20 rows and 8 visible the last start is 12; the floor of 0 keeps clamp's bounds in
    // order for short lists.
    const int last = std::max(static_cast<int>(state.rows.size()) - VisibleInputRows(), 0);
    state.firstVisibleRow = std::clamp(state.firstVisibleRow - notches, 0, last);
}
