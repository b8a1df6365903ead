/*
 * Maps key codes to names and back through a vector indexed by code and a hash map keyed by name.
 * The vector is filled first, with the fixed names and then the joystick-button names, and the map
 * is derived from it, so both directions come from one source. StringToKey, KeyToString and
 * GetNamedKeyCount all read the same static tables through Tables(). Code 0 can stand for failure
 * because no name is stored for it.
 */
#include "Runtime/Input/KeyCodes.h"

#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

namespace
{
struct KeyNameTables
{
    std::vector<std::string> names; // by code; empty: no name
    std::unordered_map<std::string, int> codes;
    int namedCount = 0;
};

// Writes by index and does not grow the vector, so the caller must have sized it past the last
// mouse button, code 329.
void AddFixedNames(std::vector<std::string>& names)
{
    const std::pair<int, const char*> single[] = {
        {8, "backspace"},      {9, "tab"},           {12, "clear"},        {13, "return"},      {19, "pause"},
        {27, "escape"},        {32, "space"},        {127, "delete"},      {266, "[.]"},        {267, "[/]"},
        {268, "[*]"},          {269, "[-]"},         {270, "[+]"},         {271, "enter"},      {272, "equals"},
        {273, "up"},           {274, "down"},        {275, "right"},       {276, "left"},       {277, "insert"},
        {278, "home"},         {279, "end"},         {280, "page up"},     {281, "page down"},  {300, "numlock"},
        {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"},
        {306, "left ctrl"},    {307, "right alt"},   {308, "left alt"},    {309, "right cmd"},  {310, "left cmd"},
        {311, "left super"},   {312, "right super"}, {313, "alt gr"},      {314, "compose"},    {315, "help"},
        {316, "print screen"}, {317, "sys req"},     {318, "break"},       {319, "menu"},       {320, "power"},
        {321, "euro"},         {322, "undo"}};
    for (const auto& [code, name] : single)
        names[size_t(code)] = name;
    // Printable keys are named by their one ASCII character (lower-case letters only).
    for (int code = 33; code <= 122; ++code)
        if (code != 37 && (code <= 64 || code >= 91))
            names[size_t(code)] = std::string(1, char(code));
    char text[32];
    for (int world = 0; world <= 95; ++world)
    {
        std::snprintf(text, sizeof(text), "world %d", world);
        names[size_t(160 + world)] = text;
    }
    for (int digit = 0; digit <= 9; ++digit)
    {
        std::snprintf(text, sizeof(text), "[%d]", digit);
        names[size_t(256 + digit)] = text;
    }
    // Function keys count from 1, so the base is one below f1: 281 + 1 = 282 for f1 and 281 + 15 =
    // 296 for f15.
    for (int function = 1; function <= 15; ++function)
    {
        std::snprintf(text, sizeof(text), "f%d", function);
        names[size_t(281 + function)] = text;
    }
    for (int button = 0; button < kMouseButtonCount; ++button)
    {
        std::snprintf(text, sizeof(text), "mouse %d", button);
        names[size_t(kMouseButtonFirstKey + button)] = text;
    }
}

void AddJoystickNames(std::vector<std::string>& names)
{
    char text[40];
    // The bound is inclusive because row 0 holds the any-joystick names: 12 rows of 20 fill codes
    // 330 to 569, which is kKeyCodeCount - 1.
    for (int joystick = 0; joystick <= kJoystickCount; ++joystick)
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            if (joystick == 0)
                std::snprintf(text, sizeof(text), "joystick button %d", button);
            else
                std::snprintf(text, sizeof(text), "joystick %d button %d", joystick, button);
            names[size_t(JoystickButtonKey(joystick, button))] = text;
        }
}

const KeyNameTables& Tables()
{
    // A function-local static is initialised once and lives until the program ends, so the
    // references handed out stay valid.
    static const KeyNameTables s_Tables = [] {
        KeyNameTables tables;
        tables.names.resize(kKeyCodeCount);
        AddFixedNames(tables.names);
        AddJoystickNames(tables.names);
        for (int code = 0; code < kKeyCodeCount; ++code)
            if (!tables.names[size_t(code)].empty())
            {
                // If two codes shared a name, the higher one would replace the lower here while
                // namedCount counted both, so names must be distinct.
                tables.codes[tables.names[size_t(code)]] = code;
                ++tables.namedCount;
            }
        return tables;
    }();
    return s_Tables;
}
} // namespace

int StringToKey(const std::string& name)
{
    const auto& codes = Tables().codes;
    const auto found = codes.find(name);
    return found != codes.end() ? found->second : 0;
}

std::string KeyToString(int key)
{
    if (key <= 0 || key >= kKeyCodeCount)
        return std::string();
    return Tables().names[size_t(key)];
}

int GetNamedKeyCount() { return Tables().namedCount; }

int JoystickButtonKey(int joystick, int button)
{
    // Joystick 11 is valid while button 20 is not: joysticks count from 1 after the any-joystick
    // row, buttons from 0.
    if (joystick < 0 || joystick > kJoystickCount || button < 0 || button >= kJoystickButtonsPerJoystick)
        return 0;
    // Joystick 2, button 5 gives 330 + 20 * 2 + 5 = 375.
    return kJoystickButtonFirstKey + kJoystickButtonsPerJoystick * joystick + button;
}
