/*
 * Takes one event at a time through the scripts and windows: SendQueuedEvents and Repaint both go
 * through DoGUIEvent to Dispatch. Dispatch lends the GUI state what must outlive an event, runs a
 * layout pass that also sorts the scripts by depth, delivers the event in the asked direction and
 * takes the lent state back. The window state and the named controls change owner with that loan,
 * so at most one side holds each pointer. Whether an event was used comes back to the caller in
 * its type.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>
#include "Runtime/IMGUI/GUIDrawList.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/IMGUI/IMGUIHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
GUIManager* s_GUIManager = nullptr;
const int kTabCharacter = 9, kBackTabCharacter = 25;
} // namespace

GUIManager* GetGUIManagerPtr() { return s_GUIManager; }

bool GUIManager::IsModalWindowShowing()
{
    const GUIState* state = GetGUIStatePtr();
    // LendSavedState empties the manager's pointer, so while an event runs only this test can find
    // the modal window; between events it is the one below.
    if (state != nullptr && HasModalGUIWindow(*state))
        return true;
    const GUIManager* manager = s_GUIManager;
    return manager != nullptr && manager->m_WindowState != nullptr &&
           manager->m_WindowState->GetModalWindow() != nullptr;
}

bool GetEatKeyPressOnTextFieldFocus(const InputManager& input)
{
    return input.GetEatKeyPressOnTextFieldFocus() || GUIManager::IsModalWindowShowing();
}

bool GetEatKeyPressForScripts(const InputManager& input)
{
    // TakeSavedState copies the keyboard control without clearing it in the state, so between
    // events this still reads the value the last event left.
    const GUIState* state = GetGUIStatePtr();
    return input.GetEatKeyPressOnTextFieldFocus() || (state != nullptr && state->m_KeyboardControl != 0);
}

void GUIManager::InitGUIManager()
{
    if (s_GUIManager != nullptr)
        return;
    s_GUIManager = new GUIManager();
    CreateGUIState();
}

void GUIManager::CleanupGUIManager()
{
    SendGUIDrawList();
    if (GUIState* state = GetGUIStatePtr())
    {
        // If the cleanup comes while an event runs, the state owns these two objects; otherwise
        // the manager does. The side that doesn't own them holds null, so deleting on both sides
        // frees each object once.
        delete state->m_WindowState;
        delete state->m_NamedControls;
        state->m_WindowState = nullptr;
        state->m_NamedControls = nullptr;
    }
    DestroyGUIState();
    if (s_GUIManager != nullptr)
    {
        delete s_GUIManager->m_WindowState;
        delete s_GUIManager->m_NamedControls;
    }
    delete s_GUIManager;
    s_GUIManager = nullptr;
}

bool GUIManager::GetMouseUsed() { return s_GUIManager != nullptr && s_GUIManager->m_MouseUsed; }

void GUIManager::SetDidGUIWindowsEatLastEvent(bool value)
{
    if (s_GUIManager != nullptr)
        s_GUIManager->m_DidWindowsEatLastEvent = value;
}

float GUIManager::GetLastInputEventTime() { return s_GUIManager != nullptr ? s_GUIManager->m_LastInputTime : 0.0f; }

void GUIManager::SendQueuedEvents()
{
    GUIManager* manager = s_GUIManager;
    InputEventQueue* queue = GetInputEventQueue();
    if (manager == nullptr || queue == nullptr)
        return;
    const int count = queue->GetCount();
    // The newest event, even a mouse move, becomes the pattern for the next repaint. It must be
    // copied before the used events are erased below.
    if (count > 0)
        manager->m_LastEvent = queue->GetAt(count - 1);
    std::vector<int> used;
    // The count is read again on each turn, so an event queued by a script during the loop is
    // still dispatched in this call.
    for (int i = 0; i < queue->GetCount(); ++i)
    {
        InputEvent event = queue->GetAt(i);
        if (event.m_Type == kMouseMove)
            continue;
        // Other event types, such as scrolling, leave the time alone. It is stamped before the
        // dispatch, so a script handling the event already reads the new time.
        if (event.m_Type == kMouseDown || event.m_Type == kMouseUp || event.m_Type == kKeyDown)
        {
            if (TimeManager* time = GetTimeManagerPtr())
                manager->m_LastInputTime = float(time->GetRealtime());
        }
        DoGUIEvent(event, true);
        if (event.m_Type == kUsed)
            used.push_back(i);
    }
    // Erasing from the highest index down keeps the remaining indices right: with 1 and 3 used,
    // erasing 1 first would move the other event to 2.
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        queue->EraseAt(*it);
}

void GUIManager::Repaint()
{
    GUIManager* manager = s_GUIManager;
    if (manager == nullptr)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // Works on a copy, so m_LastEvent keeps its own type while the scripts see the mouse position
    // and modifiers of the last input.
    InputEvent event = manager->m_LastEvent;
    event.m_Type = kRepaint;
    DoGUIEvent(event, false);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    if (s_GUIManager != nullptr && GetGUIStatePtr() != nullptr)
        s_GUIManager->Dispatch(event, frontToBack);
    SendGUIDrawList();
}

void GUIManager::LendSavedState(GUIState& state)
{
    state.m_KeyboardControl = m_KeyboardControl;
    state.m_OnGUIState.showKeyboardFocus = m_ShowKeyboardFocus;
    state.m_WindowState = m_WindowState;
    state.m_NamedControls = m_NamedControls;
    m_WindowState = nullptr;
    m_NamedControls = nullptr;
}

// Each way out of Dispatch after LendSavedState must come through here. Otherwise the manager's
// pointers would stay null, and the next loan would overwrite the state's pointers with null and
// lose both objects.
void GUIManager::TakeSavedState(GUIState& state)
{
    m_KeyboardControl = state.m_KeyboardControl;
    m_ShowKeyboardFocus = state.m_OnGUIState.showKeyboardFocus;
    m_WindowState = state.m_WindowState;
    m_NamedControls = state.m_NamedControls;
    state.m_WindowState = nullptr;
    state.m_NamedControls = nullptr;
}

void GUIManager::Dispatch(InputEvent& inputEvent, bool frontToBack)
{
    GUIState& state = GetGUIState();
    state.SetEvent(inputEvent);
    LendSavedState(state);
    InputEvent& event = state.GetEvent();

    GUIScript* dialog = CollectScripts();
    if (m_Scripts.empty() && dialog == nullptr)
    {
        m_MouseUsed = false;
        TakeSavedState(state);
        inputEvent.m_Type = event.m_Type;
        return;
    }
    // The position is moved far outside the screen so that no ordinary control lies under a locked
    // cursor. Only the state's copy changes; the caller gets nothing but the type back.
    if (gIMGUIHooks.isCursorLocked != nullptr && gIMGUIHooks.isCursorLocked())
        event.m_MousePosition = Vector2f(-10000.0f, -10000.0f);

    // Kept aside because the layout pass overwrites the type and a control may turn it into kUsed.
    // The Tab test is made now for the same reason. Its direction comes from the shift modifier,
    // not from which of the two characters arrived.
    const uint32_t eventType = event.m_Type;
    int tabDirection = 0;
    if (eventType == kKeyDown && (event.m_Character == kTabCharacter || event.m_Character == kBackTabCharacter))
        tabDirection = (event.m_Modifiers & kModifierShift) != 0 ? -1 : 1;

    std::vector<GUIScript*> entries;
    bool eventUsed = SendToScriptsWithoutLayout(dialog, entries);
    // Read once and used for both passes, so the layout pass and the event pass agree on which
    // windows take part.
    const bool hasModal = HasModalGUIWindow(state);
    RunLayoutPass(state, entries, eventType, !hasModal);
    if (frontToBack)
        eventUsed = SendFrontToBack(state, eventType, hasModal, eventUsed);
    else
        RepaintBackToFront(state, hasModal);
    // A control that wants the Tab for itself keeps it by using the event. This has to run before
    // TakeSavedState, since it reads the lent window state and writes the state's keyboard
    // control.
    if (tabDirection != 0 && !eventUsed && !m_SortedScripts.empty())
        CycleFocusOnTab(state, tabDirection);

    TakeSavedState(state);
    // Must follow TakeSavedState, because m_WindowState is null until then. Window functions can
    // hold strong handles on managed objects, which are let go here.
    if (m_WindowState != nullptr)
        m_WindowState->ReleaseFunctions();
    m_MouseUsed = state.m_MouseUsed;
    inputEvent.m_Type = state.GetEvent().m_Type;
}

GUIScript* GUIManager::CollectScripts()
{
    GUIScript* dialog = m_Source ? m_Source->GetDialogScript() : nullptr;
    m_Scripts.clear();
    if (dialog == nullptr && m_Source)
        m_Source->CollectScripts(m_Scripts);
    return dialog;
}

bool GUIManager::SendToScriptsWithoutLayout(GUIScript* dialog, std::vector<GUIScript*>& layoutEntries)
{
    bool eventUsed = false;
    if (dialog != nullptr)
    {
        // The dialog is treated as a layout script whatever its UsesGUILayout says, and doesn't
        // see the event until the later passes.
        layoutEntries.push_back(dialog);
        return false;
    }
    for (GUIScript* script : m_Scripts)
    {
        // The loop goes on after the event is used: later scripts without layout are skipped, but
        // those with layout must still be collected for the layout pass.
        if (script->UsesGUILayout())
            layoutEntries.push_back(script);
        else if (!eventUsed)
            eventUsed = script->DoGUI(0, 0);
    }
    return eventUsed;
}

void GUIManager::RunLayoutPass(GUIState& state, const std::vector<GUIScript*>& entries, uint32_t eventType,
                               bool allowNonModal)
{
    // Cleared before the early return, so that scripts left from the previous event can't receive
    // this one.
    m_SortedScripts.clear();
    if (entries.empty())
        return;
    state.GetEvent().m_Type = kLayout;
    BeginGUIWindows(state, true, allowNonModal);
    for (GUIScript* script : entries)
    {
        script->DoGUI(1, 0);
        // The depth has to be read right after the script ran, because the next script's
        // BeginOnGUI resets it.
        m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.depth, script});
    }
    EndWindowsInOwnClip(state, allowNonModal);
    // Lower depths are nearer the front, and equal depths keep the source's order: A, B and C with
    // depths 1, 0 and 1 become B, A, C.
    std::stable_sort(m_SortedScripts.begin(), m_SortedScripts.end(),
                     [](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });
    state.GetEvent().m_Type = eventType;
}

bool GUIManager::SendFrontToBack(GUIState& state, uint32_t eventType, bool hasModal, bool eventUsed)
{
    const bool allowNonModal = !hasModal;
    InputEvent& current = state.GetEvent();
    // The state starts from the flag kept by the manager, so events other than button presses and
    // releases hand it back unchanged.
    state.m_MouseUsed = m_MouseUsed;
    bool windowsHandled = false;
    for (size_t i = 0; i < m_SortedScripts.size() && !eventUsed; ++i)
    {
        const SortedScript& node = m_SortedScripts[i];
        bool handledHere = false;
        // Picks the one script around which the windows run. With depths -1, 0 and 2 it is the
        // third, with only -1 and 0 the last, and under a modal window the first.
        if (!windowsHandled && (hasModal || i + 1 == m_SortedScripts.size() || node.depth > 0))
        {
            BeginGUIWindows(state, true, allowNonModal);
            windowsHandled = handledHere = true;
        }
        eventUsed = node.script->DoGUI(1, 0);
        if (handledHere)
            EndWindowsInOwnClip(state, allowNonModal);
        // The script's own result doesn't cover the windows, which may have used the event when
        // they were ended just above.
        eventUsed = eventUsed || current.m_Type == kUsed;
    }
    if (current.m_Type == kUsed)
        eventUsed = true;
    // A press that nothing took removes the keyboard from its control, so clicking beside a text
    // field leaves it.
    if (eventType == kMouseDown && !eventUsed)
        state.m_KeyboardControl = 0;
    // The flag is only raised here. It stays up until a repaint, or an event that finds no
    // scripts, clears it.
    if (eventType == kMouseDown || eventType == kMouseUp)
        state.m_MouseUsed = state.m_MouseUsed || eventUsed;
    return eventUsed;
}

void GUIManager::RepaintBackToFront(GUIState& state, bool hasModal)
{
    const bool allowNonModal = !hasModal;
    state.m_MouseUsed = false;
    m_MouseUsed = false;
    BeginGUIWindows(state, true, allowNonModal);
    bool windowsDrawn = false;
    for (size_t i = m_SortedScripts.size(); i-- > 0;)
    {
        m_SortedScripts[i].script->DoGUI(1, 0);
        // Draws the windows between the scripts of positive depth and the rest, mirroring the
        // input order. With depths -1, 0 and 2, the script at 2 is drawn first, then the windows,
        // then 0 and -1 over them. If no depth is 0 or less, the test for i == 0 puts the windows
        // last.
        if (!windowsDrawn && (i == 0 || m_SortedScripts[i - 1].depth <= 0))
        {
            EndWindowsInOwnClip(state, allowNonModal);
            windowsDrawn = true;
        }
    }
    // Comes after the loop so that the modal window covers all scripts. Each script has closed its
    // clip stack by now, so the window needs one of its own.
    if (hasModal)
    {
        state.m_ClipState.BeginOnGUI(state.GetEvent());
        RepaintModalGUIWindow(state);
        state.m_ClipState.EndOnGUI(state.GetEvent());
    }
}

void GUIManager::CycleFocusOnTab(GUIState& state, int tabDirection)
{
    std::vector<ObjectGUIState*> states;
    GUIWindowState* windows = state.m_WindowState;
    GUIWindow* focused = windows != nullptr ? windows->FindWindow(windows->m_FocusedWindowID) : nullptr;
    // A focused window keeps Tab among its own controls. Without one, the scripts' controls form a
    // single chain in front-to-back order.
    if (focused != nullptr)
        states.push_back(&focused->m_ObjectState);
    else
        for (const SortedScript& node : m_SortedScripts)
            states.push_back(&node.script->GetObjectGUIState());
    state.m_KeyboardControl = CycleKeyboardFocus(states, tabDirection > 0);
}

// Runs outside any script's DoGUI, where no clip stack is open.
void GUIManager::EndWindowsInOwnClip(GUIState& state, bool allowNonModal)
{
    state.m_ClipState.BeginOnGUI(state.GetEvent());
    EndGUIWindows(state, allowNonModal);
    state.m_ClipState.EndOnGUI(state.GetEvent());
}
