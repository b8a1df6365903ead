/*
 * Builds the dialog's tab control with its two pages and keeps it in step with
 * ConfigurationDialogState. Creation gives the control an id, by which later clicks and
 * notifications find it. Clicks given in dialog coordinates are passed on in the control's own,
 * and tab rectangles are converted the other way.
 */
#include "Platform/Windows/Dialog/ConfigurationDialogPages.h"

namespace L = ConfigurationDialogLayout;

namespace
{
// Titles and templates pair up by index, and NotifyConfigurationDialogPages takes index 1 for the
// Input page, so the order must stay.
const char* const kPageTitles[] = {"Graphics", "Input", nullptr};
const char* const kPageTemplates[] = {"#107", "#108", nullptr};

// The control's place in the dialog's client area.
POINT TabControlOrigin(HWND tabControl)
{
    // GetWindowRect answers in screen coordinates, hence the conversion to the parent's client
    // area.
    RECT rect{};
    GetWindowRect(tabControl, rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(GetParent(tabControl), origin);
    return origin;
}
} // namespace

bool CreateConfigurationDialogPages(HWND dialog, TabPages& pages, TabPageProcedure procedure)
{
    if (!InitTabControlClass())
        return false;
    // Both pages fill the display area below the tabs.
    const DialogTemplate page{L::kTabControl.width - 12, L::kTabControl.height - L::kTabItemHeight - 16, WS_CHILD};
    // Each page measures 460 - 12 = 448 by 254 - 24 - 16 = 214.
    RegisterDialogTemplate(kPageTemplates[0], page);
    RegisterDialogTemplate(kPageTemplates[1], page);
    HWND tabControl = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, L::kTabControl.x, L::kTabControl.y,
                                     L::kTabControl.width, L::kTabControl.height, dialog, nullptr);
    if (tabControl == nullptr)
        return false;
    SetWindowLongPtr(tabControl, GWLP_ID, kConfigurationTabControlId);
    SendMessage(tabControl, TCM_SETITEMSIZE, 0, MAKELPARAM(L::kTabItemWidth, L::kTabItemHeight));
    TabPagesInit(pages, tabControl, kPageTitles, kPageTemplates, 0, procedure);
    return true;
}

bool ClickConfigurationDialogTabs(HWND dialog, int x, int y)
{
    const HWND tabControl = GetDlgItem(dialog, kConfigurationTabControlId);
    if (tabControl == nullptr || ChildWindowFromPoint(dialog, POINT{x, y}) != tabControl)
        return false;
    const POINT origin = TabControlOrigin(tabControl);
    // The message carries positions relative to the control: with its origin at (10, 110), a click
    // at (115, 120) is sent as (105, 10).
    SendMessage(tabControl, WM_LBUTTONDOWN, 0,
                MAKELPARAM(static_cast<uint16_t>(x - origin.x), static_cast<uint16_t>(y - origin.y)));
    return true;
}

int NotifyConfigurationDialogPages(const NMHDR* notification, ConfigurationDialogState& state)
{
    if (notification == nullptr || notification->idFrom != kConfigurationTabControlId)
        return 0;
    // The page index is read only after this call, so a switch made while handling the
    // notification reaches state.page.
    const int answer = TabPagesOnNotify(notification);
    if (const TabPages* pages = GetCurrentTabPages())
        state.page = pages->currentIndex == 1 ? ConfigurationPage::kInput : ConfigurationPage::kGraphics;
    return answer;
}

DialogRect ConfigurationDialogTabRect(const TabPages& pages, int index)
{
    RECT item{};
    // On failure the empty rectangle contains no point, so a hit test against it fails.
    if (SendMessage(pages.tabControl, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item)) == 0)
        return {};
    const POINT origin = TabControlOrigin(pages.tabControl);
    return {origin.x + item.left, origin.y + item.top, item.right - item.left, item.bottom - item.top};
}
