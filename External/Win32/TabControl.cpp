/*
 * Keeps the items, selection and item size of tab control windows in one table keyed by handle,
 * and serves them through a window procedure. A left-button press goes to Click, which takes the
 * table's lock only to find the item and then talks to the parent, and back to the control, by
 * messages. The lock is not recursive, so it has to be free whenever a message is sent from here.
 * A control's entry appears with the first message that needs it and goes with WM_DESTROY.
 */
#include "External/Win32/TabControl.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct TabItem
{
    std::string text;
    int image = -1;
};

struct TabControlState
{
    std::vector<TabItem> items;
    // -1 only while there are no items: TCM_INSERTITEM selects the first one and no message
    // removes any, so from then on this stays a valid index.
    int selected = -1;
    int itemWidth = 96, itemHeight = 20;
};

struct TabControlTable
{
    std::mutex lock;
    std::map<HWND, TabControlState> controls;
};

TabControlTable& Controls()
{
    static TabControlTable* table = new TabControlTable; // never destroyed, as the window table
    return *table;
}

// The item's rectangle in the control's client coordinates (see TabControl.h for the rules).
RECT ItemRect(HWND control, const TabControlState& state, int index)
{
    RECT client{};
    GetClientRect(control, client);
    const uint32_t style = static_cast<uint32_t>(GetWindowLongPtr(control, GWL_STYLE));
    const bool bottom = (style & TCS_BOTTOM) != 0, vertical = (style & TCS_VERTICAL) != 0;
    // With the first size, 96 x 20, item 2 starts at 2 + 2 * 96 = 194: {194, 2, 290, 22} along the
    // top, {2, 194, 22, 290} down the left side.
    const int along = 2 + index * state.itemWidth;
    if (!vertical)
    {
        const int top = bottom ? client.bottom - 2 - state.itemHeight : 2;
        return RECT{along, top, along + state.itemWidth, top + state.itemHeight};
    }
    const int left = bottom ? client.right - 2 - state.itemHeight : 2;
    return RECT{left, along, left + state.itemHeight, along + state.itemWidth};
}

LRESULT Notify(HWND control, UINT code)
{
    // The header may live on the stack because SendMessage returns only after the parent's
    // procedure has. With no parent, or one owned by another thread, the answer is 0, which Click
    // takes as consent.
    NMHDR header{control, static_cast<uintptr_t>(GetWindowLongPtr(control, GWLP_ID)), code};
    return SendMessage(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A click on an unselected item: the parent may refuse, else the item is selected and the
// parent told.
void Click(HWND control, int x, int y)
{
    int hit = -1;
    {
        TabControlTable& table = Controls();
        std::lock_guard<std::mutex> guard(table.lock);
        const TabControlState& state = table.controls[control];
        for (int i = 0; i < static_cast<int>(state.items.size()) && hit < 0; ++i)
        {
            const RECT r = ItemRect(control, state, i);
            // Right and bottom edges are outside, so neighbours never both match: at 96 wide, x =
            // 98 belongs to item 1, not item 0.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                hit = i;
        }
        if (hit < 0 || hit == state.selected)
            return;
    }
    // The lock is free again here, since the parent may answer by sending TCM_ messages to this
    // same control, whose procedure takes it.
    if (Notify(control, TCN_SELCHANGING) != 0)
        return;
    SendMessage(control, TCM_SETCURSEL, static_cast<WPARAM>(hit), 0);
    Notify(control, TCN_SELCHANGE);
}

LRESULT TabControlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
    {
        // The 16-bit halves are signed: 0xFFFF means -1, a point just left of or above the
        // control, and not 65535.
        Click(control, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    }
    TabControlTable& table = Controls();
    std::unique_lock<std::mutex> guard(table.lock);
    TabControlState& state = table.controls[control];
    const int count = static_cast<int>(state.items.size());
    switch (message)
    {
        case TCM_GETITEMCOUNT: return count;
        case TCM_INSERTITEM:
        {
            const auto* item = reinterpret_cast<const TCITEM*>(lParam);
            if (item == nullptr)
                return -1;
            const int index = static_cast<int>(std::min<WPARAM>(wParam, static_cast<WPARAM>(count)));
            TabItem added;
            if ((item->mask & TCIF_TEXT) != 0 && item->text != nullptr)
                added.text = item->text;
            if ((item->mask & TCIF_IMAGE) != 0)
                added.image = item->image;
            state.items.insert(state.items.begin() + index, added);
            // The first item becomes the selected one; a later one before it moves it along.
            if (state.selected < 0)
                state.selected = 0;
            else if (index <= state.selected)
                ++state.selected;
            return index;
        }
        case TCM_GETITEMRECT:
        {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect == nullptr || wParam >= static_cast<WPARAM>(count))
                return 0;
            *rect = ItemRect(control, state, static_cast<int>(wParam));
            return 1;
        }
        case TCM_GETCURSEL: return state.selected;
        case TCM_SETCURSEL:
        {
            if (wParam >= static_cast<WPARAM>(count))
                return -1;
            const int previous = state.selected;
            state.selected = static_cast<int>(wParam);
            return previous;
        }
        case TCM_SETITEMSIZE:
        {
            const LRESULT previous =
                MAKELPARAM(static_cast<uint16_t>(state.itemWidth), static_cast<uint16_t>(state.itemHeight));
            state.itemWidth = std::max<int>(LOWORD(lParam), 1);
            state.itemHeight = std::max<int>(HIWORD(lParam), 1);
            return previous;
        }
        case WM_DESTROY: table.controls.erase(control); return 0;
        default: break;
    }
    // DefWindowProc answers WM_CLOSE with DestroyWindow, which sends WM_DESTROY back into this
    // procedure; with the lock still held that would deadlock.
    guard.unlock();
    return DefWindowProc(control, message, wParam, lParam);
}
} // namespace

bool InitTabControlClass()
{
    WNDCLASS windowClass;
    windowClass.procedure = TabControlProcedure;
    windowClass.className = WC_TABCONTROL;
    // Registered on the first call only; later calls answer that first result, even a failure.
    static const bool registered = RegisterClass(windowClass) != 0;
    return registered;
}
