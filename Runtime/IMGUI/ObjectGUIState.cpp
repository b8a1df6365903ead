/*
 * Gives controls the same ID from one event to the next by matching their hints, in call order,
 * against the entries kept from earlier passes. During a key down pass it also records the
 * focusable controls around the focused one, which CycleKeyboardFocus then uses to move the focus
 * across several states. BeginOnGUI must start each pass, since it rewinds the search and clears
 * that record.
 */
#include "Runtime/IMGUI/ObjectGUIState.h"

#include "Runtime/Input/InputEvent.h"

void ObjectGUIState::BeginOnGUI()
{
    m_Position = 0;
    m_FirstFocusable = m_LastFocusable = m_PreviousFocusable = m_NextFocusable = -1;
    m_HasFocused = false;
    m_FocusState = kFocusNotMet;
}

int ObjectGUIState::Find(const GUIControlIDContext& context, int hint, int focusType)
{
    if (context.eventType == kUsed)
        return -1;
    const bool focusable = IsKeyboardFocusable(focusType);
    int index = -1;
    // The search starts after the last match, so equal hints get separate entries. With hints A,
    // B, C, asking for A and then C skips B and keeps C's ID. An unknown hint is appended and
    // moves the position to the end, so later requests in that pass append too.
    for (size_t i = m_Position; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].hint == hint)
        {
            index = int(i);
            break;
        }
    }
    if (index < 0)
    {
        const int id = (*context.nextControlID)++;
        m_Entries.push_back(Entry{hint, id, focusable, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
        index = int(m_Entries.size()) - 1;
    }
    m_Position = size_t(index) + 1;
    const int id = m_Entries[size_t(index)].id;
    if (context.eventType == kKeyDown && context.enabled && focusable)
    {
        // With focusable IDs 5, 6, 7 and 6 focused, this records first 5, previous 5, next 7 and
        // last 7. Without a focused control, next stays -1.
        if (m_FocusState == kFocusNotMet)
        {
            if (m_FirstFocusable == -1)
                m_FirstFocusable = id;
            if (id == context.keyboardControl)
            {
                m_FocusState = kFocusJustMet;
                m_HasFocused = true;
            }
            else
                m_PreviousFocusable = id;
        }
        else if (m_FocusState == kFocusJustMet)
        {
            m_NextFocusable = id;
            m_FocusState = kFocusNextRecorded;
        }
        m_LastFocusable = id;
    }
    return index;
}

int ObjectGUIState::GetControlID(const GUIControlIDContext& context, int hint, int focusType)
{
    const int index = Find(context, hint, focusType);
    return index < 0 ? -1 : m_Entries[size_t(index)].id;
}

int ObjectGUIState::GetControlIDWithRect(const GUIControlIDContext& context, int hint, int focusType, const Rectf& rect)
{
    const int index = Find(context, hint, focusType);
    if (index < 0)
        return -1;
    Entry& entry = m_Entries[size_t(index)];
    if (context.eventType != kLayout && entry.focusable)
        entry.rect = rect;
    return entry.id;
}

// Returns the ID to focus, or 0 when no state recorded a focusable control. A neighbour inside the
// focused state comes first; otherwise the other states are tried in order, ending with the
// focused one, so the focus wraps round.
int CycleKeyboardFocus(const std::vector<ObjectGUIState*>& states, bool forward)
{
    const int count = int(states.size());
    if (count == 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < count; ++i)
    {
        if (states[size_t(i)]->HasFocusedControl())
        {
            focused = i;
            break;
        }
    }
    if (forward)
    {
        if (focused >= 0 && states[size_t(focused)]->GetNextFocusable() != -1)
            return states[size_t(focused)]->GetNextFocusable();
        const int start = focused >= 0 ? (focused + 1) % count : 0;
        int index = start;
        do
        {
            if (states[size_t(index)]->GetFirstFocusable() != -1)
                return states[size_t(index)]->GetFirstFocusable();
            index = (index + 1) % count;
        } while (index != start);
        return 0;
    }
    if (focused >= 0 && states[size_t(focused)]->GetPreviousFocusable() != -1)
        return states[size_t(focused)]->GetPreviousFocusable();
    // Q - 1, Q - 2, ... wrapping round to Q itself; without Q from the last state to the first.
    const int start = focused >= 0 ? focused : count;
    for (int steps = 1; steps <= count; ++steps)
    {
        // Adding count keeps the index from going negative, as % keeps the sign in C++. With 3
        // states and state 1 focused, the order is 0, 2, 1.
        const int index = ((start - steps) % count + count) % count;
        if (states[size_t(index)]->GetLastFocusable() != -1)
            return states[size_t(index)]->GetLastFocusable();
    }
    return 0;
}
