// KavriEngine.Input: keys by code and by name, virtual axes and buttons, mouse buttons, position
// and wheel, the frame's text, touches and the joysticks' names. Arguments are checked here
// (codes, buttons, names, touch indexes raise ArgumentException); before the input manager
// exists every query reads idle and the setters do nothing. The desktop has no motion sensors:
// the acceleration is (0, 0, 0); the gyroscope, compass and location service are in
// KavriEngineInputSensors.cpp.
#include "Platform/Windows/Input/InputDevices.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
// What the scripts read of a touch (the managed Touch's fields in order).
struct ScriptingTouch
{
    // GetTouch fills this struct with a positional initializer, so a field added or moved here
    // must be added or moved there too.
    int32_t fingerId;
    Vector2f position;
    Vector2f startPosition;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};

// A managed AccelerationEvent's fields in order.
struct AccelerationReading
{
    Vector3f acceleration;
    float deltaTime;
};

// Null until the manager exists, so each query tests the result before using it. The pointer is
// const: setters take GetInputManagerPtr directly because they need to change the manager.
const InputManager* ReadInput() { return GetInputManagerPtr(); }

// Codes 1 to 569 are keys; 0 reads false; anything else is no key code.
template<class Query> bool KeyByCode(int key, Query query)
{
    // Tested before the manager is fetched, so a bad code raises even while there is no manager to
    // ask. Code 0 gets through here and is dealt with below.
    if (key < 0 || key >= kKeyCodeCount)
        Scripting::RaiseArgumentException("Invalid KeyCode enum.");
    const InputManager* input = ReadInput();
    // The order of the tests matters: key 0 stops before any query is made, and the null test must
    // come before the call through the member pointer.
    return key != 0 && input != nullptr && (input->*query)(key);
}

// Turns the name into a key code and then follows the same path as a query by code, so both forms
// give the same answer for the same key.
template<class Query> bool KeyByName(ICallString name, Query query)
{
    // Held in a local because its buffer is read twice, once for the lookup and once for the error
    // message.
    const KavriStr utf8 = name.ToUTF8();
    const int key = StringToKey(std::string(utf8.c_str()));
    // StringToKey's 0 means that no key has this name. Here that raises, whereas a script passing
    // the code 0 itself just reads false.
    if (key == 0)
        Scripting::RaiseArgumentException("Input Key named: %s is unknown", utf8.c_str());
    return KeyByCode(key, query);
}

// Mouse buttons are key codes in one unbroken run that starts at kMouseButtonFirstKey, so button 2
// is asked for as kMouseButtonFirstKey + 2 and needs no query of its own.
template<class Query> bool MouseButton(int button, Query query)
{
    // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails just as a
    // too large index does.
    if (unsigned(button) >= unsigned(kMouseButtonCount))
        Scripting::RaiseArgumentException("Invalid mouse button index.");
    return KeyByCode(kMouseButtonFirstKey + button, query);
}

// The ReadInput call inside decltype is never run; it only gives the compiler a type, so a null
// manager is not dereferenced there.
template<class Query> auto ByAxisName(ICallString name, Query query) -> decltype(query(*ReadInput(), ""))
{
    const InputManager* input = ReadInput();
    // Without a manager the result is a value-initialized one, 0 for a number and false for a
    // bool, and the name is not even converted. The UTF-8 temporary lives until the end of this
    // statement, so a query may read the pointer but must not keep it.
    return input != nullptr ? query(*input, name.ToUTF8().c_str()) : decltype(query(*input, ""))();
}

// Codes, names and mouse buttons share the same three InputManager queries (held, went down, went
// up); only the way to the key code differs.
bool Input_CUSTOM_GetKeyInt(int key) { return KeyByCode(key, &InputManager::GetKey); }
bool Input_CUSTOM_GetKeyDownInt(int key) { return KeyByCode(key, &InputManager::GetKeyDown); }
bool Input_CUSTOM_GetKeyUpInt(int key) { return KeyByCode(key, &InputManager::GetKeyUp); }
bool Input_CUSTOM_GetKeyString(ICallString name) { return KeyByName(name, &InputManager::GetKey); }
bool Input_CUSTOM_GetKeyDownString(ICallString name) { return KeyByName(name, &InputManager::GetKeyDown); }
bool Input_CUSTOM_GetKeyUpString(ICallString name) { return KeyByName(name, &InputManager::GetKeyUp); }

float Input_CUSTOM_GetAxis(ICallString name)
{
    // The lambda's return type becomes ByAxisName's, and so also decides which idle value a script
    // sees.
    return ByAxisName(name, [](const InputManager& input, const char* axis) { return input.GetAxis(axis); });
}

float Input_CUSTOM_GetAxisRaw(ICallString name)
{
    return ByAxisName(name, [](const InputManager& input, const char* axis) { return input.GetAxisRaw(axis); });
}

bool Input_CUSTOM_GetButton(ICallString name)
{
    return ByAxisName(name, [](const InputManager& input, const char* axis) { return input.GetButton(axis); });
}

bool Input_CUSTOM_GetButtonDown(ICallString name)
{
    return ByAxisName(name, [](const InputManager& input, const char* axis) { return input.GetButtonDown(axis); });
}

bool Input_CUSTOM_GetButtonUp(ICallString name)
{
    return ByAxisName(name, [](const InputManager& input, const char* axis) { return input.GetButtonUp(axis); });
}

bool Input_CUSTOM_GetMouseButton(int button) { return MouseButton(button, &InputManager::GetKey); }
bool Input_CUSTOM_GetMouseButtonDown(int button) { return MouseButton(button, &InputManager::GetKeyDown); }
bool Input_CUSTOM_GetMouseButtonUp(int button) { return MouseButton(button, &InputManager::GetKeyUp); }

void Input_CUSTOM_ResetInputAxes() { ResetInputAxes(); }

MonoArray* Input_CUSTOM_GetJoystickNames()
{
    // Held in a local, then copied name by name into KavriStr, the string type handed to the array
    // builder below. With no names an empty vector is passed on.
    const std::vector<std::string> names = InputDevicesGetJoystickNames();
    std::vector<KavriStr> strings;
    for (const std::string& name : names)
        strings.emplace_back(name.c_str());
    return StringVectorToManagedArray(strings);
}

bool Input_Get_Custom_PropAnyKey()
{
    const InputManager* input = ReadInput();
    return input != nullptr && input->GetAnyKey();
}

bool Input_Get_Custom_PropAnyKeyDown()
{
    const InputManager* input = ReadInput();
    return input != nullptr && input->GetAnyKeyThisFrame();
}

MonoString* Input_Get_Custom_PropInputString()
{
    const InputManager* input = ReadInput();
    // The c_str pointer is used within the same full expression, so it stays valid even if the
    // getter returns its string by value.
    return scripting_string_new(input != nullptr ? input->GetInputString().c_str() : "");
}

void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f& value)
{
    const InputManager* input = ReadInput();
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    // The manager's position has two components while scripts read three, so z is always 0.
    value = Vector3f(position.x, position.y, 0.0f);
}

void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector2f& value)
{
    const InputManager* input = ReadInput();
    value = input != nullptr ? input->GetMouseScrollDelta() : Vector2f(0.0f, 0.0f);
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    const InputManager* input = ReadInput();
    return scripting_string_new(input != nullptr ? input->GetCompositionString().c_str() : "");
}

bool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    const InputManager* input = ReadInput();
    return input != nullptr && input->GetSimulateMouseWithTouches();
}

void Input_Set_Custom_PropSimulateMouseWithTouches(bool simulate)
{
    // The pointer is tested and used in one step; without a manager the value is dropped, not
    // remembered for later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetSimulateMouseWithTouches(simulate);
}

bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    const InputManager* input = ReadInput();
    // Read through a helper that takes the manager, while the setter below writes to the manager
    // itself, so do not assume that the getter simply returns the last value set.
    return input != nullptr && GetEatKeyPressForScripts(*input);
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(bool eat)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetEatKeyPressOnTextFieldFocus(eat);
}

// The touch functions ask the input devices directly and do not go through InputManager, hence no
// null test here.
int Input_Get_Custom_PropTouchCount() { return InputDevicesGetTouchCount(); }

bool Input_Get_Custom_PropMultiTouchEnabled() { return InputDevicesGetMultiTouchEnabled(); }

void Input_Set_Custom_PropMultiTouchEnabled(bool enabled) { InputDevicesSetMultiTouchEnabled(enabled); }

void Input_CUSTOM_INTERNAL_CALL_GetTouch(int index, ScriptingTouch& touch)
{
    // Cleared before the checks, so the caller's struct holds defined values even when an
    // exception is raised.
    touch = ScriptingTouch{};
    // With two touches, 0 and 1 pass and 2 raises. The count is read anew on each call.
    if (index < 0 || index >= InputDevicesGetTouchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    TouchRecord found;
    // A second line of defence: the index was within the count, yet the device layer could not
    // deliver the touch. That is reported as an internal error, not as a bad argument.
    if (!InputDevicesGetTouch(index, found))
        Scripting::RaiseFormattedException("Internal error.");
    touch = ScriptingTouch{found.fingerId,  found.position, found.startPosition, found.deltaPosition,
                           found.deltaTime, found.tapCount, found.phase};
}

void Input_CUSTOM_INTERNAL_get_acceleration(Vector3f& value) { value = Vector3f(0.0f, 0.0f, 0.0f); }

int Input_Get_Custom_PropImeCompositionMode()
{
    const InputManager* input = ReadInput();
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

bool Input_Get_Custom_PropImeIsSelected()
{
    const InputManager* input = ReadInput();
    return input != nullptr && input->GetIMEIsSelected();
}

void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f& value)
{
    const InputManager* input = ReadInput();
    value = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f& value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(value);
}

// The desktop's sensors: no acceleration readings, an unknown orientation, no gyroscope.
int Input_Get_Custom_PropNoSensorCount() { return 0; }
bool Input_Get_Custom_PropNoSensorFlag() { return false; }
void Input_Set_Custom_PropCompensateSensors(bool) {}

// The reading is zeroed, then every index is out of bounds: there are no readings.
void Input_CUSTOM_INTERNAL_CALL_GetAccelerationEvent(int, AccelerationReading& reading)
{
    reading = AccelerationReading{};
    Scripting::RaiseArgumentException("Index out of bounds.");
}
} // namespace

#include "artifacts/generated/common/runtime/KavriEngineInputSensors.cpp"
