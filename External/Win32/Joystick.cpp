/*
 * Passes the query to the window-system back-end, or answers 0 joysticks without one.
 */
#include "External/Win32/Joystick.h"

#include "External/Win32/WindowSystem.h"

int GetJoystickSnapshots(JoystickSnapshot* snapshots, int capacity)
{
    if (auto getJoysticks = GetWindowSystemBackend().getJoysticks)
        return getJoysticks(snapshots, capacity);
    return 0;
}
