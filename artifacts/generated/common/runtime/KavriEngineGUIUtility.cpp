// KavriEngine.GUIUtility and GUIClip: control IDs, hot and keyboard control, the built-in skin,
// and the clip stack with its matrix. Rectangles, points and matrices travel by reference.
#include <string>
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindowState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"

namespace
{
// Passes script calls on to the shared GUI state that GetGUIState() returns. Hot control and the
// permanent ID counter sit in its m_Eternal part, while keyboard control, nesting depth and the
// mouse-used flag sit in the state itself. Clip functions reach the same state through
// StateGUIClip(), and those that change the clip also hand over the current event. The copy buffer
// and the skin table live outside that state, as function statics, and text field input belongs to
// the input manager.
const char* const kBuiltinSkinName = "GameSkin/GameSkin.guiskin";

// The player has no system clipboard service: copies stay within the process.
std::string& GUICopyBuffer()
{
    // Built on the first call and kept until the process ends. Getter and setter share this one
    // string because it is returned by reference.
    static std::string s_Text;
    return s_Text;
}

// Slot 0: the built-in skin, looked up on first use (again when it no longer resolves).
MonoObject* GetBuiltinGUISkin(int index)
{
    // Only slot 0 is filled here. The slots hold object references rather than raw pointers, so
    // the skin is resolved again at each call.
    static PPtr<MonoBehaviour> s_Skins[3];
    if (index < 0 || index > 2)
        return nullptr;
    // The lookup runs only while the slot's ID is 0. A call made before the resource manager is
    // ready leaves the ID at 0 and returns null, so a later call tries again.
    if (index == 0 && s_Skins[0].GetInstanceID() == 0 && IsBuiltinResourceManagerInitialized())
        s_Skins[0] = PPtr<MonoBehaviour>(
            GetBuiltinResourceManager().FindResourceByName(ClassID(MonoBehaviour), kBuiltinSkinName));
    MonoBehaviour* skin = s_Skins[index];
    if (skin == nullptr)
        return nullptr;
    return skin->GetInstance();
}

int GUIUtility_CUSTOM_GetControlID(int hint, int focusType) { return GetGUIState().GetControlID(hint, focusType); }

int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf* rect)
{
    // The rectangle must be present, since it is dereferenced as it comes.
    return GetGUIState().GetControlIDWithRect(hint, focusType, *rect);
}

// Post-increment hands out the present value and then advances: with the counter at 100 the caller
// gets 100 and the next one 101.
int GUIUtility_CUSTOM_GetPermanentControlID() { return GetGUIState().m_Eternal->nextControlID++; }
int GUIUtility_CUSTOM_Internal_GetHotControl() { return GetGUIState().m_Eternal->hotControl; }
void GUIUtility_CUSTOM_Internal_SetHotControl(int value) { GetGUIState().m_Eternal->hotControl = value; }
void GUIUtility_CUSTOM_UpdateUndoName() {}
int GUIUtility_Get_Custom_PropKeyboardControl() { return GetGUIState().m_KeyboardControl; }
void GUIUtility_Set_Custom_PropKeyboardControl(int value) { GetGUIState().m_KeyboardControl = value; }
void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(uint8_t value)
{
    // Flags arrive from managed code as a byte, and every non-zero value counts as true.
    GUIManager::SetDidGUIWindowsEatLastEvent(value != 0);
}
MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer() { return scripting_string_new(GUICopyBuffer().c_str()); }
// The UTF-8 text is a temporary, so it is copied into the buffer within this statement. Going
// through c_str() ends the copy at the first zero character.
void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString text) { GUICopyBuffer() = text.AsUTF8().c_str(); }
// The argument is ignored: the default skin is slot 0 whatever is passed.
MonoObject* GUIUtility_CUSTOM_Internal_GetDefaultSkin(int) { return GetBuiltinGUISkin(0); }
MonoObject* GUIUtility_CUSTOM_Internal_GetBuiltinSkin(int index) { return GetBuiltinGUISkin(index); }
void GUIUtility_CUSTOM_Internal_ExitGUI() {}
int GUIUtility_CUSTOM_Internal_GetGUIDepth() { return GetGUIState().m_OnGUINesting; }
bool GUIUtility_Get_Custom_PropMouseUsed() { return GetGUIState().m_MouseUsed; }
void GUIUtility_Set_Custom_PropMouseUsed(uint8_t value) { GetGUIState().m_MouseUsed = value != 0; }
bool GUIUtility_Get_Custom_PropHasModalWindow() { return HasModalGUIWindow(GetGUIState()); }

bool GUIUtility_Get_Custom_PropTextFieldInput()
{
    // Without an input manager the getter answers false and the setter drops the value.
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void GUIUtility_Set_Custom_PropTextFieldInput(uint8_t value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value != 0);
}

GUIClipState& StateGUIClip() { return GetGUIState().m_ClipState; }
InputEvent& CurrentGUIEvent() { return GetGUIState().GetEvent(); }

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                       const Vector2f* renderOffset, uint8_t resetOffset)
{
    // Push, Pop, Reapply and SetMatrix take the current event along with the clip change. The
    // functions that only query or convert do not need it.
    StateGUIClip().Push(CurrentGUIEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop() { StateGUIClip().Pop(CurrentGUIEvent()); }
void GUIClip_CUSTOM_GetTopRect(Rectf* result) { *result = StateGUIClip().GetTopRect(); }
bool GUIClip_Get_Custom_PropEnabled() { return StateGUIClip().GetEnabled(); }
// The pointer serves as both input and output: the old point is read as the argument before the
// result overwrites it. The three other clip conversions work the same way.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = StateGUIClip().Unclip(*point); }
void GUIClip_Get_Custom_PropTopmostRect(Rectf* result) { *result = StateGUIClip().GetTopmostRect(); }
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect) { *rect = StateGUIClip().UnclipRect(*rect); }
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point) { *point = StateGUIClip().Clip(*point); }
void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(Rectf* rect) { *rect = StateGUIClip().ClipRect(*rect); }
void GUIClip_CUSTOM_Reapply() { StateGUIClip().Reapply(CurrentGUIEvent()); }
void GUIClip_CUSTOM_GetMatrix(Matrix4x4f* result) { *result = StateGUIClip().GetMatrix(); }
void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    StateGUIClip().SetMatrix(CurrentGUIEvent(), *matrix);
}
void GUIClip_Get_Custom_PropVisibleRect(Rectf* result) { *result = StateGUIClip().GetVisibleRect(); }
void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2f* result)
{
    *result = StateGUIClip().GetAbsoluteMousePosition();
}
} // namespace
