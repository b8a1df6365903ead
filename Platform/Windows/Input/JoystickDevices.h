#pragma once
// Joysticks as the input manager sees them: each device the window system reports gets a
// number (1, 2, ...) in the order it was first seen, kept while it is unplugged and reused when
// the same device comes back. A joystick has 20 axes: its own axes first, then two per hat (x
// and y of the hat's direction); a game pad's triggers are axes 8 and 9 (0 to 1). Buttons 0 to
// 19 are keys twice over: "joystick button b" for any joystick and "joystick j button b".
// Connections and disconnections are logged ("Joystick connected ("name").", ...).
#include <string>
#include <vector>

class InputManager;

class JoystickDevices
{
public:
    // Reads the window system's joysticks: connections, axes, hats and button transitions.
    void Update();
    // The axes of every joystick and the button transitions since the last clear.
    void Apply(InputManager& input) const;
    void ClearTransitions();
    // Deactivation: every joystick's axes to 0 and its buttons up, here and in the manager.
    void Release(InputManager& input);
    // The names of the connected joysticks in number order.
    std::vector<std::string> GetNames() const;

    enum
    {
        kAxes = 20,
        kButtons = 20,
    };

private:
    struct Joystick
    {
        std::string path;
        std::string name;
        bool connected = false;
        bool everConnected = false;
        float axes[kAxes] = {};
        unsigned buttons = 0;                          // bit b: button b down
        std::vector<std::pair<int, bool>> transitions; // (button, down) since the last clear
    };
    std::vector<Joystick> m_Joysticks; // by number - 1; never shrinks
};

// The (x, y) direction of a hat position (0 up, clockwise in eighths; others (0, 0)).
void HatDirection(int position, float& x, float& y);
