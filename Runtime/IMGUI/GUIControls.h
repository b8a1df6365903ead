#pragma once
// The three controls with native handlers: label, button and toggle. Each reads the GUI state's
// current event as the control sees it, takes or releases the hot control, uses the event, and
// draws on repaint.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"

class GUIState;

// The hint of every button's control ID.
const int kGUIButtonHint = 2001146706;

void DoGUILabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
// True when the button was clicked (mouse up inside after a mouse down inside, or space while
// it has keyboard focus).
bool DoGUIButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoGUIToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content,
                 const GUIStyle& style);
