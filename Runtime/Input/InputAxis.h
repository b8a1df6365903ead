#pragma once
// One named virtual axis: keys that drive it toward +1 or -1 with a ramp (kind 0), the mouse's
// movement or wheel (kind 1), or one joystick axis with a dead zone (kind 2). Several axes may
// share a name; the input manager answers the strongest of them. An axis steps from what an
// InputAxisSource tells of the frame's input (the input manager gives its own state).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Vector2.h"

// What an axis reads of one frame's input.
class InputAxisSource
{
public:
    virtual ~InputAxisSource() = default;
    // Held or gone down this frame (key codes, KeyCodes.h); out-of-range codes read false.
    virtual bool GetKey(int key) const = 0;
    // This frame's mouse movement (y upward) and wheel (x horizontal, y vertical).
    virtual Vector2f GetMouseDelta() const = 0;
    virtual Vector2f GetMouseScrollDelta() const = 0;
    // Row 0 the strongest of all joysticks, rows 1 to 11 one each; 0 outside the table.
    virtual float GetJoystickPosition(int row, int axis) const = 0;
};

enum InputAxisKind : int32_t
{
    kKeyOrMouseButton = 0,
    kMouseMovement = 1,
    kJoystickAxis = 2,
};

struct InputAxis
{
    KavriStr m_Name;
    KavriStr descriptiveName;
    KavriStr descriptiveNegativeName;
    int32_t positiveButton = 0; // key codes; 0: none
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // 0 all joysticks, 1 to 11 one joystick
    int32_t type = kKeyOrMouseButton;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
    int32_t axis = 0;         // mouse: 0 x, 1 y, 2 vertical wheel, 3 horizontal wheel; joystick: 0 to 19
    float gravity = 0.0f;     // per second, back toward 0 (keys)
    float dead = 0.001f;      // dead zone (joystick)
    float sensitivity = 0.1f; // per second toward the target (keys), scale (mouse, joystick)
    bool snap = false;        // a key axis jumps to 0 when the opposite key is pressed
    bool invert = false;

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void MakeDigitalAxis(int positive, int negative, int altPositive, int altNegative);
    void MakeButtonAxis(int positive, int altPositive);
    void MakeMouseAxis(int index);
    void MakeJoystickAxis(int index);

    // One frame's step; dt in seconds.
    void Update(const InputAxisSource& input, float dt);
    // The name shown for one direction.
    KavriStr GetDescriptiveName(bool negative) const;
    bool HasNegativeKey() const { return negativeButton != 0 || altNegativeButton != 0; }
};

// The 18 axes of a game that names none ("Horizontal", "Vertical", "Fire1" to "Fire3", "Jump",
// the three mouse axes, the joystick's "Horizontal" and "Vertical" (inverted), the joystick's
// "Fire1" to "Jump", then "Submit", "Submit" and "Cancel").
std::vector<InputAxis> MakeDefaultInputAxes();
// The last three of those, which stored settings of version 1 lack.
void AppendSubmitAndCancelAxes(std::vector<InputAxis>& axes);
