/*
 * Holds the windows and window classes of the process in one table behind one lock, and carries
 * out creation, destruction, placement, visibility and message delivery on it. The usual path of a
 * change is to update the record under the lock, let the lock go, tell the window system's
 * back-end if the window is top-level, and then call the window's procedure on its owning thread.
 * A back-end function may be null, and that step is then skipped. Message delivery finds the
 * procedure through a per-thread cache that stays good until some window is forgotten.
 */
#include "External/Win32/Window.h"
#include <pthread.h>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/WindowInternal.h"
#include "External/Win32/WindowSystem.h"
#include "External/Win32/Imm.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace
{
struct WindowClassRecord
{
    // Its className is null once stored; classes are looked up by the name below.
    WNDCLASS windowClass;
    std::string name;
    uint16_t atom;
};

struct WindowRecord
{
    // Copied from the class at creation, so sending a message needs no class lookup.
    WNDPROC procedure;
    std::string className;
    std::string title;
    uint64_t ownerThread;
    intptr_t style;
    intptr_t exStyle;
    intptr_t userData;
    intptr_t id;             // a child's control id (GWLP_ID)
    uintptr_t parent;        // a child's parent window; 0 for a top-level window
    int x, y, width, height; // a child's place is in its parent's client coordinates
    // Kept apart from the WS_VISIBLE bit in style: after creation only ShowWindow changes it.
    bool visible;
    bool minimized;
};

// Handles count up from 1 and are never reused within a process.
struct WindowTable
{
    // Recursive, so a back-end called under it from SetWindowText or SetWindowLongPtr can call
    // these functions again on the same thread. It is let go before a window procedure or an
    // EnumWindows callback runs.
    std::recursive_mutex lock;
    std::map<uintptr_t, WindowRecord> windows; // ordered by handle, so by age
    std::vector<WindowClassRecord> classes;
    uintptr_t nextHandle = 1;
    uint16_t nextAtom = 0xC000;
    std::map<std::string, UINT> registeredMessages;
    HWND foreground = nullptr;
    // Counts the windows forgotten: a thread's cached lookup (GetWindowOwnerAndProcedure) holds
    // while the count it saw stands. Handles are never reused, and a window's owner and procedure
    // never change, so only a forgotten window can make a cached answer wrong.
    std::atomic<uint64_t> forgottenCount{0};
};

// Never destroyed: windows may be touched from exit handlers and other threads' clean-ups.
WindowTable& Table()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

uintptr_t KeyOf(HWND window) { return reinterpret_cast<uintptr_t>(window); }

HWND HandleOf(uintptr_t key) { return reinterpret_cast<HWND>(key); }

WindowRecord* Find(WindowTable& table, HWND window)
{
    // The pointer holds only while the caller keeps the lock, since another thread may erase the
    // window once it is free.
    auto found = table.windows.find(KeyOf(window));
    return found != table.windows.end() ? &found->second : nullptr;
}

const WindowClassRecord* FindClass(WindowTable& table, const char* name)
{
    for (const WindowClassRecord& record : table.classes)
    {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

bool ForgetWindow(HWND window);

// Only top-level windows exist on the window system's side; children are drawn by their parent.
bool IsTopLevel(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // An unknown handle answers false too, so callers need no separate check before they turn to
    // the back-end.
    const WindowRecord* record = Find(table, window);
    return record != nullptr && record->parent == 0;
}

// The screen position of a window's client origin: a child's place plus its parents' origins.
bool ClientOrigin(WindowTable& table, HWND window, int& x, int& y)
{
    x = y = 0;
    for (const WindowRecord* record = Find(table, window); record != nullptr;
         record = record->parent != 0 ? Find(table, HandleOf(record->parent)) : nullptr)
    {
        // With a top-level window at (100, 50), its child at (10, 20) and a grandchild at (5, 5),
        // the grandchild's origin is (115, 75). Only a chain that reaches a top-level window
        // answers true.
        x += record->x;
        y += record->y;
        if (record->parent == 0)
            return true;
    }
    return false;
}

void SendActivation(HWND window, UINT state)
{
    uint64_t owner = 0;
    WNDPROC procedure = nullptr;
    // The same owner rule as in SendMessage. A null window is accepted, as there may have been no
    // foreground window before.
    if (window != nullptr && GetWindowOwnerAndProcedure(window, owner, procedure) && owner == CurrentThreadId())
        procedure(window, WM_ACTIVATE, state, 0);
}
}

namespace
{
// The kernel's thread ID, asked once per thread (every post and peek needs it); a forked child's
// thread asks again.
thread_local uint64_t t_ThreadId = 0;

void ForgetThreadIdInChild() { t_ThreadId = 0; }
} // namespace

uint64_t CurrentThreadId()
{
    // 0 stands for not asked yet. After a fork the child has a copy of the calling thread's
    // variables, so without the handler it would go on using the parent's ID.
    if (t_ThreadId == 0)
    {
        static const int s_ForkHandler = pthread_atfork(nullptr, nullptr, &ForgetThreadIdInChild);
        (void)s_ForkHandler;
        t_ThreadId = static_cast<uint64_t>(gettid());
    }
    return t_ThreadId;
}

namespace
{
// The last window a thread looked up, with the table's forgotten count at the time: every post
// and dispatch asks, mostly for the same window, and the answer holds until a window goes.
struct WindowLookup
{
    HWND window = nullptr;
    uint64_t forgottenCount = 0;
    uint64_t ownerThread = 0;
    WNDPROC procedure = nullptr;
};
thread_local WindowLookup t_LastLookup;
} // namespace

bool GetWindowOwnerAndProcedure(HWND window, uint64_t& ownerThread, WNDPROC& procedure)
{
    WindowTable& table = Table();
    WindowLookup& last = t_LastLookup;
    // This fast path takes no lock. The null test matters: a thread's empty cache holds a null
    // window and count 0, which would match a null handle as long as no window has been forgotten.
    if (window != nullptr && window == last.window &&
        table.forgottenCount.load(std::memory_order_acquire) == last.forgottenCount)
    {
        ownerThread = last.ownerThread;
        procedure = last.procedure;
        return true;
    }
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    if (record == nullptr)
        return false;
    ownerThread = record->ownerThread;
    procedure = record->procedure;
    // The count changes only under the lock, which is held here, so a relaxed load is enough and
    // window and count belong together. Failed lookups are not cached.
    last = WindowLookup{window, table.forgottenCount.load(std::memory_order_relaxed), ownerThread, procedure};
    return true;
}

uint16_t RegisterClass(const WNDCLASS& windowClass)
{
    if (windowClass.procedure == nullptr || windowClass.className == nullptr || windowClass.className[0] == '\0')
        return 0;
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Atoms run from 0xC000 to 0xFFFE and are not given out again after UnregisterClass. Stopping
    // at 0xFFFF keeps the counter from wrapping to 0, the failure answer.
    if (FindClass(table, windowClass.className) != nullptr || table.nextAtom == 0xFFFF)
        return 0;
    WindowClassRecord record{windowClass, windowClass.className, table.nextAtom++};
    record.windowClass.className = nullptr; // the record's own copy of the name is used
    table.classes.push_back(record);
    return record.atom;
}

bool UnregisterClass(const char* className)
{
    if (className == nullptr)
        return false;
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto found = std::find_if(table.classes.begin(), table.classes.end(),
                              [className](const WindowClassRecord& record) { return record.name == className; });
    if (found == table.classes.end())
        return false;
    // Windows carry the class's name and not a pointer to its record, so live ones are found by
    // comparing names.
    for (const auto& [key, window] : table.windows)
    {
        if (window.className == className)
            return false;
    }
    table.classes.erase(found);
    return true;
}

HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height, HWND parent, void* createParams)
{
    if (className == nullptr)
        return nullptr;
    WindowTable& table = Table();
    HWND window;
    const bool child = (style & WS_CHILD) != 0;
    {
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        const WindowClassRecord* windowClass = FindClass(table, className);
        // The parent counts only with WS_CHILD: without it the argument is ignored and the window
        // is recorded as top-level.
        if (windowClass == nullptr || (child && Find(table, parent) == nullptr))
            return nullptr;
        WindowRecord record{};
        record.procedure = windowClass->windowClass.procedure;
        record.className = className;
        record.title = title != nullptr ? title : "";
        record.ownerThread = CurrentThreadId();
        record.style = style;
        record.exStyle = exStyle;
        record.parent = child ? KeyOf(parent) : 0;
        record.visible = child && (style & WS_VISIBLE) != 0; // a top-level window starts hidden
        record.x = x == CW_USEDEFAULT ? 0 : x;
        record.y = y == CW_USEDEFAULT ? 0 : y;
        record.width = width == CW_USEDEFAULT ? 640 : std::max(width, 0);
        record.height = height == CW_USEDEFAULT ? 480 : std::max(height, 0);
        // The creating thread owns the window, and its queue receives what is posted to it.
        GetCurrentThreadQueueId();
        window = HandleOf(table.nextHandle++);
        // The record is in the table before the back-end and WM_CREATE come in, so both can
        // already use the handle.
        table.windows.emplace(KeyOf(window), record);
    }
    {
        const WindowSystemBackend& backend = GetWindowSystemBackend();
        // Read back from the record, so the back-end gets real numbers where the caller passed
        // CW_USEDEFAULT, and 0 for a negative size.
        RECT rect{};
        GetWindowRect(window, rect);
        if (!child && backend.createWindow != nullptr &&
            !backend.createWindow(window, title != nullptr ? title : "", rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, style))
        {
            // No WM_CREATE has gone out yet, so the window goes without a WM_DESTROY.
            ForgetWindow(window);
            return nullptr;
        }
    }
    // The procedure sees the caller's own values here, CW_USEDEFAULT included; GetWindowRect gives
    // the resolved ones.
    CREATESTRUCT create{createParams, className, title, style, exStyle, x, y, width, height};
    if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)
    {
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

bool DestroyWindow(HWND window)
{
    if (!IsWindow(window))
        return false;
    // The children are collected first because destroying them erases from the map being walked
    // and runs their procedures, which must not happen under the lock.
    std::vector<HWND> children;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        for (const auto& [key, record] : table.windows)
            if (record.parent == KeyOf(window))
                children.push_back(HandleOf(key));
    }
    // Depth first: each child takes its own children along, so the collected ones are gone before
    // this window gets its WM_DESTROY.
    for (HWND child : children)
        DestroyWindow(child);
    SendMessage(window, WM_DESTROY, 0, 0);
    // Has to come before ForgetWindow, after which the handle is unknown and no longer counts as
    // top-level.
    if (IsTopLevel(window) && GetWindowSystemBackend().destroyWindow != nullptr)
        GetWindowSystemBackend().destroyWindow(window);
    return ForgetWindow(window);
}

namespace
{
bool ForgetWindow(HWND window)
{
    ImmSystemForgetWindow(window);
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Otherwise GetForegroundWindow would go on naming a window that no longer exists.
    if (table.foreground == window)
        table.foreground = nullptr;
    const bool forgotten = table.windows.erase(KeyOf(window)) == 1;
    // Makes the cached lookups of all threads miss; the release pairs with the acquire load in
    // GetWindowOwnerAndProcedure.
    if (forgotten)
        table.forgottenCount.fetch_add(1, std::memory_order_release);
    return forgotten;
}
}

bool IsWindow(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    return Find(table, window) != nullptr;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    uint64_t owner = 0;
    WNDPROC procedure = nullptr;
    if (!GetWindowOwnerAndProcedure(window, owner, procedure) || owner != CurrentThreadId())
        return 0;
    // The lookup has let go of the table's lock by now, so the procedure may call the functions
    // here, even to destroy its own window.
    return procedure(window, message, wParam, lParam);
}

intptr_t GetWindowLongPtr(HWND window, int index)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    if (record == nullptr)
        return 0;
    switch (index)
    {
        case GWL_STYLE: return record->style;
        case GWL_EXSTYLE: return record->exStyle;
        case GWLP_USERDATA: return record->userData;
        case GWLP_ID: return record->id;
        default: return 0;
    }
}

intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    WindowRecord* record = Find(table, window);
    if (record == nullptr)
        return 0;
    // An unknown index ends as null and changes nothing. A new style does not alter visible or
    // parent, which CreateWindowEx took from the style it was given.
    intptr_t* field = index == GWL_STYLE       ? &record->style
                      : index == GWL_EXSTYLE   ? &record->exStyle
                      : index == GWLP_USERDATA ? &record->userData
                      : index == GWLP_ID       ? &record->id
                                               : nullptr;
    if (field == nullptr)
        return 0;
    const intptr_t previous = *field;
    *field = value;
    if (index == GWL_STYLE && record->parent == 0 && GetWindowSystemBackend().setWindowStyle != nullptr)
        GetWindowSystemBackend().setWindowStyle(window, static_cast<uint32_t>(value));
    return previous;
}

bool SetWindowText(HWND window, const char* utf8Text)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    WindowRecord* record = Find(table, window);
    if (record == nullptr)
        return false;
    record->title = utf8Text != nullptr ? utf8Text : "";
    // Called under the lock, so the text pointer stays good for the length of the call.
    if (record->parent == 0 && GetWindowSystemBackend().setWindowTitle != nullptr)
        GetWindowSystemBackend().setWindowTitle(window, record->title.c_str());
    return true;
}

std::string GetWindowText(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    return record != nullptr ? record->title : std::string();
}

bool GetClientRect(HWND window, RECT& rect)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    if (record == nullptr)
        return false;
    rect = RECT{0, 0, record->width, record->height};
    return true;
}

bool SetWindowSize(HWND window, int width, int height)
{
    int x = 0, y = 0;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        WindowRecord* record = Find(table, window);
        // WM_SIZE packs each side into 16 bits, where 65536 would arrive as 0, so larger sizes are
        // refused; 0 itself is allowed.
        if (record == nullptr || width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF)
            return false;
        record->width = width;
        record->height = height;
        x = record->x;
        y = record->y;
    }
    if (IsTopLevel(window) && GetWindowSystemBackend().placeWindow != nullptr)
        GetWindowSystemBackend().placeWindow(window, x, y, width, height);
    // Sent even when the size is unchanged, unlike in SetWindowPos.
    SendMessage(window, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    return true;
}

void NoteWindowResizedBySystem(HWND window, int width, int height)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Sizes are clamped here and not refused, as the window system has already made the change. No
    // WM_SIZE is sent from here.
    if (WindowRecord* record = Find(table, window))
    {
        record->width = std::clamp(width, 0, 0xFFFF);
        record->height = std::clamp(height, 0, 0xFFFF);
    }
}

bool GetWindowRect(HWND window, RECT& rect)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    int x = 0, y = 0;
    if (record == nullptr || !ClientOrigin(table, window, x, y))
        return false;
    rect = RECT{x, y, x + record->width, y + record->height};
    return true;
}

HWND GetParent(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    // A top-level window has parent 0, which becomes the null handle.
    return record != nullptr ? HandleOf(record->parent) : nullptr;
}

bool ClientToScreen(HWND window, POINT& point)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    int x = 0, y = 0;
    if (!ClientOrigin(table, window, x, y))
        return false;
    point.x += x;
    point.y += y;
    return true;
}

bool ScreenToClient(HWND window, POINT& point)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    int x = 0, y = 0;
    if (!ClientOrigin(table, window, x, y))
        return false;
    point.x -= x;
    point.y -= y;
    return true;
}

HWND GetDlgItem(HWND parent, int id)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    // Direct children only, oldest first, so the oldest wins if two share an id. Top-level windows
    // have parent 0, the same key as a null handle; the null test keeps them from matching.
    for (const auto& [key, child] : table.windows)
        if (child.parent == KeyOf(parent) && parent != nullptr && child.id == id)
            return HandleOf(key);
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, parent);
    // The point and the children's places are both in the parent's client coordinates, so nothing
    // is converted. A part of a child that sticks out of the parent is never hit.
    if (record == nullptr || point.x < 0 || point.y < 0 || point.x >= record->width || point.y >= record->height)
        return nullptr;
    // Grandchildren are not looked at; to reach one, ask again with the child as parent and its x
    // and y taken off the point.
    HWND found = parent;
    for (const auto& [key, child] : table.windows) // by age: the youngest child wins
        if (child.parent == KeyOf(parent) && child.visible && point.x >= child.x && point.y >= child.y &&
            point.x < child.x + child.width && point.y < child.y + child.height)
            found = HandleOf(key);
    return found;
}

bool AdjustWindowRectEx(RECT&, uint32_t, bool, uint32_t) { return true; }

bool SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    bool resized = false;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        WindowRecord* record = Find(table, window);
        if (record == nullptr)
            return false;
        if ((flags & SWP_NOMOVE) == 0)
        {
            record->x = x;
            record->y = y;
        }
        if ((flags & SWP_NOSIZE) == 0)
        {
            // Unlike in SetWindowSize, sizes out of range are pulled into 1..65535: a width of 0
            // becomes 1 and one of 70000 becomes 65535.
            width = std::clamp(width, 1, 0xFFFF);
            height = std::clamp(height, 1, 0xFFFF);
            resized = width != record->width || height != record->height;
            record->width = width;
            record->height = height;
        }
        // Read back from the record, so with SWP_NOMOVE or SWP_NOSIZE the back-end gets the stored
        // values and not the ignored arguments.
        x = record->x;
        y = record->y;
        width = record->width;
        height = record->height;
    }
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    if (IsTopLevel(window) && backend.placeWindow != nullptr)
        backend.placeWindow(window, x, y, width, height);
    // If both flags are set, showing wins.
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowWindow(window, SW_SHOW);
    else if ((flags & SWP_HIDEWINDOW) != 0)
        ShowWindow(window, SW_HIDE);
    // Comes last, so the procedure finds the window already placed and shown or hidden; a plain
    // move sends nothing.
    if (resized)
        SendMessage(window, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    return true;
}

bool ShowWindow(HWND window, int command)
{
    bool wasVisible, visible;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        WindowRecord* record = Find(table, window);
        if (record == nullptr)
            return false;
        wasVisible = record->visible;
        switch (command)
        {
            // Hiding leaves minimized as it was, and so does SW_SHOW, which takes the default
            // branch.
            case SW_HIDE: record->visible = false; break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                record->visible = true;
                record->minimized = true;
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                record->visible = true;
                record->minimized = false;
                break;
            default: record->visible = true; break;
        }
        visible = record->visible;
    }
    // The back-end hears of changes in visibility only; a repeated show or hide stays within the
    // record.
    if (visible != wasVisible && IsTopLevel(window) && GetWindowSystemBackend().showWindow != nullptr)
        GetWindowSystemBackend().showWindow(window, visible);
    return wasVisible;
}

bool IsWindowVisible(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    return record != nullptr && record->visible;
}

bool IsIconic(HWND window)
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    const WindowRecord* record = Find(table, window);
    return record != nullptr && record->minimized;
}

bool SetForegroundWindow(HWND window)
{
    HWND previous;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        if (Find(table, window) == nullptr)
            return false;
        previous = table.foreground;
        // Set before the messages go out, so a procedure that asks GetForegroundWindow during
        // WM_ACTIVATE gets the new window.
        table.foreground = window;
    }
    // The old window hears first. Naming the window that is already in front sends nothing.
    if (previous != window)
    {
        SendActivation(previous, WA_INACTIVE);
        SendActivation(window, WA_ACTIVE);
    }
    return true;
}

HWND GetForegroundWindow()
{
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    return table.foreground;
}

void EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    // A copy of the handles, so the callback runs without the lock and may create or destroy
    // windows. New ones are not visited.
    std::vector<HWND> windows;
    {
        WindowTable& table = Table();
        std::lock_guard<std::recursive_mutex> guard(table.lock);
        for (const auto& [key, record] : table.windows)
            if (record.parent == 0)
                windows.push_back(HandleOf(key));
    }
    for (HWND window : windows)
    {
        // A window destroyed since the copy was made, perhaps by an earlier callback, is skipped.
        if (IsWindow(window) && !callback(window, parameter))
            return;
    }
}

UINT RegisterWindowMessage(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    WindowTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    auto found = table.registeredMessages.find(name);
    if (found != table.registeredMessages.end())
        return found->second;
    // Names are never removed, so the map's size gives the next free number: the first name gets
    // 0xC000, the third 0xC002. After 16384 names new ones get 0, while known ones are still found
    // above.
    const UINT number = 0xC000 + static_cast<UINT>(table.registeredMessages.size());
    if (number > 0xFFFF)
        return 0;
    table.registeredMessages.emplace(name, number);
    return number;
}
