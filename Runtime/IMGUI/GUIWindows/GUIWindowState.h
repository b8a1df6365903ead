#pragma once
// The windows of the immediate-mode GUI: declaration, depth order, focus, dragging and the one
// modal window, and the BeginWindows / EndWindows steps the GUI manager runs around its passes.
// One window state per GUI state, made on the first declaration. Main thread only.
#include <memory>
#include <vector>
#include "Runtime/IMGUI/GUIWindows/GUIWindow.h"

class GUIState;
struct GUIContent;

class GUIWindowState
{
public:
    ~GUIWindowState();

    std::vector<GUIWindow*> m_Windows; // non-modal, sorted by depth (0 is the front)
    int m_FocusedWindowID = -1;
    bool m_NeedsSort = false;
    GUIWindow* m_CurrentWindow = nullptr;
    std::unique_ptr<GUIWindow> m_ModalWindow;

    GUIWindow* GetCurrentWindow() const { return m_CurrentWindow; }
    GUIWindow* GetModalWindow() const { return m_ModalWindow.get(); }
    GUIWindow* FindWindow(int id) const;
    void SortWindows();
    void BringWindowToFront(int id);
    void BringWindowToBack(int id);
    void ReleaseFunctions();
    // The window under the current event's mouse: the modal one first, then front to back.
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    void CallWindow(GUIState& state, GUIWindow& window);
};

// Declares a window from OnGUI (creating the state on first use); returns its rectangle.
Rectf DoGUIWindow(GUIState& state, int id, const Rectf& clientRect, std::unique_ptr<GUIWindowFunction> function,
                  const GUIContent& title, bool forceRect, bool modal);
void DragGUIWindow(GUIState& state, const Rectf& dragRect);
void BeginGUIWindows(GUIState& state, bool setupClipping, bool allowNonModal);
void EndGUIWindows(GUIState& state, bool allowNonModal);
void RepaintModalGUIWindow(GUIState& state);
Rectf GetGUIWindowRect(GUIState& state, int id);
void MoveGUIWindow(GUIState& state, int id, const Rectf& rect);
Rectf GetGUIWindowsBounds(GUIState& state);
bool HasModalGUIWindow(const GUIState& state);
