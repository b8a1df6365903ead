#pragma once
// The driver of the immediate-mode GUI: once per frame it hands every queued input event to the
// scripts with OnGUI (front to back, by depth), and after the cameras it runs the repaint pass
// (back to front). Each event is a layout pass (scripts that use layout, then the windows) and
// the event pass itself; between events the manager keeps the keyboard control, the window state
// and the named controls that it lends the GUI state while an event runs. Main thread only.
#include <memory>
#include <vector>
#include "Runtime/IMGUI/GUIState.h"

class GUIWindowState;
class InputManager;

// One script with OnGUI as the manager drives it.
class GUIScript
{
public:
    virtual ~GUIScript() = default;
    virtual bool UsesGUILayout() const = 0;
    // Runs OnGUI once on the GUI state's current event; true when the script used the event.
    virtual bool DoGUI(int layoutType, int skinMode) = 0;
    virtual ObjectGUIState& GetObjectGUIState() = 0;
};

// Where the scripts come from: the ones present now, in the order they were enabled. The
// scripting layer's source (the script components with OnGUI) is installed at start-up.
class GUIScriptSource
{
public:
    virtual ~GUIScriptSource() = default;
    virtual void CollectScripts(std::vector<GUIScript*>& out) = 0;
    // A pending authorization dialog that takes every event alone; null when none.
    virtual GUIScript* GetDialogScript() { return nullptr; }
};

class GUIManager
{
public:
    static void InitGUIManager();
    static void CleanupGUIManager();

    // Dispatches every queued event except mouse moves and removes the used ones from the queue.
    static void SendQueuedEvents();
    static void Repaint();
    // Dispatches one event; its type becomes the GUI state's current type (used when a control
    // took it).
    static void DoGUIEvent(InputEvent& event, bool frontToBack);
    static bool GetMouseUsed();
    static void SetDidGUIWindowsEatLastEvent(bool value);
    // A modal GUI window is showing: the one lent to the GUI state while an event runs, else the
    // one the manager keeps between events.
    static bool IsModalWindowShowing();
    static float GetLastInputEventTime();

    void SetScriptSource(std::unique_ptr<GUIScriptSource> source) { m_Source = std::move(source); }
    GUIScriptSource* GetScriptSource() const { return m_Source.get(); }

private:
    struct SortedScript
    {
        int depth;
        GUIScript* script;
    };

    // One event: the scripts without layout take it at once, then the layout pass, the event
    // itself (input front to back, repaint back to front) and Tab's focus move.
    void Dispatch(InputEvent& event, bool frontToBack);
    // Fills m_Scripts from the source; returns the dialog that takes every event alone (m_Scripts
    // then stays empty), or null.
    GUIScript* CollectScripts();
    // Scripts without layout take the event at once, before any layout script; the others (or the
    // dialog) go to layoutEntries. True when one of them used the event.
    bool SendToScriptsWithoutLayout(GUIScript* dialog, std::vector<GUIScript*>& layoutEntries);
    // The Layout event through the entries and then the windows; m_SortedScripts gets the entries
    // sorted by the depth they left (stable). The event gets its type back afterwards.
    void RunLayoutPass(GUIState& state, const std::vector<GUIScript*>& entries, uint32_t eventType, bool allowNonModal);
    // Input, front to back until a script uses it: the windows before the first script of depth
    // > 0 (or the last one, or the first one under a modal window). Returns whether it was used.
    bool SendFrontToBack(GUIState& state, uint32_t eventType, bool hasModal, bool eventUsed);
    // Repaint, back to front: the windows after the last script of depth <= 0, the modal window last.
    void RepaintBackToFront(GUIState& state, bool hasModal);
    // An unused Tab moves the keyboard control within the focused window, or across the scripts.
    void CycleFocusOnTab(GUIState& state, int tabDirection);
    // The end of the windows' declarations, inside a clip stack of their own.
    void EndWindowsInOwnClip(GUIState& state, bool allowNonModal);
    void LendSavedState(GUIState& state);
    void TakeSavedState(GUIState& state);

    std::unique_ptr<GUIScriptSource> m_Source;
    bool m_MouseUsed = false;
    bool m_DidWindowsEatLastEvent = false;
    std::vector<SortedScript> m_SortedScripts; // rebuilt for every event, capacity kept
    std::vector<GUIScript*> m_Scripts;
    float m_LastInputTime = 0.0f;
    InputEvent m_LastEvent;
    // Kept between events, lent to the GUI state while one runs.
    int m_KeyboardControl = 0;
    bool m_ShowKeyboardFocus = true;
    GUIWindowState* m_WindowState = nullptr;
    NamedControlMap* m_NamedControls = nullptr;
};

GUIManager* GetGUIManagerPtr();

// Whether key presses are kept from the input manager's keys while a GUI text field has the
// keyboard (the input devices' test): the input manager's flag, or a modal GUI window showing.
bool GetEatKeyPressOnTextFieldFocus(const InputManager& input);
// What scripts read as the eat flag: the input manager's flag, or a control with the keyboard.
bool GetEatKeyPressForScripts(const InputManager& input);
