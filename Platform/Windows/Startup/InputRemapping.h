#pragma once
// The game's input axes as the start-up configuration dialog's "Input" page shows and changes
// them: one row per direction of each key or joystick axis, the names in its cells, the choices
// the user makes (stored in the player preferences under the axis's name) and, at start-up, the
// stored choices applied to the input manager.
#include <cstddef>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

struct InputAxis;

// One row of the list: an axis (its index among the input manager's axes) and a direction.
struct InputConfigurationRow
{
    size_t axis = 0;
    bool negative = false;
};

// The rows of the axes of kind 0 (keys and mouse buttons) and 2 (joystick axis), in the input
// manager's order: the positive direction, then the negative one when the axis has a negative
// button.
std::vector<InputConfigurationRow> ListInputConfigurationRows(const std::vector<InputAxis>& axes);

// A row's three cells: "Control" (the direction's display text), "Primary", "Secondary".
struct InputConfigurationCells
{
    KavriStr control;
    KavriStr primary;
    KavriStr secondary;
};
InputConfigurationCells DescribeInputConfigurationRow(const InputAxis& axis, bool negative);

// A button's name in the list: "Left Mouse", "Right Mouse", "Middle Mouse" for 323 to 325, else
// the key's name.
KavriStr InputButtonName(int keyCode);

// A key or button chosen for a key row's primary or secondary cell: it replaces that button and
// all four button names of the axis are stored.
void ChooseInputKey(InputAxis& axis, bool negative, bool secondary, int keyCode);

// A joystick axis chosen for a joystick row: the axis takes its joystick and axis index, both
// stored.
void ChooseInputJoystickAxis(InputAxis& axis, int joystick, int axisIndex);

// Applies the stored choices to the input manager's axes; missing or unusable ones leave an
// axis as it is.
void LoadInputRemapping();
// The same for the given axes.
void ApplyInputRemapping(std::vector<InputAxis>& axes);
