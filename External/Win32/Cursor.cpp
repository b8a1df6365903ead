/*
 * Keeps the process's cursor and mouse capture state in one record behind a mutex. Setters such as
 * SetCursor and ClipCursor store the new value first and then, with the lock released, pass it to
 * the window system back-end if it offers the call. Without those calls the record is all there
 * is. Capture is not passed to the back-end; the window that loses it is sent a message instead.
 */
#include "External/Win32/Cursor.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
struct CursorRecord
{
    uintptr_t backendCursor; // the back-end's cursor; 0 on the headless back-end
    int hotspotX, hotspotY;
};

struct CursorState
{
    std::mutex lock;
    std::map<uintptr_t, CursorRecord> cursors;
    // Counts up and is not reset, so the handle of a destroyed cursor is not given to a later one.
    uintptr_t nextHandle = 2; // 1 is the system arrow
    HCURSOR current = nullptr;
    // The pointer is shown while this is 0 or more. Two hides bring it to -2, and two shows are
    // needed before it is visible again.
    int showCounter = 0;
    bool clipped = false;
    RECT clip{};
    int x = 0, y = 0;
    HWND capture = nullptr;
};

// Never deleted, so calls made while static objects are destroyed at exit still find it.
CursorState& State()
{
    static CursorState* state = new CursorState;
    return *state;
}

// Has no entry in cursors, so DestroyCursor and GetCursorHotspot return false for it, and
// SetCursor passes 0 to the back-end.
HCURSOR const kArrow = reinterpret_cast<HCURSOR>(uintptr_t(1));
}

HCURSOR LoadArrowCursor() { return kArrow; }

// The hotspot is clamped into the image: for a width of 32, x = 40 becomes 31 and x = -1 becomes
// 0. A null or empty image gives null.
HCURSOR CreateCursorFromRGBA(const uint8_t* rgba, int width, int height, int hotspotX, int hotspotY)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return nullptr;
    hotspotX = std::clamp(hotspotX, 0, width - 1);
    hotspotY = std::clamp(hotspotY, 0, height - 1);
    uintptr_t backendCursor = 0;
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    if (backend.createCursor != nullptr)
    {
        // 0 from a back-end means failure, so no handle is made. Without a createCursor call, 0 is
        // the normal value and the cursor is still recorded.
        backendCursor = backend.createCursor(rgba, width, height, hotspotX, hotspotY);
        if (backendCursor == 0)
            return nullptr;
    }
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const uintptr_t handle = state.nextHandle++;
    state.cursors.emplace(handle, CursorRecord{backendCursor, hotspotX, hotspotY});
    return reinterpret_cast<HCURSOR>(handle);
}

// Takes the record out under the lock and frees the back-end's cursor afterwards. If two threads
// destroy the same handle, only one finds it, so it is freed once.
bool DestroyCursor(HCURSOR cursor)
{
    CursorRecord record;
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto found = state.cursors.find(reinterpret_cast<uintptr_t>(cursor));
        if (found == state.cursors.end())
            return false;
        record = found->second;
        state.cursors.erase(found);
        if (state.current == cursor)
            state.current = nullptr;
    }
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    if (record.backendCursor != 0 && backend.destroyCursor != nullptr)
        backend.destroyCursor(record.backendCursor);
    return true;
}

// Null, the arrow and unknown handles all reach the back-end as 0, but the handle itself is
// recorded and GetCursor returns it.
HCURSOR SetCursor(HCURSOR cursor)
{
    uintptr_t backendCursor = 0;
    HCURSOR previous;
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        previous = state.current;
        state.current = cursor;
        auto found = state.cursors.find(reinterpret_cast<uintptr_t>(cursor));
        if (found != state.cursors.end())
            backendCursor = found->second.backendCursor;
    }
    if (GetWindowSystemBackend().setCursor != nullptr)
        GetWindowSystemBackend().setCursor(backendCursor);
    return previous;
}

HCURSOR GetCursor()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.current;
}

int ShowCursor(bool show)
{
    int counter;
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        counter = state.showCounter += show ? 1 : -1;
    }
    if (GetWindowSystemBackend().showCursor != nullptr)
        GetWindowSystemBackend().showCursor(counter >= 0);
    return counter;
}

// A null rectangle ends the clipping. The window goes only to the back-end and is not recorded.
bool ClipCursor(HWND window, const RECT* rect)
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.clipped = rect != nullptr;
        state.clip = rect != nullptr ? *rect : RECT{};
    }
    if (GetWindowSystemBackend().clipCursor != nullptr)
        GetWindowSystemBackend().clipCursor(window, rect);
    return true;
}

// The result tells whether clipping is on; when it is off, rect is set to zeros.
bool GetClipCursor(RECT& rect)
{
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    rect = state.clip;
    return state.clipped;
}

// The position is recorded even when a back-end moves the pointer, but GetCursorPos reads it only
// if there is no getCursorPos call.
bool SetCursorPos(int x, int y)
{
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.x = x;
        state.y = y;
    }
    if (GetWindowSystemBackend().setCursorPos != nullptr)
        GetWindowSystemBackend().setCursorPos(x, y);
    return true;
}

bool GetCursorPos(int& x, int& y)
{
    // A window system knows where the user moved the pointer; the headless records only know
    // where the program put it.
    if (auto getCursorPos = GetWindowSystemBackend().getCursorPos)
        return getCursorPos(x, y);
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    x = state.x;
    y = state.y;
    return true;
}

// Counts created cursors not yet destroyed; the system arrow is not among them.
int GetLiveCursorCount()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return static_cast<int>(state.cursors.size());
}

// Gives the hotspot after clamping. For an unknown handle x and y are left unchanged.
bool GetCursorHotspot(HCURSOR cursor, int& x, int& y)
{
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (found == state.cursors.end())
        return false;
    x = found->second.hotspotX;
    y = found->second.hotspotY;
    return true;
}

namespace
{
// Records the new capturing window and tells the one that lost it (outside the lock: its
// procedure may ask again).
HWND ChangeCapture(HWND window)
{
    HWND previous;
    {
        CursorState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        previous = state.capture;
        state.capture = window;
    }
    // A window that captures again while it holds the capture gets no message. The message carries
    // the new window, or null when ReleaseCapture caused it.
    if (previous != nullptr && previous != window)
        SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}
} // namespace

HWND SetCapture(HWND window) { return ChangeCapture(window); }

// Succeeds even when no window held the capture; then no message is sent.
bool ReleaseCapture()
{
    ChangeCapture(nullptr);
    return true;
}

HWND GetCapture()
{
    CursorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.capture;
}
