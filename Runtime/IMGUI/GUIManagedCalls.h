#pragma once
// The immediate-mode GUI's calls into managed code: the scripts' OnGUI (MonoBehaviour components
// in the scripting layer's GUI list) and the window functions scripts declare (the event the
// managed side treats as current: GUIManagedEvent.h). Without a scripting runtime each call does
// nothing.
#include <memory>
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindow.h"
#include "Runtime/Mono/MonoTypes.h"

// The script components with OnGUI, each run through "GUIUtility"."BeginGUI", its OnGUI and
// "GUIUtility"."EndGUI" with the GUI state's begin and end around them.
std::unique_ptr<GUIScriptSource> CreateMonoGUIScriptSource();

// A window declared by a script: the managed delegate, skin and style held by strong handles
// until the window releases its function; the style's native record drawn as the frame.
std::unique_ptr<GUIWindowFunction> CreateManagedGUIWindowFunction(MonoObject* function, MonoObject* skin,
                                                                  MonoObject* style, const GUIStyle* nativeStyle);
