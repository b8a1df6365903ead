/*
 * Keeps a lasting record for each joystick the window system has reported and hands its state to
 * the input manager. Update compares fresh snapshots with the records and collects button changes;
 * Apply writes the axes and replays those changes without removing them, so ClearTransitions must
 * follow or the next Apply sends them again. A record's place in the list fixes the joystick's
 * number, which is why records are marked disconnected and not erased.
 */
#include "Platform/Windows/Input/JoystickDevices.h"

#include <algorithm>
#include "External/Win32/Joystick.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Input/InputManager.h"

namespace
{
const int kMaxSnapshots = 16;

// Where the snapshot's axes, hats and triggers go among the joystick's 20 axes.
void MapAxes(const JoystickSnapshot& snapshot, float (&axes)[JoystickDevices::kAxes])
{
    // Axes not filled below read 0. With 6 axes and one hat, the axes take 0 to 5 and the hat 6
    // and 7; triggers are written last and replace whatever landed on 8 and 9.
    std::fill(std::begin(axes), std::end(axes), 0.0f);
    int next = 0;
    for (int axis = 0; axis < snapshot.axisCount && next < JoystickDevices::kAxes; ++axis)
        axes[next++] = snapshot.axes[axis];
    for (int hat = 0; hat < snapshot.hatCount; ++hat, next += 2)
    {
        float x = 0.0f, y = 0.0f;
        HatDirection(snapshot.hats[hat], x, y);
        // The two halves are checked separately: a hat starting at axis 19 still gets its x, while
        // its y is dropped.
        if (next < JoystickDevices::kAxes)
            axes[next] = x;
        if (next + 1 < JoystickDevices::kAxes)
            axes[next + 1] = y;
    }
    if (snapshot.hasTriggers)
    {
        axes[8] = snapshot.triggers[0];
        axes[9] = snapshot.triggers[1];
    }
}
} // namespace

void HatDirection(int position, float& x, float& y)
{
    // Half the square root of 2, so that a diagonal is as long as a straight direction: both have
    // length 1.
    const float diagonal = 0.70710677f;
    static const float kDirections[8][2] = {{0, 1},  {diagonal, diagonal},   {1, 0},  {diagonal, -diagonal},
                                            {0, -1}, {-diagonal, -diagonal}, {-1, 0}, {-diagonal, diagonal}};
    const bool known = position >= 0 && position < 8;
    x = known ? kDirections[position][0] : 0.0f;
    y = known ? kDirections[position][1] : 0.0f;
}

void JoystickDevices::Update()
{
    JoystickSnapshot snapshots[kMaxSnapshots];
    const int count = std::min(GetJoystickSnapshots(snapshots, kMaxSnapshots), kMaxSnapshots);
    // Runs parallel to the records and must grow with them; whatever is still false after the loop
    // has gone missing from the snapshots.
    std::vector<bool> seen(m_Joysticks.size(), false);
    for (int i = 0; i < count; ++i)
    {
        const JoystickSnapshot& snapshot = snapshots[i];
        size_t index = 0;
        // The path identifies a device; names are not compared, so two devices with the same name
        // keep separate records.
        while (index < m_Joysticks.size() && m_Joysticks[index].path != snapshot.path)
            ++index;
        if (index == m_Joysticks.size())
        {
            m_Joysticks.emplace_back();
            seen.push_back(false);
            m_Joysticks[index].path = snapshot.path;
        }
        Joystick& joystick = m_Joysticks[index];
        seen[index] = true;
        if (!joystick.connected)
        {
            joystick.name = snapshot.name;
            printf_console(joystick.everConnected ? "Joystick reconnected (\"%s\").\n"
                                                  : "Joystick connected (\"%s\").\n",
                           snapshot.name);
            joystick.connected = joystick.everConnected = true;
        }
        MapAxes(snapshot, joystick.axes);
        // Keeps bits 0 to 19, the buttons that have keys.
        const unsigned buttons = snapshot.buttons & ((1u << kButtons) - 1u);
        for (int button = 0; button < kButtons; ++button)
        {
            const bool down = (buttons >> button) & 1u;
            // Only changes are recorded: going from buttons 0b01 to 0b10 adds (0, up) and then (1,
            // down). Updates without a clear between them append, so the order of changes is kept.
            if (down != bool((joystick.buttons >> button) & 1u))
                joystick.transitions.emplace_back(button, down);
        }
        joystick.buttons = buttons;
    }
    for (size_t index = 0; index < m_Joysticks.size(); ++index)
        if (m_Joysticks[index].connected && !seen[index])
        {
            m_Joysticks[index].connected = false;
            WarningString(Format("Joystick disconnected (\"%s\").", m_Joysticks[index].name.c_str()).c_str());
        }
}

void JoystickDevices::Apply(InputManager& input) const
{
    for (size_t index = 0; index < m_Joysticks.size(); ++index)
    {
        const Joystick& joystick = m_Joysticks[index];
        const int number = int(index) + 1;
        for (int axis = 0; axis < kAxes; ++axis)
            input.SetJoystickPosition(number, axis, joystick.axes[axis]);
        for (const auto& [button, down] : joystick.transitions)
        {
            input.SetKeyState(JoystickButtonKey(0, button), down);
            // The key for any joystick is set in either case; a 0 here means that this joystick
            // number has no key of its own for the button.
            if (const int own = JoystickButtonKey(number, button))
                input.SetKeyState(own, down);
        }
    }
}

void JoystickDevices::ClearTransitions()
{
    for (Joystick& joystick : m_Joysticks)
        joystick.transitions.clear();
}

void JoystickDevices::Release(InputManager& input)
{
    for (size_t index = 0; index < m_Joysticks.size(); ++index)
    {
        Joystick& joystick = m_Joysticks[index];
        const int number = int(index) + 1;
        joystick.transitions.clear();
        std::fill(std::begin(joystick.axes), std::end(joystick.axes), 0.0f);
        // With the remembered buttons cleared, one that is still held at the next Update counts as
        // a new press.
        joystick.buttons = 0;
        for (int axis = 0; axis < kAxes; ++axis)
            input.SetJoystickPosition(number, axis, 0.0f);
        for (int button = 0; button < kButtons; ++button)
        {
            input.SetKeyState(JoystickButtonKey(0, button), false);
            if (const int own = JoystickButtonKey(number, button))
                input.SetKeyState(own, false);
        }
    }
}

std::vector<std::string> JoystickDevices::GetNames() const
{
    std::vector<std::string> names;
    // Unplugged joysticks are left out, so a position in the list is not a joystick number: with
    // joystick 1 unplugged, joystick 2 comes first.
    for (const Joystick& joystick : m_Joysticks)
        if (joystick.connected)
            names.push_back(joystick.name);
    return names;
}
