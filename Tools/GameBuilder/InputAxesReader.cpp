/*
 * Fills the game's input axes from the description's "input" object. ReadInputAxes checks the
 * outer object and hands each array entry to ReadAxis, which checks its keys and reads its fields,
 * with helpers turning key names and the axis kind into numbers. A Place travels along with the
 * data so that a fault can say which axis and field it concerns. The key tables at the end list
 * the keys that the CheckKeys calls are given.
 */
#include "Tools/GameBuilder/InputAxesReader.h"
#include <iterator>

#include "Runtime/Input/KeyCodes.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
// An absent or empty name gives 0, meaning no key. StringToKey's 0 marks an unknown name, so the
// empty case has to return first, or an axis that leaves a button out would be refused.
int32_t ReadKeyName(const json& axis, const char* field, const Place& place)
{
    const std::string name = ReadString(axis, field, place, false);
    if (name.empty())
        return 0;
    const int key = StringToKey(name);
    if (key == 0)
        place.FailField(field,
                        "names no key: '" + name +
                            "' (key names are lower case, such as \"space\", \"left shift\", \"a\", \"mouse 0\" or "
                            "\"joystick 1 button 3\")");
    return key;
}

// The position in kinds is the stored value, so "joystickAxis" gives 2 and an absent type gives 0;
// reordering the names would change what axes mean. Nothing is returned after FailField, so the
// function relies on it not coming back.
int32_t ReadAxisKind(const json& axis, const Place& place)
{
    const std::string kind = ReadString(axis, "type", place, false, "keyOrMouseButton");
    const char* const kinds[] = {"keyOrMouseButton", "mouseMovement", "joystickAxis"};
    for (int32_t index = 0; index < 3; ++index)
        if (kind == kinds[index])
            return index;
    place.FailField("type", "must be \"keyOrMouseButton\", \"mouseMovement\" or \"joystickAxis\", not '" + kind + "'");
}

InputAxis ReadAxis(const json& given, const Place& numbered)
{
    RequireObject(given, numbered, "every input axis");
    InputAxis axis;
    axis.m_Name = ReadString(given, "name", numbered, true).c_str();
    // The name is read under the entry's number; from here on faults give the name as well.
    const Place at = numbered.Inside("axis '" + std::string(axis.m_Name.c_str()) + "'");
    CheckKeys(given, at, KeyTables::kInputAxis);
    axis.descriptiveName = ReadString(given, "descriptiveName", at, false).c_str();
    axis.descriptiveNegativeName = ReadString(given, "descriptiveNegativeName", at, false).c_str();
    axis.positiveButton = ReadKeyName(given, "positiveButton", at);
    axis.negativeButton = ReadKeyName(given, "negativeButton", at);
    axis.altPositiveButton = ReadKeyName(given, "altPositiveButton", at);
    axis.altNegativeButton = ReadKeyName(given, "altNegativeButton", at);
    // The numbers and switches pass the field's present value as the default, so a key left out
    // keeps what InputAxis starts with.
    axis.gravity = ReadFloat(given, "gravity", at, axis.gravity, 0, 1.0e6);
    axis.dead = ReadFloat(given, "dead", at, axis.dead, 0, 1);
    axis.sensitivity = ReadFloat(given, "sensitivity", at, axis.sensitivity, 0, 1.0e6);
    axis.snap = ReadBool(given, "snap", at, axis.snap);
    axis.invert = ReadBool(given, "invert", at, axis.invert);
    axis.type = ReadAxisKind(given, at);
    // Needs the type read just before: a joystick axis may be 0 to 19, the other kinds 0 to 3.
    axis.axis = int32_t(ReadInteger(given, "axis", at, 0, 0, axis.type == kJoystickAxis ? 19 : 3));
    axis.joyNum = int32_t(ReadInteger(given, "joyNum", at, 0, 0, kJoystickCount));
    return axis;
}
} // namespace

void ReadInputAxes(const json& given, GameDescription& game)
{
    const Place place("'input'");
    RequireObject(given, place, "'input'");
    CheckKeys(given, place, KeyTables::kInput);
    const json* axes = Find(given, "axes");
    if (axes == nullptr || !axes->is_array())
        place.FailField("axes", "must be an array of input axes");
    // The given list replaces the axes the game held, so an empty array leaves none. The growing
    // size also numbers the entries from 1 for faults.
    game.inputAxes.clear();
    for (const json& axis : *axes)
        game.inputAxes.push_back(ReadAxis(axis, place.Inside("axis #" + std::to_string(game.inputAxes.size() + 1))));
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
constexpr KeyInfo kInputList[] = {
    {"axes", "array", "the input axes"},
};
// A key newly read in ReadAxis needs a row here too, since CheckKeys works from this list.
constexpr KeyInfo kInputAxisList[] = {
    {"name", "string", "name scripts read it by"},
    {"descriptiveName", "string", "positive name shown to players"},
    {"descriptiveNegativeName", "string", "negative name shown to players"},
    {"positiveButton", "key name", "key for positive"},
    {"negativeButton", "key name", "key for negative"},
    {"altPositiveButton", "key name", "second key for positive"},
    {"altNegativeButton", "key name", "second key for negative"},
    {"gravity", "number", "speed back to 0"},
    {"dead", "number", "dead zone"},
    {"sensitivity", "number", "speed toward the target"},
    {"snap", "boolean", "jump to 0 on reversal"},
    {"invert", "boolean", "invert"},
    {"type", "one of \"keyOrMouseButton\", \"mouseMovement\", \"joystickAxis\"", "what drives the axis"},
    {"axis", "integer", "the mouse or joystick axis"},
    {"joyNum", "integer", "joystick number (0: all)"},
};
} // namespace
const KeyTable KeyTables::kInput = {"input", "\"input\" of the game", kInputList, std::size(kInputList)};
const KeyTable KeyTables::kInputAxis = {"input axis", "an entry of \"axes\"", kInputAxisList,
                                        std::size(kInputAxisList)};
