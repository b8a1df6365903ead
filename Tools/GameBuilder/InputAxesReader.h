#pragma once
// The game's own input axes, read from its description's "input" object:
//   "input": {"axes": [{"name": "Horizontal", "positiveButton": "right", "negativeButton": "left",
//                       "gravity": 3, "sensitivity": 3, "snap": true}, ...]}
// Each axis has a name and may give "descriptiveName", "descriptiveNegativeName",
// "positiveButton", "negativeButton", "altPositiveButton", "altNegativeButton" (key names such as
// "space", "left shift", "mouse 0", "joystick 1 button 3"), "gravity", "dead", "sensitivity",
// "snap", "invert", "type" ("keyOrMouseButton", "mouseMovement" or "joystickAxis"), "axis" and
// "joyNum". A game without "input" gets the 18 default axes. Faults name the axis and the field.
#include <nlohmann/json.hpp>

struct GameDescription;

void ReadInputAxes(const nlohmann::ordered_json& given, GameDescription& game);
