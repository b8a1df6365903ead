/*
 * Handles one event per call for labels, buttons and toggles. Buttons and toggles share one
 * handler, which links a mouse press to its release through the hot control kept in the eternal
 * state, so the ID has to be the same from event to event. A handled event is marked used, and
 * drawing happens only on repaint.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"

namespace
{
const int kSpaceCharacter = 32;

// The shared behaviour of buttons and toggles; true when clicked.
bool HandleClickable(GUIState& state, const Rectf& rect, int id, const GUIContent& content, const GUIStyle& style,
                     bool on)
{
    InputEvent& event = state.GetEvent();
    EternalGUIState& eternal = *state.m_Eternal;
    const bool inside = rect.Contains(event.m_MousePosition.x, event.m_MousePosition.y);
    switch (state.GetEventTypeForControl(id))
    {
        case kMouseDown:
            if (inside)
            {
                eternal.hotControl = id;
                event.m_Type = kUsed;
            }
            break;
        case kMouseUp:
            if (eternal.hotControl == id)
            {
                // Released before the inside test, so letting go outside the control ends the
                // press without a click.
                eternal.hotControl = 0;
                event.m_Type = kUsed;
                if (inside)
                {
                    state.m_OnGUIState.changed = true;
                    return true;
                }
            }
            break;
        case kMouseDrag:
            // The control that took the press also uses up drags, even when the mouse has left its
            // rectangle.
            if (eternal.hotControl == id)
                event.m_Type = kUsed;
            break;
        case kKeyDown:
            if (event.m_Character == kSpaceCharacter && state.m_KeyboardControl == id)
            {
                event.m_Type = kUsed;
                state.m_OnGUIState.changed = true;
                return true;
            }
            break;
        case kRepaint: DrawGUIStyleWithControlID(state, style, rect, content, id, on); break;
        default: break;
    }
    return false;
}
} // namespace

void DoGUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.GetEvent().m_Type != kRepaint)
        return;
    DrawGUIStyle(state, style, rect, content, false, false, false, false);
    if (content.tooltip.empty())
        return;
    const Vector2f& mouse = state.GetEvent().m_MousePosition;
    // The visible rectangle is checked too, so a part of the label that is clipped away gives no
    // tooltip.
    if (rect.Contains(mouse.x, mouse.y) && state.m_ClipState.GetVisibleRect().Contains(mouse.x, mouse.y))
        state.SetMouseTooltip(std::u16string(content.tooltip));
}

bool DoGUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Requested on every call, whatever the event type, before the handler looks at the event.
    const int id = state.GetControlIDWithRect(kGUIButtonHint, kGUIFocusNative, rect);
    return HandleClickable(state, rect, id, content, style, false);
}

bool DoGUIToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
                 const GUIStyle& style)
{
    // A click returns the flipped value; the caller has to store it and pass it back for the next
    // repaint to show it.
    return HandleClickable(state, rect, controlID, content, style, value) ? !value : value;
}
