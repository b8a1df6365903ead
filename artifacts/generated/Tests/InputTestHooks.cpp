// Test-only internal calls of KavriBindingTests.InputTests: what the platform's input devices
// and the frame would do to the input manager (keys, joystick axes, the mouse, typed text, the
// frame's axis step).
#include "artifacts/generated/Tests/BindingTestHooks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"

namespace
{
void InputHooks_SetKey(int key, bool down) { GetInputManager().SetKeyState(key, down); }
void InputHooks_SetJoystick(int row, int axis, float value) { GetInputManager().SetJoystickPosition(row, axis, value); }
// The script passes the step's length itself, so axis results do not depend on real time.
void InputHooks_ProcessInput(float dt) { GetInputManager().ProcessInput(dt); }

void InputHooks_SetMouse(float x, float y, float wheelX, float wheelY)
{
    // Position and wheel go in together: a script that only moves the pointer still has to pass
    // wheel values.
    GetInputManager().SetMousePosition(Vector2f(x, y));
    GetInputManager().SetMouseScrollDelta(Vector2f(wheelX, wheelY));
}

// Appends, so text from several calls adds up. The UTF-8 temporary lives until the call returns,
// and a null character inside the text would end it early.
void InputHooks_Type(ICallString text) { GetInputManager().AppendInputString(text.ToUTF8().c_str()); }
} // namespace

// Mono finds these by namespace, class and method name, so this has to run before a script first
// calls one. The cast to a plain pointer drops the signature: if a parameter here differs from its
// managed declaration, nothing fails to compile and the arguments arrive wrong.
void RegisterInputTestHooks()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.InputTests::SetKey",
                                    reinterpret_cast<const void*>(&InputHooks_SetKey));
    MonoApi::mono_add_internal_call("KavriBindingTests.InputTests::SetJoystick",
                                    reinterpret_cast<const void*>(&InputHooks_SetJoystick));
    MonoApi::mono_add_internal_call("KavriBindingTests.InputTests::ProcessInput",
                                    reinterpret_cast<const void*>(&InputHooks_ProcessInput));
    MonoApi::mono_add_internal_call("KavriBindingTests.InputTests::SetMouse",
                                    reinterpret_cast<const void*>(&InputHooks_SetMouse));
    MonoApi::mono_add_internal_call("KavriBindingTests.InputTests::Type",
                                    reinterpret_cast<const void*>(&InputHooks_Type));
}
