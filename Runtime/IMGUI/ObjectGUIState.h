#pragma once
// The control IDs of one script (or one GUI window): the hints its controls asked for in order,
// kept across frames, so that the same sequence of controls gets the same IDs on every event,
// and the bookkeeping of one key-down pass that lets Tab move keyboard focus to the next or
// previous focusable control. Main thread only.
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"

enum GUIFocusType
{
    kGUIFocusNative = 0, // not keyboard focusable
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2, // not focusable, and leaves a pending control name alone
};

inline bool IsKeyboardFocusable(int focusType) { return focusType != kGUIFocusNative && focusType != kGUIFocusPassive; }

// What one ID request sees of the GUI state.
struct GUIControlIDContext
{
    int eventType;
    bool enabled;
    int keyboardControl;
    int* nextControlID; // the process-wide counter, incremented for every new ID
};

class ObjectGUIState
{
public:
    struct Entry
    {
        int hint;
        int id;
        bool focusable;
        Rectf rect;
    };

    // Start of one OnGUI call: the position goes back to the first entry, the focus bookkeeping
    // restarts; the list stays.
    void BeginOnGUI();
    int GetControlID(const GUIControlIDContext& context, int hint, int focusType);
    // As GetControlID; also stores the rect of a focusable control outside layout passes.
    int GetControlIDWithRect(const GUIControlIDContext& context, int hint, int focusType, const Rectf& rect);

    int GetFirstFocusable() const { return m_FirstFocusable; }
    int GetLastFocusable() const { return m_LastFocusable; }
    int GetPreviousFocusable() const { return m_PreviousFocusable; }
    int GetNextFocusable() const { return m_NextFocusable; }
    bool HasFocusedControl() const { return m_HasFocused; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    // The index of the entry matched or appended, -1 on a used event.
    int Find(const GUIControlIDContext& context, int hint, int focusType);

    enum FocusState
    {
        kFocusNotMet = 1,
        kFocusJustMet = 2,
        kFocusNextRecorded = 3
    };
    int m_FocusState = kFocusNotMet;
    int m_FirstFocusable = -1;
    int m_LastFocusable = -1;
    int m_PreviousFocusable = -1;
    int m_NextFocusable = -1;
    bool m_HasFocused = false;
    std::vector<Entry> m_Entries;
    size_t m_Position = 0;
};

// Tab handling over the object states in front-to-back order: the next (or previous) focusable
// control after the focused one, wrapping from script to script; 0 when there is none.
int CycleKeyboardFocus(const std::vector<ObjectGUIState*>& states, bool forward);
