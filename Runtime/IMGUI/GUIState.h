#pragma once
// The process-wide state of the immediate-mode GUI that OnGUI code reads and writes: the current
// event, the colours, enabled and changed flags, the depth, keyboard and hot control, the clip
// stack, the pending control name and the tooltips, and the window state and named controls the
// GUI manager lends it while an event runs. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/ObjectGUIState.h"
#include "Runtime/Input/InputEvent.h"

class GUIWindowState;

// Control name to {control ID, window ID (-1 outside windows)}, in name order.
struct NamedControl
{
    int controlID;
    int windowID;
};
typedef std::map<std::string, NamedControl> NamedControlMap;

// What lives for the whole run: the ID counter, the hot control, and whether hover may show.
struct EternalGUIState
{
    int nextControlID = 1;
    int hotControl = 0;
    bool hoverAllowed = true;
};

// Reset for every OnGUI call.
struct OnGUIState
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool enabled = true;
    bool changed = false;
    int depth = 0;
    bool showKeyboardFocus = true;
    std::unique_ptr<std::string> pendingControlName;
    std::unique_ptr<std::u16string> mouseTooltip;
    std::unique_ptr<std::u16string> keyboardTooltip;
};

class GUIState
{
public:
    GUIState();
    ~GUIState();

    int m_KeyboardControl = 0;
    NamedControlMap* m_NamedControls = nullptr; // lent by the GUI manager during an event
    GUIWindowState* m_WindowState = nullptr;    // lent by the GUI manager during an event
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectState = nullptr; // of the script or window whose code runs now
    GUIClipState m_ClipState;
    bool m_MouseUsed = false;
    EternalGUIState* m_Eternal;
    int m_OnGUINesting = 0;

    // The current event: the state's own record, or one the managed API attached.
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    // Tells the managed side to make its master event current again, then copies the event into
    // the current record.
    void SetEvent(const InputEvent& event);
    // Attaches a record owned elsewhere (null: the state's own record).
    void SetNativeEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : m_MasterEvent.get(); }

    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    // The current event's type as scripts see it: ignore while the GUI is disabled (except
    // repaint, layout and used) and for clicks outside the visible clip.
    int GetEventType() const;
    // As one control sees it: the hot control and the focused control see their events
    // wherever the mouse is.
    int GetEventTypeForControl(int controlID) const;
    // The same rules for any event's raw type.
    int FilterEventType(int type) const;
    int FilterEventTypeForControl(int type, int controlID) const;

    int GetControlID(int hint, int focusType);
    int GetControlIDWithRect(int hint, int focusType, const Rectf& rect);

    void SetNameOfNextKeyboardControl(const std::string& name);
    void SetNameOfControl(const std::string& name, int controlID);
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);
    // With a window state: the focused window becomes the ID (-1 clears) unless a modal window
    // with another ID shows.
    void FocusWindow(int windowID);

    void SetMouseTooltip(const std::u16string& text);
    void SetKeyboardTooltip(const std::u16string& text);

    GUIControlIDContext MakeIDContext();

private:
    int TakeControlID(int hint, int focusType, const Rectf* rect);

    std::unique_ptr<InputEvent> m_MasterEvent;
    InputEvent* m_CurrentEvent;
};

GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
// Made by GUIManager::InitGUIManager, destroyed by its clean-up.
void CreateGUIState();
void DestroyGUIState();

// The event types that are routed like mouse clicks (besides mouse down and up) and like the
// scroll wheel; the player's input layer never produces them.
enum
{
    kGUIEventDragUpdated = 9,
    kGUIEventDragPerform = 10,
    kGUIEventDragExited = 15,
    kGUIEventContextClick = 16,
};
