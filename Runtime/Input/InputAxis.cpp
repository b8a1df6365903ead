/*
 * Builds input axes and advances them one frame at a time. The Make functions lay a type and its
 * tuning over the field defaults, and Update picks a branch by that type: key axes integrate from
 * the previous m_Value, while mouse and joystick axes compute it afresh from the source. The
 * default table at the end combines these builders and gives several axes the same name, so that
 * keys and a joystick can drive one control.
 */
#include "Runtime/Input/InputAxis.h"

#include <algorithm>
#include "Runtime/Input/KeyCodes.h"

namespace
{
InputAxis NamedAxis(const char* name)
{
    InputAxis axis;
    axis.m_Name = name;
    return axis;
}

InputAxis DigitalAxis(const char* name, const char* positive, const char* negative, const char* altPositive,
                      const char* altNegative)
{
    InputAxis axis = NamedAxis(name);
    axis.MakeDigitalAxis(StringToKey(positive), StringToKey(negative), StringToKey(altPositive),
                         StringToKey(altNegative));
    return axis;
}

InputAxis ButtonAxis(const char* name, const char* positive, const char* altPositive)
{
    InputAxis axis = NamedAxis(name);
    axis.MakeButtonAxis(StringToKey(positive), StringToKey(altPositive));
    return axis;
}

InputAxis MouseAxis(const char* name, int index)
{
    InputAxis axis = NamedAxis(name);
    axis.MakeMouseAxis(index);
    return axis;
}

InputAxis JoystickAxis(const char* name, int index, bool invert)
{
    InputAxis axis = NamedAxis(name);
    axis.MakeJoystickAxis(index);
    // Must follow MakeJoystickAxis, which sets invert to false and would wipe the flag.
    axis.invert = invert;
    return axis;
}
// The ramp of a key axis toward the pressed direction (+1 or -1).
double RampToward(const InputAxis& axis, double value, double direction, double dt)
{
    // Multiplying by direction makes the value negative when it lies on the opposite side, so one
    // test serves both directions. Snapping uses up the whole step: at -0.5 with +1 pressed the
    // value becomes 0 now and starts to climb in the next frame.
    if (axis.snap && value * direction < 0.0)
        value = 0.0;
    else
        value += direction * axis.sensitivity * dt;
    // Without snap, a value still on the opposite side also gets the gravity pull. With
    // sensitivity and gravity 3 and dt 0.1, -0.5 goes to -0.2 and then to 0.1.
    if (value * direction < 0.0)
        value += direction * axis.gravity * dt;
    // Stops the ramp at exactly +1 or -1, however large dt or the sensitivity is.
    if (value * direction >= 1.0)
        value = direction;
    return value;
}

double FallBack(const InputAxis& axis, double value, double dt)
{
    // Zero gravity means the axis keeps its value after the keys are released.
    if (axis.gravity == 0.0f)
        return value;
    // The limit at 0 prevents overshoot: 0.2 with gravity 3 and dt 0.1 would otherwise end at -0.1
    // and swing back and forth.
    if (value > 0.0)
        return std::max(value - axis.gravity * dt, 0.0);
    if (value < 0.0)
        return std::min(value + axis.gravity * dt, 0.0);
    return value;
}

// Rescales what lies beyond the dead zone so the output starts from 0 at its edge instead of
// jumping. With dead 0.19, an input of 0.595 gives 0.405 / 0.81 = 0.5, and 1 still gives 1.
float DeadZoned(float scaled, float dead)
{
    if (scaled > 1.0f)
        return 1.0f;
    if (scaled < -1.0f)
        return -1.0f;
    if (scaled > -dead && scaled < dead)
        return 0.0f;
    return scaled > 0.0f ? (scaled - dead) / (1.0f - dead) : -((-scaled - dead) / (1.0f - dead));
}
} // namespace

void InputAxis::MakeDigitalAxis(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrMouseButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

void InputAxis::MakeButtonAxis(int positive, int altPositive)
{
    // The shared setup comes first because it writes sensitivity, gravity and snap, which are then
    // replaced. At 1000 per second, a frame of a millisecond or longer takes the value fully to 1
    // or back to 0.
    MakeDigitalAxis(positive, 0, altPositive, 0);
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouseAxis(int index)
{
    type = kMouseMovement;
    axis = index;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystickAxis(int index)
{
    type = kJoystickAxis;
    axis = index;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

void InputAxis::Update(const InputAxisSource& input, float dt)
{
    // The stored value carries the inversion of the last step. Undoing it here lets the ramp
    // continue in key direction; the flip at the end restores it.
    if (invert)
        m_Value = -m_Value;
    if (type == kKeyOrMouseButton)
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        m_RawValue = 0.0f;
        // With both directions held, neither ramp nor fall-back runs: m_Value stays where it is
        // while m_RawValue reads 0.
        if (positive && !negative)
        {
            m_Value = float(RampToward(*this, m_Value, 1.0, dt));
            m_RawValue = 1.0f;
        }
        else if (negative && !positive)
        {
            m_Value = float(RampToward(*this, m_Value, -1.0, dt));
            m_RawValue = -1.0f;
        }
        else if (!positive && !negative)
            m_Value = float(FallBack(*this, m_Value, dt));
    }
    else if (type == kMouseMovement)
    {
        const Vector2f movement = input.GetMouseDelta();
        const Vector2f scroll = input.GetMouseScrollDelta();
        // Any index other than 0, 1 and 3 reads the vertical wheel. The delta is already an amount
        // per frame, so dt plays no part and the result is not limited to 1.
        const float d = axis == 0 ? movement.x : axis == 1 ? movement.y : axis == 3 ? scroll.x : scroll.y;
        m_RawValue = d;
        m_Value = sensitivity * d;
    }
    else if (type == kJoystickAxis)
    {
        const float v = input.GetJoystickPosition(joyNum, axis);
        m_RawValue = v;
        m_Value = DeadZoned(sensitivity * v, dead);
    }
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

KavriStr InputAxis::GetDescriptiveName(bool negative) const
{
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    // The plus sign is added only where the two directions would otherwise share a name.
    // "Horizontal" with a negative key gives "Horizontal (+)" and "Horizontal (-)"; an axis with
    // its own negative name needs no suffix.
    if (descriptiveName.empty())
        return HasNegativeKey() ? m_Name + " (+)" : m_Name;
    return HasNegativeKey() && descriptiveNegativeName.empty() ? descriptiveName + " (+)" : descriptiveName;
}

void AppendSubmitAndCancelAxes(std::vector<InputAxis>& axes)
{
    axes.push_back(ButtonAxis("Submit", "return", "joystick button 0"));
    // A button axis holds two keys, so the four submit keys take two axes of the same name.
    axes.push_back(ButtonAxis("Submit", "enter", "space"));
    axes.push_back(ButtonAxis("Cancel", "escape", "joystick button 1"));
}

std::vector<InputAxis> MakeDefaultInputAxes()
{
    std::vector<InputAxis> axes;
    axes.push_back(DigitalAxis("Horizontal", "right", "left", "d", "a"));
    axes.push_back(DigitalAxis("Vertical", "up", "down", "w", "s"));
    axes.push_back(ButtonAxis("Fire1", "left ctrl", "mouse 0"));
    axes.push_back(ButtonAxis("Fire2", "left alt", "mouse 1"));
    axes.push_back(ButtonAxis("Fire3", "left cmd", "mouse 2"));
    axes.push_back(ButtonAxis("Jump", "space", ""));
    axes.push_back(MouseAxis("Mouse X", 0));
    axes.push_back(MouseAxis("Mouse Y", 1));
    axes.push_back(MouseAxis("Mouse ScrollWheel", 2));
    axes.push_back(JoystickAxis("Horizontal", 0, false));
    axes.push_back(JoystickAxis("Vertical", 1, true));
    axes.push_back(ButtonAxis("Fire1", "joystick button 0", ""));
    axes.push_back(ButtonAxis("Fire2", "joystick button 1", ""));
    axes.push_back(ButtonAxis("Fire3", "joystick button 2", ""));
    axes.push_back(ButtonAxis("Jump", "joystick button 3", ""));
    AppendSubmitAndCancelAxes(axes);
    return axes;
}
