// KavriEngine.GUILayoutUtility: the window rectangles the managed layout reads and moves.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"

namespace
{
void GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int id, Rectf* result)
{
    *result = GetGUIWindowRect(GetGUIState(), id);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf* rect)
{
    MoveGUIWindow(GetGUIState(), id, *rect);
}

void GUILayoutUtility_CUSTOM_GetWindowsBounds(Rectf* result) { *result = GetGUIWindowsBounds(GetGUIState()); }
} // namespace
