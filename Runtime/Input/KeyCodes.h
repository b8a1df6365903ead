#pragma once
// Key codes: one integer space for keys, mouse buttons and joystick buttons, and the names that
// scripts and stored axes use for them.
//
// - 0 is "no key"; keyboard keys are 8 to 322 (printable keys are their lower-case ASCII code);
// - mouse button b is 323 + b (b from 0 to 6);
// - "joystick button b" (any joystick) is 330 + b, "joystick j button b" is 330 + 20 j + b
//   (j from 1 to 11, b from 0 to 19).
// Names match exactly and case-sensitively ("space", never "Space"). The name tables are built
// on first use and are read-only afterwards (main thread).
#include <string>

enum : int
{
    kKeyCodeCount = 570,
    kMouseButtonFirstKey = 323,
    kMouseButtonCount = 7,
    kJoystickButtonFirstKey = 330,
    kJoystickButtonsPerJoystick = 20,
    kJoystickCount = 11, // joysticks with names of their own, numbered 1 to 11
};

// The code of a name; 0 for an empty or unknown name.
int StringToKey(const std::string& name);
// The name of a code; empty for 0 and for codes without a name.
std::string KeyToString(int key);
// Every named code, ascending (238 fixed names, then 240 joystick-button names).
int GetNamedKeyCount();

// The code of button b of joystick j (0: any joystick); 0 when either is out of range.
int JoystickButtonKey(int joystick, int button);
