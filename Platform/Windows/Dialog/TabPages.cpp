/*
 * Ties a set of child dialogs to the items of a tab control and keeps one of them visible.
 * TabPagesInit stores the address of the caller's TabPages in the control's user data, and
 * TabPagesOnNotify reads it back to switch pages. Messages to the pages reach the caller's
 * procedure through one global pointer, which initialisation and notifications set. The TabPages
 * object must therefore stay at the same address until TabPagesDestroy has cleared both
 * references.
 */
#include "Platform/Windows/Dialog/TabPages.h"

namespace
{
// A dialog procedure's parameters have no room for the TabPages, so RoutePageMessage takes it from
// here.
TabPages* g_CurrentTabPages = nullptr;

INT_PTR RoutePageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This message arrives while CreateDialogParam is still running, before the page is stored in
    // the array, so the page procedure could not yet look it up.
    if (message == WM_INITDIALOG)
        return DefWindowProc(page, message, wParam, lParam);
    TabPages* pages = g_CurrentTabPages;
    if (pages == nullptr || pages->procedure == nullptr)
        return 0;
    return pages->procedure(pages, page, message, wParam, lParam);
}

void ShowPage(TabPages& pages, int index)
{
    if (pages.currentPage != nullptr)
        ShowWindow(pages.currentPage, SW_HIDE);
    // An index without a page, such as -1 when no tab is selected, is kept here while currentPage
    // becomes null and nothing is shown.
    pages.currentIndex = index;
    pages.currentPage = TabPagesGetPage(pages, index);
    if (pages.currentPage != nullptr)
        ShowWindow(pages.currentPage, SW_SHOWNORMAL);
}
} // namespace

POINT PlaceTabPage(HWND tabControl, int pageWidth, int pageHeight)
{
    // The control's rectangle: its top-left corner in the parent's client coordinates, its
    // bottom-right corner in its own (so the latter is its width and height).
    RECT window{};
    GetWindowRect(tabControl, window);
    POINT topLeft{window.left, window.top}, size{window.right, window.bottom};
    ScreenToClient(GetParent(tabControl), topLeft);
    ScreenToClient(tabControl, size);
    RECT item{};
    SendMessage(tabControl, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const uint32_t style = static_cast<uint32_t>(GetWindowLongPtr(tabControl, GWL_STYLE));
    const bool bottom = (style & TCS_BOTTOM) != 0, vertical = (style & TCS_VERTICAL) != 0;
    // With the control at (10, 10), 400 x 300 in size, and items 60 x 20 on top, the area starts
    // at (14, 36) and measures 388 x 264. A 200 x 100 page then moves by 94 and 82 to (108, 118).
    int x = topLeft.x + 4, y = topLeft.y + 6, width = size.x - 12, height = size.y - 12;
    if (!vertical)
    {
        height = size.y + (item.top - item.bottom) - 16;
        if (!bottom)
            y = topLeft.y + (item.bottom - item.top) + 6;
    }
    else
    {
        width = size.x + (item.left - item.right) - 12;
        if (!bottom)
            x = topLeft.x + (item.right - item.left) + 4;
    }
    // Only a smaller page is shifted; for a larger one the negative difference would push it over
    // the tabs or past the edge.
    if (pageWidth < width)
        x += (width - pageWidth) / 2;
    if (pageHeight < height)
        y += (height - pageHeight) / 2;
    return POINT{x, y};
}

void TabPagesInit(TabPages& pages, HWND tabControl, const char* const* titles, const char* const* templates,
                  int initialIndex, TabPageProcedure procedure)
{
    SetWindowLongPtr(tabControl, GWLP_USERDATA, reinterpret_cast<intptr_t>(&pages));
    // Set before any page is created, because creation already sends messages through
    // RoutePageMessage.
    g_CurrentTabPages = &pages;
    pages.tabControl = tabControl;
    pages.titles = titles;
    pages.templates = templates;
    pages.procedure = procedure;
    pages.pageCount = 0;
    while (templates != nullptr && templates[pages.pageCount] != nullptr)
        ++pages.pageCount;
    // A slot stays null when its template fails, which keeps page indices equal to tab indices.
    pages.pages.assign(size_t(pages.pageCount), nullptr);
    pages.currentIndex = -1;
    pages.currentPage = nullptr;

    // Pages are painted by their dialog here, so there is no themed page background to enable.
    const HWND owner = GetParent(tabControl);
    for (int i = 0; i < pages.pageCount; ++i)
    {
        TCITEM item;
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.text = titles != nullptr ? titles[i] : "";
        item.image = -1;
        // The item goes in before its page is placed, since PlaceTabPage measures the first item's
        // rectangle.
        SendMessage(tabControl, TCM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        HWND page = CreateDialogParam(templates[i], owner, RoutePageMessage, 0);
        pages.pages[size_t(i)] = page;
        RECT client{};
        if (page == nullptr || !GetClientRect(page, client))
            continue;
        const POINT at = PlaceTabPage(tabControl, client.right, client.bottom);
        SetWindowPos(page, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // An initial index past the pages would show no page and leave the tabs unselected.
    const int initial = initialIndex >= 0 && initialIndex < pages.pageCount ? initialIndex : 0;
    if (pages.pageCount == 0)
        return;
    // Selecting a tab by message sends no TCN_SELCHANGE, so the page has to be shown explicitly.
    SendMessage(tabControl, TCM_SETCURSEL, WPARAM(initial), 0);
    ShowPage(pages, initial);
}

int TabPagesOnNotify(const NMHDR* notification)
{
    if (notification == nullptr)
        return 0;
    auto* pages = reinterpret_cast<TabPages*>(GetWindowLongPtr(notification->hwndFrom, GWLP_USERDATA));
    if (pages == nullptr)
        return 0;
    // Done before the code is checked, so other notifications from this control make its pages
    // current too.
    g_CurrentTabPages = pages;
    if (notification->code != TCN_SELCHANGE)
        return 0;
    ShowPage(*pages, static_cast<int>(SendMessage(pages->tabControl, TCM_GETCURSEL, 0, 0)));
    return 1;
}

HWND TabPagesGetItem(const TabPages& pages, int index, int controlId)
{
    const HWND page = TabPagesGetPage(pages, index);
    return page != nullptr ? GetDlgItem(page, controlId) : nullptr;
}

HWND TabPagesGetPage(const TabPages& pages, int index)
{
    return index >= 0 && index < static_cast<int>(pages.pages.size()) ? pages.pages[size_t(index)] : nullptr;
}

void TabPagesDestroy(TabPages& pages)
{
    // The global pointer is still set here, so messages sent during destruction can still reach
    // the page procedure.
    for (HWND page : pages.pages)
        if (page != nullptr)
            DestroyWindow(page);
    pages.pages.clear();
    pages.pageCount = 0;
    pages.currentIndex = -1;
    pages.currentPage = nullptr;
    // The tab control may already be gone. If it lives on, clearing its user data makes later
    // notifications answer 0 instead of reaching this object.
    if (IsWindow(pages.tabControl))
        SetWindowLongPtr(pages.tabControl, GWLP_USERDATA, 0);
    if (g_CurrentTabPages == &pages)
        g_CurrentTabPages = nullptr;
}

TabPages* GetCurrentTabPages() { return g_CurrentTabPages; }
