/*
 * Holds the input state that devices write and scripts query, and saves the axis settings. Within
 * a frame, the setters record transitions, ProcessInput merges the joysticks and steps the axes,
 * queries read the result, and InputEndFrame drops what belonged to that frame alone. Ending the
 * frame before the axes have stepped would lose short key taps and mouse movement. Queries by name
 * scan all axes, since names may repeat.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

namespace
{
// A key code stored as its name: "" for 0 or a code without a name; unknown names read as 0.
template<class TransferFunction> void TransferKeyName(TransferFunction& transfer, int32_t& key, const char* name)
{
    // Storing names keeps the saved settings independent of the numeric key codes. On writing, key
    // itself is left untouched.
    KavriStr text(KeyToString(key).c_str());
    transfer.Transfer(text, name, kMetaStoredHint);
    if (transfer.IsReading())
        key = StringToKey(std::string(text.c_str()));
}

// The manager's own state as the axes read it.
class ManagerAxisSource final : public InputAxisSource
{
public:
    explicit ManagerAxisSource(const InputManager& input) : m_Input(input) {}
    bool GetKey(int key) const override { return m_Input.GetKey(key); }
    Vector2f GetMouseDelta() const override { return m_Input.GetMouseDelta(); }
    Vector2f GetMouseScrollDelta() const override { return m_Input.GetMouseScrollDelta(); }
    float GetJoystickPosition(int row, int axis) const override { return m_Input.GetJoystickPosition(row, axis); }

private:
    const InputManager& m_Input;
};
} // namespace

template<class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    // This version belongs to the axis layout and is counted apart from the one in
    // InputManager::Transfer. m_Value and m_RawValue are not stored, being state of the running
    // game.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, negativeButton, "negativeButton");
    TransferKeyName(transfer, positiveButton, "positiveButton");
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kMetaStoredHint);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Pads after the two bools so that the following integers start on an aligned offset.
    transfer.Align();
    transfer.Transfer(type, "type", kMetaStoredHint);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
INSTANTIATE_TEMPLATE_TRANSFER(InputAxis)

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_MouseDelta(0.0f, 0.0f), m_MouseScrollDelta(0.0f, 0.0f),
      m_MousePosition(0.0f, 0.0f), m_JoystickPositions{}, m_CompositionCursorPos(0.0f, 0.0f), m_TextFieldInput(false),
      m_EatKeyPressOnTextFieldFocus(true), m_IMECompositionMode(0), m_IMEIsSelected(false), m_ShouldQuit(false),
      m_SimulateMouseWithTouches(true)
{
    MakeDefault();
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault appends, so without this clear a reset would leave the old axes in place beside
    // the 18 defaults.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::MakeDefault()
{
    const std::vector<InputAxis> axes = MakeDefaultInputAxes();
    m_Axes.insert(m_Axes.end(), axes.begin(), axes.end());
}

void InputManager::AddSubmitAndCancelAxes() { AppendSubmitAndCancelAxes(m_Axes); }

template<class Read> float InputManager::Strongest(const char* name, Read read) const
{
    float best = 0.0f;
    bool found = false;
    for (const InputAxis& axis : m_Axes)
        if (std::strcmp(axis.m_Name.c_str(), name) == 0)
        {
            const float value = read(axis);
            // Compares magnitudes but keeps the sign: 0.5 from keys and -0.8 from a stick give
            // -0.8. The strict comparison lets the earlier axis win a tie, so the order of m_Axes
            // matters.
            if (!found || std::fabs(value) > std::fabs(best))
                best = value;
            found = true;
        }
    return best;
}

float InputManager::GetAxis(const char* name) const
{
    return Strongest(name, [](const InputAxis& axis) { return axis.m_Value; });
}

float InputManager::GetAxisRaw(const char* name) const
{
    // Mouse and joystick axes answer with m_Value, so sensitivity and dead zone still apply to
    // them; only the key ramp is bypassed.
    return Strongest(
        name, [](const InputAxis& axis) { return axis.type == kKeyOrMouseButton ? axis.m_RawValue : axis.m_Value; });
}

template<class Test> bool InputManager::AnyKeyOf(const char* name, bool keyAxesOnly, Test test) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (std::strcmp(axis.m_Name.c_str(), name) != 0 || (keyAxesOnly && axis.type != kKeyOrMouseButton))
            continue;
        // Unused slots hold 0 and are tested like the others. Key code 0 must therefore never be
        // set as down, or each axis with a free slot would read as pressed.
        if (test(axis.positiveButton) || test(axis.negativeButton) || test(axis.altPositiveButton) ||
            test(axis.altNegativeButton))
            return true;
    }
    return false;
}

bool InputManager::GetButton(const char* name) const
{
    return AnyKeyOf(name, false, [this](int key) { return GetKey(key); });
}

bool InputManager::GetButtonDown(const char* name) const
{
    return AnyKeyOf(name, true, [this](int key) { return GetKeyDown(key); });
}

bool InputManager::GetButtonUp(const char* name) const
{
    // Releasing one of two held keys already counts as up, while GetButton stays true through the
    // other key.
    return AnyKeyOf(name, true, [this](int key) { return GetKeyUp(key); });
}

bool InputManager::HasAxis(const char* name) const
{
    for (const InputAxis& axis : m_Axes)
        if (std::strcmp(axis.m_Name.c_str(), name) == 0)
            return true;
    return false;
}

bool InputManager::FindKeyDownThisFrame(int& key) const
{
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        // Skipped so that a press also recorded under a specific joystick's code is reported by
        // that code. When nothing qualifies, key is left unchanged.
        if (code >= kJoystickButtonFirstKey && code < kJoystickButtonFirstKey + kJoystickButtonsPerJoystick)
            continue;
        if (m_ThisFrameKeyDown[size_t(code)])
        {
            key = code;
            return true;
        }
    }
    return false;
}

void InputManager::SetKeyState(int key, bool down)
{
    if (!InRange(key))
        return;
    const size_t bit = size_t(key);
    // Both tests compare against the old state, so m_CurrentKeyState must be updated last. A press
    // and release within one frame sets both the down and up bits, and GetKey still reports the
    // key through the down bit.
    if (down && !m_CurrentKeyState[bit])
        m_ThisFrameKeyDown.set(bit);
    if (!down && m_CurrentKeyState[bit])
        m_ThisFrameKeyUp.set(bit);
    m_CurrentKeyState.set(bit, down);
}

void InputManager::SetJoystickPosition(int row, int axis, float value)
{
    // A value written to row 0 lasts only until the next ProcessInput, which rebuilds that row.
    if (row >= 0 && row < kJoystickRows && axis >= 0 && axis < kJoystickAxes)
        m_JoystickPositions[size_t(row)][size_t(axis)] = value;
}

float InputManager::GetJoystickPosition(int row, int axis) const
{
    if (row >= 0 && row < kJoystickRows && axis >= 0 && axis < kJoystickAxes)
        return m_JoystickPositions[size_t(row)][size_t(axis)];
    return 0.0f;
}

void InputManager::ProcessInput(float dt)
{
    auto& merged = m_JoystickPositions[0];
    // Row 0 has to start from zero, or an old peak would outlast the stick's return to rest. The
    // merge keeps signs, so -0.7 beats 0.5, and it runs before the axes because those with joyNum
    // 0 read this row.
    merged.fill(0.0f);
    for (size_t row = 1; row < kJoystickRows; ++row)
        for (size_t axis = 0; axis < kJoystickAxes; ++axis)
            if (std::fabs(m_JoystickPositions[row][axis]) > std::fabs(merged[axis]))
                merged[axis] = m_JoystickPositions[row][axis];
    const ManagerAxisSource source(*this);
    for (InputAxis& axis : m_Axes)
        axis.Update(source, dt);
}

void InputManager::InputEndFrame()
{
    // Held keys and joystick values stay, since they remain true until a device reports a change.
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_MouseScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.m_Value = 0.0f;
        axis.m_RawValue = 0.0f;
    }
    // Held keys are forgotten without recording an up. If a key is still physically down, its
    // later release records nothing, and a further down report counts as a new press.
    m_CurrentKeyState.reset();
    m_ThisFrameKeyDown.reset();
    m_ThisFrameKeyUp.reset();
    for (auto& row : m_JoystickPositions)
        row.fill(0.0f);
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_MouseScrollDelta = Vector2f(0.0f, 0.0f);
}

template<class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kMetaStoredHint);
    // Runs after the stored axes are read, so the three axes join the loaded list. Writing skips
    // it, as does reading version 2, whose list is taken as stored.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        AddSubmitAndCancelAxes();
}

IMPLEMENT_REGISTER_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManagerPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kInputManager);
    // The class is checked before the cast, so a slot holding some other object yields null
    // instead of a wrongly typed pointer.
    return object != nullptr && object->GetClassID() == ClassID(InputManager) ? static_cast<InputManager*>(object)
                                                                              : nullptr;
}

// Requires the manager to exist; code that may run earlier or later should use GetInputManagerPtr
// and test for null.
InputManager& GetInputManager() { return *GetInputManagerPtr(); }

void RegisterInputClasses() { SetClassRegistrations({{ClassID(InputManager), &RegisterClass_InputManager}}); }

namespace
{
InputDevicesDiscardFunction s_DiscardInputDevices = nullptr;
}

void SetInputDevicesDiscardHook(InputDevicesDiscardFunction discard) { s_DiscardInputDevices = discard; }

void ResetInputAxes()
{
    // The devices go first, so anything they change in the manager while discarding is cleared by
    // ResetInput as well.
    if (s_DiscardInputDevices != nullptr)
        s_DiscardInputDevices();
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInput();
}
