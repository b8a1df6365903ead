// KavriEngine.GUI: the GUI state's colours and flags, the native controls (label, button,
// toggle), named controls, tooltips and windows. Every call runs inside OnGUI on the main thread.
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManagedCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"
#include "Runtime/Rendering/Drawing/GUIMaterials.h"
#include "Runtime/Shaders/Material.h"
#include "artifacts/generated/GUIContentBinding.h"

namespace
{
// Exposes the GUI state to scripts and forwards their control and window calls to the native GUI
// functions. Colours and flags are read and written directly in m_OnGUIState, with nothing cached
// here. For a control, the managed content is turned into a native record by FillStaticGUIRecord
// within the call, and the style arrives as a raw GUIStyle address that must not be null. Normal
// and modal windows share DoManagedGUIWindow and differ in the flags they pass.
const GUIStyle& GUIStyleArgument(void* style) { return *static_cast<const GUIStyle*>(style); }

// A null managed string becomes empty text. The borrowed view is copied into an owned string, so
// the result no longer depends on the managed string's memory.
std::u16string GUITextToUTF16(const ICallString& text)
{
    std::u16string_view view = text.IsNull() ? std::u16string_view() : BorrowManagedString(text.str);
    return std::u16string(view);
}

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value) { *value = GetGUIState().m_OnGUIState.color; }
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value) { GetGUIState().m_OnGUIState.color = *value; }
void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value) { *value = GetGUIState().m_OnGUIState.backgroundColor; }
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    GetGUIState().m_OnGUIState.backgroundColor = *value;
}
void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value) { *value = GetGUIState().m_OnGUIState.contentColor; }
void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value) { GetGUIState().m_OnGUIState.contentColor = *value; }
bool GUI_Get_Custom_PropChanged() { return GetGUIState().m_OnGUIState.changed; }
// Managed booleans arrive as a byte, and any nonzero value counts as true: 2 sets the flag just as
// 1 does.
void GUI_Set_Custom_PropChanged(uint8_t value) { GetGUIState().m_OnGUIState.changed = value != 0; }
bool GUI_Get_Custom_PropEnabled() { return GetGUIState().m_OnGUIState.enabled; }
void GUI_Set_Custom_PropEnabled(uint8_t value) { GetGUIState().m_OnGUIState.enabled = value != 0; }
int GUI_Get_Custom_PropDepth() { return GetGUIState().m_OnGUIState.depth; }
void GUI_Set_Custom_PropDepth(int value) { GetGUIState().m_OnGUIState.depth = value; }

MonoString* GUI_CUSTOM_Internal_GetTooltip()
{
    const OnGUIState& s = GetGUIState().m_OnGUIState;
    // The mouse tooltip wins over the keyboard one. The test is whether a string is held, not
    // whether it has characters, so a held empty mouse tooltip still hides the keyboard's. With
    // neither held, the script gets null.
    const std::u16string* chosen = s.mouseTooltip ? s.mouseTooltip.get() : s.keyboardTooltip.get();
    return chosen != nullptr ? NewManagedString(*chosen) : nullptr;
}

MonoString* GUI_CUSTOM_Internal_GetMouseTooltip()
{
    const OnGUIState& s = GetGUIState().m_OnGUIState;
    // There is no fallback to the keyboard tooltip here, so this can give null while
    // Internal_GetTooltip returns text.
    return s.mouseTooltip ? NewManagedString(*s.mouseTooltip) : nullptr;
}

void GUI_CUSTOM_Internal_SetTooltip(ICallString text)
{
    // Both tooltips get the same text. Setting one alone would let Internal_GetTooltip and the
    // keyboard tooltip disagree. A null argument is passed on as empty text.
    const std::u16string value = GUITextToUTF16(text);
    GetGUIState().SetMouseTooltip(value);
    GetGUIState().SetKeyboardTooltip(value);
}

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* style)
{
    DoGUILabel(GetGUIState(), *position, FillStaticGUIRecord(content), GUIStyleArgument(style));
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, void* style)
{
    return DoGUIButton(GetGUIState(), *position, FillStaticGUIRecord(content), GUIStyleArgument(style));
}

bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int id, uint8_t value, MonoObject* content, void* style)
{
    // The caller supplies the control id here, whereas label and button pass none.
    return DoGUIToggle(GetGUIState(), *position, id, value != 0, FillStaticGUIRecord(content), GUIStyleArgument(style));
}

void GUI_CUSTOM_InitializeGUIClipTexture() { InitGUIClipTexture(); }

MonoObject* GUI_Get_Custom_PropBlendMaterial() { return Scripting::ScriptingWrapperFor(GetGUIClipMaterial()); }
MonoObject* GUI_Get_Custom_PropBlitMaterial() { return Scripting::ScriptingWrapperFor(GetGUIBlitMaterial()); }

void GUI_CUSTOM_SetNextControlName(ICallString name)
{
    GetGUIState().SetNameOfNextKeyboardControl(name.AsUTF8().c_str());
}

MonoString* GUI_CUSTOM_GetNameOfFocusedControl()
{
    return scripting_string_new(GetGUIState().GetNameOfFocusedControl().c_str());
}

void GUI_CUSTOM_FocusControl(ICallString name) { GetGUIState().FocusKeyboardControl(name.AsUTF8().c_str()); }

bool GUI_Get_Custom_PropUsePageScrollbars() { return true; }
void GUI_CUSTOM_InternalRepaintEditorWindow() {}

// Common path of both window calls. The script's function is wrapped together with its skin and
// style into a native window function, and the rectangle DoGUIWindow returns is written to result.
// C++ leaves open whether the window function is created or the title record filled first, so
// neither step may rely on the other.
void DoManagedGUIWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title, MonoObject* style,
                        MonoObject* skin, bool forceRect, bool modal, Rectf* result)
{
    // The window function receives both the managed style and the native record behind it, so the
    // two must belong to the same style object.
    const GUIStyle* nativeStyle = static_cast<const GUIStyle*>(GetWrappedNativeValue(style));
    *result =
        DoGUIWindow(GetGUIState(), id, *clientRect, CreateManagedGUIWindowFunction(function, skin, style, nativeStyle),
                    FillStaticGUIRecord(title), forceRect, modal);
}

void GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
                                       MonoObject* style, MonoObject* skin, uint8_t forceRect, Rectf* result)
{
    DoManagedGUIWindow(id, clientRect, function, title, style, skin, forceRect != 0, false, result);
}

void GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, MonoObject* function, MonoObject* content,
                                            MonoObject* style, MonoObject* skin, Rectf* result)
{
    // A modal window has no forceRect argument: it is fixed to true, along with the modal flag.
    DoManagedGUIWindow(id, clientRect, function, content, style, skin, true, true, result);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* position) { DragGUIWindow(GetGUIState(), *position); }

void GUI_CUSTOM_BringWindowToFront(int id)
{
    // The window state may not exist yet; the call then does nothing.
    if (GUIWindowState* windows = GetGUIState().m_WindowState)
        windows->BringWindowToFront(id);
}

void GUI_CUSTOM_BringWindowToBack(int id)
{
    if (GUIWindowState* windows = GetGUIState().m_WindowState)
        windows->BringWindowToBack(id);
}

void GUI_CUSTOM_FocusWindow(int id) { GetGUIState().FocusWindow(id); }
// The id -1 stands for no window, so scripts should not use it as the id of a real one.
void GUI_CUSTOM_UnfocusWindow() { GetGUIState().FocusWindow(-1); }
void GUI_CUSTOM_Internal_BeginWindows() { BeginGUIWindows(GetGUIState(), false, true); }
void GUI_CUSTOM_Internal_EndWindows() { EndGUIWindows(GetGUIState(), true); }
} // namespace
