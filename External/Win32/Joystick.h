#pragma once
// The joysticks and game pads the window system sees, read as snapshots of their current state
// (the display back-end keeps them open between reads). The headless back-end has none.
#include <cstdint>

// One connected joystick. Axes run from -1 to 1 (y positive downward, as the device reports
// it), triggers from 0 to 1.
struct JoystickSnapshot
{
    char path[256]; // names the device while it stays plugged in the same place
    char name[128];
    int axisCount; // at most 20
    float axes[20];
    int buttonCount;   // at most 32
    uint32_t buttons;  // bit b: button b is down
    int hatCount;      // at most 4
    int hats[4];       // 0 up, then clockwise in eighths (2 right, 4 down, 6 left); -1 centred
    bool hasTriggers;  // a game pad whose two analogue triggers are known
    float triggers[2]; // left, right
};

// Fills up to `capacity` snapshots; answers how many joysticks are connected.
int GetJoystickSnapshots(JoystickSnapshot* snapshots, int capacity);
