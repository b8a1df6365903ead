/*
 * Turns input axes into rows and cell texts for a list, and carries the user's choices from there
 * to the player preferences and back. A choice changes the axis in memory and is stored at once
 * under keys built from the axis's name. Applying the stored choices reads the same keys, so both
 * directions depend on the same suffixes and button order.
 */
#include "Platform/Windows/Startup/InputRemapping.h"

#include <cstdio>
#include <string>
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
// The preference suffixes of an axis's four buttons, in the order positive, negative,
// alternative positive, alternative negative.
const char* const kKeySuffixes[4] = {"__Input Key Pos", "__Input Key Neg", "__Input Key Alt Pos",
                                     "__Input Key Alt Neg"};
// The trailing space is part of the stored key; without it, choices already stored would not be
// found.
const char kJoystickNumberSuffix[] = "__Input Joystick Number ";
const char kJoystickAxisSuffix[] = "__Input Joystick Axis ";

// The index follows the order of kKeySuffixes; if the two orders differed, a button would be
// stored under another one's key.
int32_t* Buttons(InputAxis& axis, int index)
{
    int32_t* const buttons[4] = {&axis.positiveButton, &axis.negativeButton, &axis.altPositiveButton,
                                 &axis.altNegativeButton};
    return buttons[index];
}

KavriStr JoystickAxisName(const InputAxis& axis)
{
    return KavriStr(("Joystick " + std::to_string(axis.joyNum) + " axis " + std::to_string(axis.axis)).c_str());
}

// An axis named "Fire" keeps its positive button under "Fire__Input Key Pos", so a renamed axis no
// longer finds its stored choices.
KavriStr PreferenceKey(const InputAxis& axis, const char* suffix) { return Append(axis.m_Name, suffix); }
} // namespace

std::vector<InputConfigurationRow> ListInputConfigurationRows(const std::vector<InputAxis>& axes)
{
    std::vector<InputConfigurationRow> rows;
    for (size_t i = 0; i < axes.size(); ++i)
    {
        if (axes[i].type != kKeyOrMouseButton && axes[i].type != kJoystickAxis)
            continue;
        // The row keeps the index in the full list, not among the listed axes. A key axis with a
        // negative button, an axis of another kind and a joystick axis without one give rows (0,
        // false), (0, true) and (2, false).
        rows.push_back({i, false});
        if (axes[i].negativeButton != 0)
            rows.push_back({i, true});
    }
    return rows;
}

KavriStr InputButtonName(int keyCode)
{
    switch (keyCode)
    {
        case 323: return "Left Mouse";
        case 324: return "Right Mouse";
        case 325: return "Middle Mouse";
        default: return KavriStr(KeyToString(keyCode).c_str());
    }
}

InputConfigurationCells DescribeInputConfigurationRow(const InputAxis& axis, bool negative)
{
    InputConfigurationCells cells;
    cells.control = axis.GetDescriptiveName(negative);
    if (axis.type == kJoystickAxis)
    {
        // Both directions of a joystick axis show the same text, and the secondary cell stays
        // empty.
        cells.primary = JoystickAxisName(axis);
        return cells;
    }
    cells.primary = InputButtonName(negative ? axis.negativeButton : axis.positiveButton);
    cells.secondary = InputButtonName(negative ? axis.altNegativeButton : axis.altPositiveButton);
    return cells;
}

// The two flags pick the button: secondary and negative give 2 + 1 = 3, the alternative negative
// button.
void ChooseInputKey(InputAxis& axis, bool negative, bool secondary, int keyCode)
{
    *Buttons(axis, (secondary ? 2 : 0) + (negative ? 1 : 0)) = keyCode;
    // Stored by the input manager's own key names ("mouse 2", not the list's "Middle Mouse"), which
    // read back as the same codes at the next start.
    for (int i = 0; i < 4; ++i)
        PlayerPrefsSetStringRegistry(PreferenceKey(axis, kKeySuffixes[i]), KeyToString(*Buttons(axis, i)).c_str());
}

void ChooseInputJoystickAxis(InputAxis& axis, int joystick, int axisIndex)
{
    axis.joyNum = joystick;
    axis.axis = axisIndex;
    PlayerPrefsSetStringRegistry(PreferenceKey(axis, kJoystickNumberSuffix), std::to_string(joystick).c_str());
    PlayerPrefsSetStringRegistry(PreferenceKey(axis, kJoystickAxisSuffix), std::to_string(axisIndex).c_str());
}

void ApplyInputRemapping(std::vector<InputAxis>& axes)
{
    for (InputAxis& axis : axes)
    {
        if (axis.type == kKeyOrMouseButton)
        {
            for (int i = 0; i < 4; ++i)
            {
                const KavriStr name = PlayerPrefsGetStringRegistry(PreferenceKey(axis, kKeySuffixes[i]), KavriStr());
                // Code 0 counts as no choice, so the axis keeps the button it has.
                const int code = name.empty() ? 0 : StringToKey(name.c_str());
                if (code != 0)
                    *Buttons(axis, i) = code;
            }
        }
        else if (axis.type == kJoystickAxis)
        {
            const KavriStr number =
                PlayerPrefsGetStringRegistry(PreferenceKey(axis, kJoystickNumberSuffix), KavriStr());
            // The joystick number and the axis index are checked separately, so one can apply
            // without the other.
            if (IsStringNumber(number.c_str()))
                axis.joyNum = StringToInt(number.c_str());
            const KavriStr index = PlayerPrefsGetStringRegistry(PreferenceKey(axis, kJoystickAxisSuffix), KavriStr());
            if (IsStringNumber(index.c_str()))
                axis.axis = StringToInt(index.c_str());
        }
    }
}

void LoadInputRemapping()
{
    // Without an input manager nothing is applied, so it has to exist before this call.
    if (InputManager* input = GetInputManagerPtr())
        ApplyInputRemapping(input->GetAxes());
}
