/*
 * Holds what a running OnGUI reads and changes: the event, the colours and enabled flag, the
 * keyboard control and the control names. SetEvent fills the event record, BeginOnGUI attaches one
 * object's control state and resets the per-call settings, and EndOnGUI detaches it. In between,
 * control IDs come from the attached object and event types are filtered by the hot control, the
 * enabled flag and the clip stack. CreateGUIState must run before GetGUIState, which dereferences
 * the instance without a test.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIManagedEvent.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"

namespace
{
GUIState* s_GUIState = nullptr;

EternalGUIState& GetEternalGUIState()
{
    // Made once, the first time a GUI state is made, and never freed: IDs are never reused.
    static EternalGUIState* s_Eternal = new EternalGUIState();
    return *s_Eternal;
}

bool IsClickType(int type)
{
    return type == kMouseDown || type == kMouseUp || type == kGUIEventDragUpdated || type == kGUIEventDragPerform ||
           type == kGUIEventContextClick;
}
} // namespace

// Members are initialised in the order of their declaration, so m_MasterEvent must stay declared
// before m_CurrentEvent, which takes its pointer.
GUIState::GUIState()
    : m_Eternal(&GetEternalGUIState()), m_MasterEvent(new InputEvent()), m_CurrentEvent(m_MasterEvent.get())
{
}

GUIState::~GUIState() = default;

void GUIState::SetEvent(const InputEvent& event)
{
    // The managed side attaches its master event's record (Internal_SetNativeEvent) or leaves
    // the state's own one current.
    CallMakeMasterEventCurrent();
    *m_CurrentEvent = event;
}

void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectState = &objectState;
    OnGUIState& s = m_OnGUIState;
    s.color = s.backgroundColor = s.contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    s.enabled = true;
    s.changed = false;
    // A script that leaves its depth alone thus lies behind the windows, because GUIManager puts
    // depths above 0 there.
    s.depth = 1;
    objectState.BeginOnGUI();
    ++m_OnGUINesting;
}

void GUIState::EndOnGUI()
{
    // A name that no control claimed is dropped here, so it can't stick to the first control of
    // the next script.
    m_OnGUIState.pendingControlName.reset();
    m_OnGUIState.mouseTooltip.reset();
    m_OnGUIState.keyboardTooltip.reset();
    --m_OnGUINesting;
    m_ObjectState = nullptr;
}

int GUIState::GetEventType() const { return FilterEventType(int(m_CurrentEvent->m_Type)); }

int GUIState::GetEventTypeForControl(int controlID) const
{
    return FilterEventTypeForControl(int(m_CurrentEvent->m_Type), controlID);
}

int GUIState::FilterEventType(int type) const
{
    // Disabled controls must still be laid out and drawn, so those passes go through. A used event
    // stays visible as used instead of turning into an ignored one.
    if (!m_OnGUIState.enabled)
        return type == kRepaint || type == kLayout || type == kUsed ? type : int(kIgnore);
    if (!m_ClipState.GetEnabled() && IsClickType(type))
        return kIgnore;
    return type;
}

int GUIState::FilterEventTypeForControl(int type, int controlID) const
{
    const int hot = m_Eternal->hotControl;
    if (hot == 0)
        return FilterEventType(type);
    // These tests depend on the order of the event type values. Everything above kScrollWheel
    // passes while a control is hot, even when the GUI is disabled.
    if (type > int(kScrollWheel))
        return type;
    if (!m_OnGUIState.enabled)
        return kIgnore;
    // With clipping's enabled state off, hot control 7 and keyboard control 9, a type below
    // kKeyDown reaches only 7, while one from kKeyDown to kScrollWheel reaches both 7 and 9.
    bool passes = m_ClipState.GetEnabled() || controlID == hot;
    if (type >= int(kKeyDown))
        passes = passes || controlID == m_KeyboardControl;
    return passes ? type : int(kIgnore);
}

GUIControlIDContext GUIState::MakeIDContext()
{
    // The counter is passed by address, so IDs that the object draws from it advance the shared
    // count.
    return GUIControlIDContext{int(m_CurrentEvent->m_Type), m_OnGUIState.enabled, m_KeyboardControl,
                               &m_Eternal->nextControlID};
}

int GUIState::GetControlID(int hint, int focusType) { return TakeControlID(hint, focusType, nullptr); }

int GUIState::GetControlIDWithRect(int hint, int focusType, const Rectf& rect)
{
    return TakeControlID(hint, focusType, &rect);
}

int GUIState::TakeControlID(int hint, int focusType, const Rectf* rect)
{
    // Outside OnGUI no object can match a control to its earlier ID, so each call gets a fresh
    // number.
    if (m_ObjectState == nullptr)
        return m_Eternal->nextControlID++;
    const GUIControlIDContext context = MakeIDContext();
    const int id = rect == nullptr ? m_ObjectState->GetControlID(context, hint, focusType)
                                   : m_ObjectState->GetControlIDWithRect(context, hint, focusType, *rect);
    // A passive control leaves the pending name for the next control that can take the keyboard.
    // The name is then used up, so it marks one control only.
    if (focusType != kGUIFocusPassive && m_OnGUIState.pendingControlName)
    {
        SetNameOfControl(*m_OnGUIState.pendingControlName, id);
        m_OnGUIState.pendingControlName.reset();
    }
    return id;
}

void GUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    m_OnGUIState.pendingControlName.reset(new std::string(name));
}

void GUIState::SetNameOfControl(const std::string& name, int controlID)
{
    if (m_NamedControls == nullptr)
        m_NamedControls = new NamedControlMap();
    // Keeps a control from having two names: if ID 7 was "a" and becomes "b", the entry for "a"
    // goes. The loop must stop after the erase, which invalidates its iterator.
    for (auto it = m_NamedControls->begin(); it != m_NamedControls->end(); ++it)
    {
        if (it->second.controlID == controlID)
        {
            m_NamedControls->erase(it);
            break;
        }
    }
    // Window ID -1 means the control lies in no window, and FocusKeyboardControl later passes it
    // on to remove the window focus. A name already in the map is taken over by the newer control.
    const GUIWindow* window = m_WindowState != nullptr ? m_WindowState->GetCurrentWindow() : nullptr;
    (*m_NamedControls)[name] = NamedControl{controlID, window != nullptr ? window->m_ID : -1};
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (m_NamedControls == nullptr)
        return std::string();
    for (const auto& named : *m_NamedControls)
        if (named.second.controlID == m_KeyboardControl)
            return named.first;
    return std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    if (m_NamedControls != nullptr)
    {
        auto it = m_NamedControls->find(name);
        if (it != m_NamedControls->end())
        {
            m_KeyboardControl = it->second.controlID;
            FocusWindow(it->second.windowID);
            return;
        }
    }
    // An unknown name is not ignored: it takes the focus away from both the control and the
    // window.
    m_KeyboardControl = 0;
    FocusWindow(-1);
}

void GUIState::FocusWindow(int windowID)
{
    if (m_WindowState == nullptr)
        return;
    const GUIWindow* modal = m_WindowState->GetModalWindow();
    // While a modal window is up, the focus can't move to another window or to none. Only the
    // window focus is held back; the keyboard control set by the caller stays.
    if (modal != nullptr && modal->m_ID != windowID)
        return;
    m_WindowState->m_FocusedWindowID = windowID;
}

void GUIState::SetMouseTooltip(const std::u16string& text)
{
    // A later tooltip in the same OnGUI replaces this one, and EndOnGUI drops it.
    m_OnGUIState.mouseTooltip.reset(new std::u16string(text));
}

void GUIState::SetKeyboardTooltip(const std::u16string& text)
{
    m_OnGUIState.keyboardTooltip.reset(new std::u16string(text));
}

GUIState& GetGUIState() { return *s_GUIState; }
GUIState* GetGUIStatePtr() { return s_GUIState; }

void CreateGUIState()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void DestroyGUIState()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}
