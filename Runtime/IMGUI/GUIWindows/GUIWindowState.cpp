/*
 * Runs the windows of the immediate-mode GUI around the main GUI code of an event. DoGUIWindow
 * records a window's rectangle, function and GUI state; BeginGUIWindows then routes an input event
 * to one window, and EndGUIWindows runs the windows for layout and repaint, leaving the repaint of
 * a modal window to RepaintModalGUIWindow. CallWindow leaves the window's colours and matrix set,
 * so the Begin and End steps restore them from a SavedWindowContext. A layout pass clears m_Used
 * at the start, declarations set it, and the end deletes windows still unmarked, so the two steps
 * must bracket the declarations.
 */
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"

#include <algorithm>
#include <cfloat>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"

namespace
{
// What a window pass changes on the GUI state and gives back afterwards.
struct SavedWindowContext
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    bool enabled;

    explicit SavedWindowContext(GUIState& state)
        : matrix(state.m_ClipState.GetMatrix()), color(state.m_OnGUIState.color),
          backgroundColor(state.m_OnGUIState.backgroundColor), contentColor(state.m_OnGUIState.contentColor),
          enabled(state.m_OnGUIState.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        // The event goes along because its mouse position is kept in the space of the current
        // matrix and has to change with it.
        state.m_ClipState.SetMatrix(state.GetEvent(), matrix);
        state.m_OnGUIState.color = color;
        state.m_OnGUIState.backgroundColor = backgroundColor;
        state.m_OnGUIState.contentColor = contentColor;
        state.m_OnGUIState.enabled = enabled;
    }
};

// The result depends on the matrix set at the time of the call: m_Rect is in the window's own GUI
// space, while the mouse position follows the clip state.
bool MouseInWindow(GUIState& state, const GUIWindow& window)
{
    const Vector2f& mouse = state.GetEvent().m_MousePosition;
    return window.m_Rect.Contains(mouse.x, mouse.y);
}

// These events go to the window under the mouse; the others that reach the default case of
// BeginGUIWindows follow the focus instead.
bool IsScrollLike(int type)
{
    return type == kScrollWheel || type == kGUIEventDragUpdated || type == kGUIEventDragPerform ||
           type == kGUIEventDragExited;
}
} // namespace

GUIWindowState::~GUIWindowState()
{
    // The list owns its windows through raw pointers. The modal window lives outside it and is
    // freed by its unique_ptr.
    for (GUIWindow* window : m_Windows)
        delete window;
}

GUIWindow* GUIWindowState::FindWindow(int id) const
{
    for (GUIWindow* window : m_Windows)
        if (window->m_ID == id)
            return window;
    if (m_ModalWindow && m_ModalWindow->m_ID == id)
        return m_ModalWindow.get();
    return nullptr;
}

// Renumbers the depths to 0..n-1 after sorting, which leaves -1 free to mean "in front of all".
// Depths 0, 1, -1 put the third window first, and the three then become 0, 1, 2.
void GUIWindowState::SortWindows()
{
    std::sort(m_Windows.begin(), m_Windows.end(),
              [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Depth = int(i);
    m_NeedsSort = false;
}

// Only changes the depth and asks for a sort, so a loop that is walking m_Windows is not
// disturbed. With depths 0, 1, 2 the window gets -1; a second window raised before the sort gets
// -2 and ends up in front of it. Unknown IDs and the modal window are ignored.
void GUIWindowState::BringWindowToFront(int id)
{
    GUIWindow* window = FindWindow(id);
    if (window == nullptr || window == m_ModalWindow.get())
        return;
    int lowest = 0;
    for (const GUIWindow* other : m_Windows)
        lowest = std::min(lowest, other->m_Depth);
    window->m_Depth = lowest - 1;
    m_NeedsSort = true;
}

void GUIWindowState::BringWindowToBack(int id)
{
    GUIWindow* window = FindWindow(id);
    if (window == nullptr || window == m_ModalWindow.get())
        return;
    int highest = 0;
    for (const GUIWindow* other : m_Windows)
        highest = std::max(highest, other->m_Depth);
    // One past the highest depth: with 0, 1, 2 the window gets 3, and the next sort closes the
    // gap.
    window->m_Depth = highest + 1;
    m_NeedsSort = true;
}

void GUIWindowState::ReleaseFunctions()
{
    for (GUIWindow* window : m_Windows)
        window->ReleaseFunction();
    if (m_ModalWindow)
        m_ModalWindow->ReleaseFunction();
}

GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    InputEvent& event = state.GetEvent();
    if (m_ModalWindow && MouseInWindow(state, *m_ModalWindow))
        return m_ModalWindow.get();
    // The mouse in each window's own GUI matrix, on a copy of the event.
    const Matrix4x4f saved = state.m_ClipState.GetMatrix();
    // SetMatrix rewrites the live event, which MouseInWindow reads, so the whole event is kept
    // here and copied back after the search. The first hit is the front window only while
    // m_Windows is sorted.
    const InputEvent original = event;
    GUIWindow* found = nullptr;
    for (GUIWindow* window : m_Windows)
    {
        state.m_ClipState.SetMatrix(event, window->m_Matrix);
        if (MouseInWindow(state, *window))
        {
            found = window;
            break;
        }
    }
    state.m_ClipState.SetMatrix(event, saved);
    event = original;
    return found;
}

// Runs one window as a nested GUI pass: apply the state captured at its declaration, draw the
// frame on repaint, push a clip for its rectangle, then call its function with the window's own
// control IDs.
void GUIWindowState::CallWindow(GUIState& state, GUIWindow& window)
{
    InputEvent& event = state.GetEvent();
    state.m_OnGUIState.color = window.m_Color;
    state.m_OnGUIState.backgroundColor = window.m_BackgroundColor;
    state.m_OnGUIState.contentColor = window.m_ContentColor;
    state.m_OnGUIState.enabled = window.m_Enabled;
    state.m_ClipState.SetMatrix(event, window.m_Matrix);
    // Marks that a window function is running: DoGUIWindow refuses to declare windows while this
    // is set, and DragGUIWindow finds its window through it. It must be cleared again before
    // returning.
    m_CurrentWindow = &window;
    const bool mouseInWindow = MouseInWindow(state, window);
    if (event.m_Type == kRepaint && mouseInWindow)
        state.m_MouseUsed = true;
    const bool savedShowFocus = state.m_OnGUIState.showKeyboardFocus;
    const bool focused = m_FocusedWindowID == window.m_ID;
    // The frame shows keyboard focus only if the window is focused and the surrounding GUI showed
    // it. The value is set again after BeginOnGUI for the window's contents.
    state.m_OnGUIState.showKeyboardFocus = focused && savedShowFocus;
    const GUIStyle* style = window.m_Function ? window.m_Function->GetStyle() : nullptr;
    if (style != nullptr && event.m_Type == kRepaint)
    {
        GUIContent title{window.m_Title, window.m_Tooltip, window.m_Image};
        DrawGUIStyle(state, *style, window.m_Rect, title, mouseInWindow, false, focused, false);
    }
    state.m_ClipState.Push(event, window.m_Rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // BeginOnGUI switches to the window's own object state, so the outer one is remembered and put
    // back once the window has ended its pass.
    ObjectGUIState* savedObjectState = state.m_ObjectState;
    state.BeginOnGUI(window.m_ObjectState);
    state.m_OnGUIState.showKeyboardFocus = focused;
    if (window.m_Function)
        window.m_Function->Call(window);
    state.EndOnGUI();
    state.m_ObjectState = savedObjectState;
    // The window's function may have left clips pushed (an exception): drop back to the level
    // this call pushed, then pop that.
    while (state.m_ClipState.GetDepth() > 2)
        state.m_ClipState.Pop(event);
    // If the function left the depth at 4, the loop pops down to 2 and this pop leaves 1, the
    // level outside the window.
    if (state.m_ClipState.GetDepth() > 1)
        state.m_ClipState.Pop(event);
    m_CurrentWindow = nullptr;
    state.m_OnGUIState.showKeyboardFocus = savedShowFocus;
}

// Creates the window on its first declaration and refreshes it on later ones. Nothing is drawn or
// called here; the function is stored for the Begin and End steps. On both error returns the
// passed function is destroyed unused.
Rectf DoGUIWindow(GUIState& state, int id, const Rectf& clientRect, std::unique_ptr<GUIWindowFunction> function,
                  const GUIContent& title, bool forceRect, bool modal)
{
    if (state.m_WindowState == nullptr)
        state.m_WindowState = new GUIWindowState();
    GUIWindowState& windows = *state.m_WindowState;
    if (windows.m_CurrentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GUIWindow* window = windows.FindWindow(id);
    if (window == nullptr)
    {
        if (modal && windows.m_ModalWindow)
        {
            ErrorString("You cannot show two modal windows at once");
            return clientRect;
        }
        window = new GUIWindow();
        window->m_ID = id;
        // Depth -1 places a new window in front of those already numbered from 0 when the list is
        // next sorted.
        window->m_Depth = -1;
        window->m_Rect = clientRect;
        if (modal)
            windows.m_ModalWindow.reset(window);
        else
        {
            windows.m_Windows.push_back(window);
            windows.m_NeedsSort = true;
        }
    }
    else if (modal && window != windows.m_ModalWindow.get())
    {
        if (!windows.m_ModalWindow)
        {
            // Ownership moves from the list to the unique_ptr, so the pointer has to leave the
            // list first or it would be deleted twice.
            windows.m_Windows.erase(std::find(windows.m_Windows.begin(), windows.m_Windows.end(), window));
            windows.m_ModalWindow.reset(window);
            windows.m_NeedsSort = true;
        }
        else
            WarningString("Attempting to show modal windows at once; the newer windows will not be modal");
    }
    // A drag or MoveGUIWindow since the last declaration wins once over the script's rectangle.
    // The return value hands the moved rectangle to the script, which can pass it in next time to
    // keep the window there.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Rect = clientRect;
    window->m_Title = std::u16string(title.text);
    window->m_Tooltip = std::u16string(title.tooltip);
    window->m_Image = title.image;
    window->m_Function = std::move(function);
    window->m_Used = true;
    // The window's function runs later, when the GUI state may have changed, so the values in
    // force at the declaration are captured for CallWindow.
    window->m_Enabled = state.m_OnGUIState.enabled;
    window->m_Color = state.m_OnGUIState.color;
    window->m_BackgroundColor = state.m_OnGUIState.backgroundColor;
    window->m_ContentColor = state.m_OnGUIState.contentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Rect;
}

// Moves the current window while the mouse is dragged from inside dragRect. Hot control ownership
// ties the mouse down, drag and up events together, so the drag goes on when the pointer leaves
// dragRect.
void DragGUIWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindowState* windows = state.m_WindowState;
    GUIWindow* window = windows != nullptr ? windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // The drag's start, kept from the mouse down to the mouse up of one drag.
    static Vector2f s_DragOffset(0.0f, 0.0f);
    static Vector2f s_DragSize(0.0f, 0.0f);
    // The ID is requested on every event, before the type is looked at, so the sequence of control
    // IDs in the window stays the same from pass to pass.
    const int id = state.GetControlID(0, kGUIFocusPassive);
    InputEvent& event = state.GetEvent();
    const int type = state.GetEventTypeForControl(id);
    EternalGUIState& eternal = *state.m_Eternal;
    const Vector2f absoluteMouse = state.m_ClipState.GetAbsoluteMousePosition();
    if (type == kMouseDown)
    {
        if (dragRect.Contains(event.m_MousePosition.x, event.m_MousePosition.y))
        {
            eternal.hotControl = id;
            event.m_Type = kUsed;
            const Vector3f origin = window->m_Matrix.MultiplyPoint3(Vector3f(window->m_Rect.x, window->m_Rect.y, 0.0f));
            // The offset is taken in absolute space, because the window moves under the mouse
            // during the drag. With an identity matrix, a window at (100, 50) grabbed at (120, 60)
            // gives (20, 10); a mouse at (150, 90) later puts the window at (130, 80).
            s_DragOffset = Vector2f(absoluteMouse.x - origin.x, absoluteMouse.y - origin.y);
            s_DragSize = Vector2f(window->m_Rect.width, window->m_Rect.height);
        }
    }
    else if (type == kMouseUp)
    {
        if (eternal.hotControl == id)
        {
            eternal.hotControl = 0;
            event.m_Type = kUsed;
        }
    }
    else if (type == kMouseDrag)
    {
        if (eternal.hotControl == id)
        {
            Matrix4x4f inverse;
            Matrix4x4f::Invert_Full(window->m_Matrix, inverse);
            const Vector2f target = absoluteMouse - s_DragOffset;
            // Brings the absolute target back into the space of m_Rect, the reverse of the
            // transform applied to the origin on mouse down.
            const Vector3f local = inverse.MultiplyPoint3(Vector3f(target.x, target.y, 0.0f));
            window->m_Rect = Rectf(local.x, local.y, s_DragSize.x, s_DragSize.y);
            window->m_Moved = true;
            event.m_Type = kUsed;
        }
    }
}

// Gives an input event to at most one window before the main GUI code sees it. Layout only clears
// the usage marks here, and repaint only settles hovering, since windows are painted in
// EndGUIWindows.
void BeginGUIWindows(GUIState& state, bool setupClipping, bool allowNonModal)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    const SavedWindowContext saved(state);
    InputEvent& event = state.GetEvent();
    if (setupClipping)
        state.m_ClipState.BeginOnGUI(event);
    if (windows->m_NeedsSort)
        windows->SortWindows();
    const bool modalTakesEvent = !allowNonModal && windows->m_ModalWindow;
    GUIWindow* modal = modalTakesEvent ? windows->m_ModalWindow.get() : nullptr;
    GUIWindow* target = nullptr;
    const int type = int(event.m_Type);
    switch (type)
    {
        case kMouseDown:
            // A press outside all windows leaves no window focused. A hit window goes to the front
            // and is sorted at once, so the order is already right when it is called.
            windows->m_FocusedWindowID = -1;
            target = modal != nullptr ? modal : windows->FindWindowUnderMouse(state);
            if (target != nullptr)
            {
                target->m_Depth = -1;
                windows->m_FocusedWindowID = target->m_ID;
                windows->SortWindows();
            }
            break;
        // While a control is hot, the focused window keeps receiving the mouse, even outside its
        // rectangle; otherwise the window under the pointer gets the event.
        case kMouseUp:
        case kMouseMove:
        case kMouseDrag:
            if (modal != nullptr)
                target = modal;
            else if (state.m_Eternal->hotControl != 0)
                target = windows->FindWindow(windows->m_FocusedWindowID);
            else
                target = windows->FindWindowUnderMouse(state);
            break;
        case kRepaint:
            // The main GUI may show hover effects only where no window covers the mouse and no
            // modal window takes the events.
            state.m_Eternal->hoverAllowed = modal == nullptr && windows->FindWindowUnderMouse(state) == nullptr;
            saved.Restore(state);
            if (setupClipping)
                state.m_ClipState.EndOnGUI(event);
            return;
        case kLayout:
            for (GUIWindow* window : windows->m_Windows)
                window->m_Used = false;
            if (modal != nullptr)
                modal->m_Used = false;
            break;
        default:
            if (IsScrollLike(type))
                target = modal != nullptr ? modal : windows->FindWindowUnderMouse(state);
            else
                target = modal != nullptr ? modal : windows->FindWindow(windows->m_FocusedWindowID);
            break;
    }
    // A window whose function has been released cannot handle the event and is skipped.
    if (target != nullptr && target->m_Function)
        windows->CallWindow(state, *target);
    if (modal != nullptr)
    {
        // The type is read again because the window may have used the event. A press or scroll it
        // left over is ignored, so the GUI behind the modal window does not react; moves and
        // releases still pass while a control is hot.
        const int after = int(event.m_Type);
        if (after == kMouseDown || after == kScrollWheel)
            event.m_Type = kIgnore;
        else if ((after == kMouseUp || after == kMouseMove || after == kMouseDrag) && state.m_Eternal->hotControl == 0)
            event.m_Type = kIgnore;
    }
    saved.Restore(state);
    if (setupClipping)
        state.m_ClipState.EndOnGUI(event);
}

void EndGUIWindows(GUIState& state, bool allowNonModal)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr)
        return;
    const SavedWindowContext saved(state);
    InputEvent& event = state.GetEvent();
    const bool modalTakesEvent = !allowNonModal && windows->m_ModalWindow;
    const int type = int(event.m_Type);
    if (type == kRepaint)
    {
        // Decided once before painting, so that overlapping windows do not both show hover
        // effects.
        GUIWindow* topmost =
            windows->m_ModalWindow ? windows->m_ModalWindow.get() : windows->FindWindowUnderMouse(state);
        // Back to front, from the highest index down to 0, so nearer windows paint over farther
        // ones. The modal window is not painted in this loop.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_Windows[i];
            state.m_Eternal->hoverAllowed = window == topmost && !windows->m_ModalWindow;
            windows->CallWindow(state, *window);
        }
        state.m_Eternal->hoverAllowed = allowNonModal || !windows->m_ModalWindow;
    }
    else if (type == kLayout)
    {
        // Drops the windows not declared in this layout pass. Going backwards keeps the indices
        // still to visit valid after an erase.
        for (size_t i = windows->m_Windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_Windows[i];
            if (window->m_Used)
                continue;
            delete window;
            windows->m_Windows.erase(windows->m_Windows.begin() + std::ptrdiff_t(i));
            windows->m_NeedsSort = true;
        }
        if (windows->FindWindow(windows->m_FocusedWindowID) == nullptr)
            windows->m_FocusedWindowID = -1;
        if (modalTakesEvent && !windows->m_ModalWindow->m_Used)
            windows->m_ModalWindow.reset();
        // Sorts after the removals and new declarations, so the windows are laid out in their
        // final order and the depths have no gaps.
        if (windows->m_NeedsSort)
            windows->SortWindows();
        if (modalTakesEvent && windows->m_ModalWindow)
            windows->CallWindow(state, *windows->m_ModalWindow);
        for (size_t i = 0; i < windows->m_Windows.size(); ++i)
            windows->CallWindow(state, *windows->m_Windows[i]);
    }
    saved.Restore(state);
    // Layout keeps the functions for the events that follow. When a modal window is present and
    // allowNonModal is false, the release is left to RepaintModalGUIWindow, which still needs the
    // modal window's function.
    if (type != kLayout && (allowNonModal || !windows->m_ModalWindow))
        windows->ReleaseFunctions();
}

// Paints the modal window after EndGUIWindows has painted the others, so it lies on top, then does
// the release that was held back for it.
void RepaintModalGUIWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr || !windows->m_ModalWindow)
        return;
    const int type = int(state.GetEvent().m_Type);
    if (type == kRepaint)
    {
        state.m_Eternal->hoverAllowed = true;
        windows->CallWindow(state, *windows->m_ModalWindow);
    }
    if (type != kLayout)
        windows->ReleaseFunctions();
}

Rectf GetGUIWindowRect(GUIState& state, int id)
{
    const GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->FindWindow(id) : nullptr;
    return window != nullptr ? window->m_Rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveGUIWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.m_WindowState != nullptr ? state.m_WindowState->FindWindow(id) : nullptr;
    // An unchanged rectangle does not set m_Moved, which would otherwise make the next declaration
    // ignore the script's rectangle.
    if (window == nullptr || window->m_Rect == rect)
        return;
    window->m_Rect = rect;
    window->m_Moved = true;
}

// Union of the stored rectangles, without applying the windows' matrices. Position (10, 10) size
// 100 x 50 and position (80, 40) size 60 x 60 give position (10, 10) size 130 x 90. The early
// return keeps the FLT_MAX start values from being subtracted when there are no windows.
Rectf GetGUIWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = state.m_WindowState;
    if (windows == nullptr || (windows->m_Windows.empty() && !windows->m_ModalWindow))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
    auto grow = [&](const GUIWindow& window) {
        left = std::min(left, window.m_Rect.x);
        top = std::min(top, window.m_Rect.y);
        right = std::max(right, window.m_Rect.x + window.m_Rect.width);
        bottom = std::max(bottom, window.m_Rect.y + window.m_Rect.height);
    };
    for (const GUIWindow* window : windows->m_Windows)
        grow(*window);
    if (windows->m_ModalWindow)
        grow(*windows->m_ModalWindow);
    return Rectf(left, top, right - left, bottom - top);
}

bool HasModalGUIWindow(const GUIState& state)
{
    return state.m_WindowState != nullptr && state.m_WindowState->m_ModalWindow != nullptr;
}
