/*
 * Turns the JSON given for a script field into a typed ScriptValue, and defines the key tables for
 * the JSON objects it accepts. ReadField takes the type from a {"type", "value"} object or infers
 * it from a bare JSON value, and ReadTypedValue parses that type name and picks the reader for it.
 * Members of a class value go back through ReadField, so values can nest. The class catalog plays
 * no part here: a value is read as the type it claims, and comparing that with the real field is
 * left to CheckScriptComponents. Faults are raised through Place::FailField, and the code after
 * such a call relies on it not returning.
 */
#include "Tools/GameBuilder/ScriptValueReader.h"
#include <iterator>
#include <cmath>
#include <limits>
#include <map>
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{
struct KindInfo
{
    ScriptValue::Kind kind;
    // Only the default branch of ReadKindValue uses this count. RectOffset and Color32 have their
    // own readers, which test for 4 themselves.
    size_t numbers; // math values: how many numbers
};

// Maps a type name to its kind. Class, script, asset and array types are absent because
// ReadTypedValue recognises them by prefix, lookup or suffix. The spellings must equal those of
// KindName in ScriptClassChecks.cpp, since the later type check compares text.
const std::map<std::string, KindInfo>& Kinds()
{
    static const std::map<std::string, KindInfo> kKinds = {
        {"bool", {ScriptValue::kBool, 0}},
        {"sbyte", {ScriptValue::kSByte, 0}},
        {"byte", {ScriptValue::kByte, 0}},
        {"short", {ScriptValue::kShort, 0}},
        {"ushort", {ScriptValue::kUShort, 0}},
        {"char", {ScriptValue::kChar, 0}},
        {"int", {ScriptValue::kInt, 0}},
        {"uint", {ScriptValue::kUInt, 0}},
        {"long", {ScriptValue::kLong, 0}},
        {"ulong", {ScriptValue::kULong, 0}},
        {"float", {ScriptValue::kFloat, 0}},
        {"double", {ScriptValue::kDouble, 0}},
        {"string", {ScriptValue::kString, 0}},
        {"Vector2", {ScriptValue::kVector2, 2}},
        {"Vector3", {ScriptValue::kVector3, 3}},
        {"Vector4", {ScriptValue::kVector4, 4}},
        {"Quaternion", {ScriptValue::kQuaternion, 4}},
        {"Rect", {ScriptValue::kRect, 4}},
        {"Color", {ScriptValue::kColor, 4}},
        {"Color32", {ScriptValue::kColor32, 4}},
        {"Matrix4x4", {ScriptValue::kMatrix4x4, 16}},
        {"Bounds", {ScriptValue::kBounds, 6}},
        {"LayerMask", {ScriptValue::kLayerMask, 0}},
        {"GameObject", {ScriptValue::kGameObject, 0}},
        {"Transform", {ScriptValue::kTransform, 0}},
        {"AnimationCurve", {ScriptValue::kAnimationCurve, 0}},
        {"Gradient", {ScriptValue::kGradient, 0}},
        {"RectOffset", {ScriptValue::kRectOffset, 4}},
        {"GUIStyle", {ScriptValue::kGUIStyle, 0}},
    };
    return kKinds;
}

// The list is cut in two so that TypeList can put the asset classes between the parts. It serves
// only the error message, so a type added to Kinds() has to be added here by hand.
const char kTypeList[] =
    "bool, sbyte, byte, short, ushort, char, int, uint, long, ulong, float, double, string, Vector2, Vector3, "
    "Vector4, Quaternion, Rect, Color, Color32, Matrix4x4, Bounds, LayerMask, GameObject, Transform, AnimationCurve, "
    "Gradient, RectOffset, GUIStyle, an asset class (";
const char kTypeListEnd[] = "), \"class <Name>\", \"script <Namespace.Class>\", or any of them followed by \"[]\"";

std::string TypeList()
{
    std::string list = kTypeList;
    // Comparing addresses finds the first entry, which gets no comma before it. This relies on
    // ResourceAssetKinds() giving the same container on each call.
    for (const ResourceAssetKind& kind : ResourceAssetKinds())
        list += std::string(&kind == &ResourceAssetKinds().front() ? "" : ", ") + kind.type;
    return list + kTypeListEnd;
}

// Declared early because class members are read through ReadField, which itself leads back to
// ReadClassFields.
void ReadField(const std::string& name, const json& given, const Place& place, ScriptValue& out);

// Reads an integer within an inclusive range. The maximum must not be negative, because it is also
// compared as an unsigned number.
int64_t ReadWhole(const json& value, const std::string& what, const Place& place, int64_t minimum, int64_t maximum)
{
    const std::string rule = "must be an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum);
    // The unsigned test has to come before the conversion to int64_t: 18446744073709551615 would
    // turn into -1 and pass as an sbyte. A number written as 3.0 is refused, since JSON holds it
    // as a float.
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(maximum)))
        place.FailField(what, rule);
    const int64_t number = value.get<int64_t>();
    if (number < minimum || number > maximum)
        place.FailField(what, rule);
    return number;
}

double ReadNumber(const json& value, const std::string& what, const Place& place)
{
    // Integers count as numbers here, so 2 is accepted for a double.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        place.FailField(what, "must be a number");
    return value.get<double>();
}

void ReadNumberList(const json& value, const std::string& what, const Place& place, size_t count,
                    std::vector<double>& out)
{
    const std::string rule = "must be an array of " + std::to_string(count) + " numbers";
    // The count must match exactly; a short list is not padded.
    if (!value.is_array() || value.size() != count)
        place.FailField(what, rule);
    // Numbers are appended to out, not written over it, which is what lets ReadKeys flatten many
    // keys into one list.
    for (const json& number : value)
    {
        if (!number.is_number() || !std::isfinite(number.get<double>()))
            place.FailField(what, rule);
        // Every value of several numbers (vectors, colours, rectangles, curve keys) is made of floats.
        out.push_back(CheckedFloat(number, what, place));
    }
}

// Keys of a curve or gradient: an array of arrays of `width` numbers each, flattened.
void ReadKeys(const json* keys, const std::string& what, const Place& place, size_t width, size_t maximum,
              std::vector<double>& out)
{
    // A key list that is left out means no keys and is not a fault.
    if (keys == nullptr)
        return;
    // The maximum counts keys, not numbers, and is tested before any key is read.
    if (!keys->is_array() || keys->size() > maximum)
        place.FailField(what, "must be an array of at most " + std::to_string(maximum) + " keys");
    // With width 4, two keys give 8 numbers, and key i starts at index 4 * i.
    for (const json& key : *keys)
        ReadNumberList(key, what, place, width, out);
}

void ReadStyle(const json& value, const std::string& what, const Place& place, ScriptStyleValue& style)
{
    if (!value.is_object())
        place.FailField(what, "must be an object of style settings");
    // The position in this array is the index into textColors and backgrounds, so the order must
    // stay as it is. Each "on" state lies 4 after its plain one: "hover" is 1 and "onHover" is 5.
    static const char* const kStates[8] = {"normal",   "hover",   "active",   "focused",
                                           "onNormal", "onHover", "onActive", "onFocused"};
    // The position here is the first index of style.offsets, and the second is the edge: left,
    // right, top, bottom.
    static const char* const kOffsets[4] = {"border", "margin", "padding", "overflow"};
    const Place inside = place.Inside("field '" + what + "'");
    // The keys looked up below must also be listed in kGUIStyleList, which this check uses.
    CheckKeys(value, inside, KeyTables::kGUIStyle);
    style.name = ReadString(value, "name", inside, false);
    style.font = ReadString(value, "font", inside, false);
    for (int i = 0; i < 8; ++i)
    {
        // A state that is left out keeps whatever ScriptStyleValue starts with, as do the offsets
        // further down.
        if (const json* state = Find(value, kStates[i]))
        {
            if (!state->is_object())
                inside.FailField(kStates[i], "must be {\"textColor\": [r, g, b, a], \"background\": texture path}");
            CheckKeys(*state, inside.Inside(kStates[i]), KeyTables::kGUIStyleState);
            if (const json* color = Find(*state, "textColor"))
                ReadNumbers(*color, kStates[i], inside, style.textColors[i], 4);
            style.backgrounds[i] = ReadString(*state, "background", inside.Inside(kStates[i]), false);
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        if (const json* offset = Find(value, kOffsets[i]))
        {
            if (!offset->is_array() || offset->size() != 4)
                inside.FailField(kOffsets[i], "must be [left, right, top, bottom]");
            // The edges are whole numbers, so a value such as 1.5 is a fault and is not rounded.
            for (int edge = 0; edge < 4; ++edge)
                style.offsets[i][edge] =
                    int32_t(ReadWhole((*offset)[size_t(edge)], kOffsets[i], inside, INT32_MIN, INT32_MAX));
        }
    }
    // The numbers after the place are the default, the minimum and the maximum, so an absent
    // setting becomes 0 and the cast to int32_t cannot lose anything.
    style.fontSize = int32_t(ReadInteger(value, "fontSize", inside, 0, 0, INT32_MAX));
    style.fontStyle = int32_t(ReadInteger(value, "fontStyle", inside, 0, 0, 3));
    style.alignment = int32_t(ReadInteger(value, "alignment", inside, 0, 0, 8));
    // The style's current value is passed as the default, so the initial value in ScriptStyleValue
    // decides what an absent switch means.
    style.wordWrap = ReadBool(value, "wordWrap", inside, style.wordWrap);
    style.richText = ReadBool(value, "richText", inside, style.richText);
    style.clipping = int32_t(ReadInteger(value, "clipping", inside, 0, 0, 1));
    style.imagePosition = int32_t(ReadInteger(value, "imagePosition", inside, 0, 0, 3));
    if (const json* offset = Find(value, "contentOffset"))
        ReadNumbers(*offset, "contentOffset", inside, style.contentOffset, 2);
    style.fixedWidth = ReadFloat(value, "fixedWidth", inside, 0, 0, 1e6);
    style.fixedHeight = ReadFloat(value, "fixedHeight", inside, 0, 0, 1e6);
    style.stretchWidth = ReadBool(value, "stretchWidth", inside, style.stretchWidth);
    style.stretchHeight = ReadBool(value, "stretchHeight", inside, style.stretchHeight);
}

// A value of a named kind (not an array, not a class).
void ReadKindValue(const KindInfo& info, const json& value, const std::string& what, const Place& place,
                   ScriptValue& out)
{
    // The kind decides which member holds the value: integer for whole numbers and bool, number
    // for float and double, text for strings and object names, and numbers or the key lists for
    // values of several parts.
    out.kind = info.kind;
    switch (info.kind)
    {
        case ScriptValue::kBool:
            if (!value.is_boolean())
                place.FailField(what, "must be true or false");
            out.integer = value.get<bool>() ? 1 : 0;
            break;
        case ScriptValue::kSByte: out.integer = ReadWhole(value, what, place, INT8_MIN, INT8_MAX); break;
        case ScriptValue::kByte: out.integer = ReadWhole(value, what, place, 0, UINT8_MAX); break;
        case ScriptValue::kShort: out.integer = ReadWhole(value, what, place, INT16_MIN, INT16_MAX); break;
        case ScriptValue::kUShort: out.integer = ReadWhole(value, what, place, 0, UINT16_MAX); break;
        case ScriptValue::kChar:
            // The size counts bytes, so "A" is stored as 65, but a character that takes several
            // bytes in UTF-8 falls through to ReadWhole and is refused. Such a character must be
            // given as its number.
            if (value.is_string() && value.get<std::string>().size() == 1)
                out.integer = uint8_t(value.get<std::string>()[0]);
            else
                out.integer = ReadWhole(value, what, place, 0, UINT16_MAX);
            break;
        case ScriptValue::kInt:
        // A layer mask is a signed 32-bit value, so a mask with all bits set is written as -1;
        // 4294967295 is out of range.
        case ScriptValue::kLayerMask: out.integer = ReadWhole(value, what, place, INT32_MIN, INT32_MAX); break;
        case ScriptValue::kUInt: out.integer = ReadWhole(value, what, place, 0, UINT32_MAX); break;
        case ScriptValue::kLong: out.integer = ReadWhole(value, what, place, INT64_MIN, INT64_MAX); break;
        case ScriptValue::kULong:
            // ReadWhole cannot serve here because its limits are int64_t. Requiring an unsigned
            // JSON number keeps negative values out.
            if (!value.is_number_unsigned())
                place.FailField(what, "must be an integer from 0 to " + std::to_string(UINT64_MAX));
            // The 64 bits are kept in a signed member, so the largest ulong is held as -1. Code
            // that uses the value must cast it back to uint64_t.
            out.integer = int64_t(value.get<uint64_t>());
            break;
        case ScriptValue::kFloat:
            out.number = ReadNumber(value, what, place);
            // The value stays a double, so it is tested here, before anything narrows it: 1e39 is
            // finite as a double but exceeds the float limit of about 3.4e38.
            if (std::fabs(out.number) > double(std::numeric_limits<float>::max()))
                place.FailField(what, "is too large for a float");
            break;
        case ScriptValue::kDouble: out.number = ReadNumber(value, what, place); break;
        case ScriptValue::kString:
            if (!value.is_string())
                place.FailField(what, "must be a string");
            out.text = value.get<std::string>();
            break;
        case ScriptValue::kGameObject:
        case ScriptValue::kTransform:
            // Null is stored as empty text. An empty string is refused, so empty text can only
            // mean that no object was named. Whether the named object exists is not tested here.
            if (!value.is_null() && (!value.is_string() || value.get<std::string>().empty()))
                place.FailField(what, "must name an object of the scene, or be null");
            out.text = value.is_null() ? std::string() : value.get<std::string>();
            break;
        case ScriptValue::kAnimationCurve:
        {
            if (!value.is_object())
                place.FailField(
                    what,
                    "must be {\"keys\": [[time, value, inSlope, outSlope], ...], \"preWrapMode\", \"postWrapMode\"}");
            const Place inside = place.Inside("field '" + what + "'");
            CheckKeys(value, inside, KeyTables::kCurveValue);
            // Each key is time, value, inSlope, outSlope, so numbers holds 4 entries per key, for
            // at most 100000 keys.
            ReadKeys(Find(value, "keys"), "keys", inside, 4, 100000, out.numbers);
            // Both wrap modes become 2 when left out, and 0 to 8 is accepted.
            out.wrapModes[0] = int32_t(ReadInteger(value, "preWrapMode", inside, 2, 0, 8));
            out.wrapModes[1] = int32_t(ReadInteger(value, "postWrapMode", inside, 2, 0, 8));
            break;
        }
        case ScriptValue::kGradient:
        {
            if (!value.is_object())
                place.FailField(what,
                                "must be {\"colorKeys\": [[r, g, b, time], ...], \"alphaKeys\": [[alpha, time], ...]}");
            const Place inside = place.Inside("field '" + what + "'");
            CheckKeys(value, inside, KeyTables::kGradientValue);
            // Colour and alpha keys are separate lists with times of their own, so their counts
            // may differ. Eight of each give 32 numbers in colorKeys and 16 in alphaKeys.
            ReadKeys(Find(value, "colorKeys"), "colorKeys", inside, 4, 8, out.colorKeys);
            ReadKeys(Find(value, "alphaKeys"), "alphaKeys", inside, 2, 8, out.alphaKeys);
            break;
        }
        case ScriptValue::kRectOffset:
            if (!value.is_array() || value.size() != 4)
                place.FailField(what, "must be [left, right, top, bottom]");
            // The edges are checked as 32-bit integers and then kept as doubles, which hold each
            // such integer exactly.
            for (const json& edge : value)
                out.numbers.push_back(double(ReadWhole(edge, what, place, INT32_MIN, INT32_MAX)));
            break;
        case ScriptValue::kGUIStyle: ReadStyle(value, what, place, out.style); break;
        // The vectors, Quaternion, Rect, Color, Color32, Matrix4x4 and Bounds arrive here. A new
        // kind with a count of 0 needs its own case: in this branch it would accept nothing but an
        // empty array.
        default:
            if (info.kind == ScriptValue::kColor32)
            {
                // The channels are integers from 0 to 255, unlike those of Color, which are
                // floats. A channel of 0.5 is therefore a fault.
                if (!value.is_array() || value.size() != 4)
                    place.FailField(what, "must be an array of 4 integers from 0 to 255");
                for (const json& channel : value)
                    out.numbers.push_back(double(ReadWhole(channel, what, place, 0, 255)));
            }
            else
            {
                // The count comes from Kinds(), for example 6 for Bounds and 16 for Matrix4x4.
                ReadNumberList(value, what, place, info.numbers, out.numbers);
            }
            break;
    }
}

// Reads the members of a class value in the order the JSON object yields them, and SameLayout
// later compares that order.
void ReadClassFields(const json& value, const std::string& what, const Place& place, ScriptValue& out)
{
    if (!value.is_object())
        place.FailField(what, "must be an object of the class's field values");
    const Place inside = place.Inside("field '" + what + "'");
    for (auto it = value.begin(); it != value.end(); ++it)
    {
        ScriptFieldValue field{it.key(), ScriptValue()};
        // A member follows the same rules as a top-level field: {"length": 2.5} is inferred as a
        // float, while a nested class or a reference needs the {"type", "value"} form.
        ReadField(it.key(), it.value(), inside, field.value);
        out.fields.push_back(std::move(field));
    }
}

// Whether two values store the same layout (the elements of an array share one description).
bool SameLayout(const ScriptValue& a, const ScriptValue& b)
{
    // The text is compared for class values only, where it is the class name. For other kinds it
    // is content, which may differ between elements.
    if (a.kind != b.kind || a.fields.size() != b.fields.size() || (a.kind == ScriptValue::kClass && a.text != b.text))
        return false;
    // Comparing the first elements is enough, since ReadTypedValue has already matched the rest of
    // each array to its element 0. An empty array fits any array of the same element type.
    if (a.kind == ScriptValue::kArray)
        return a.elementKind == b.elementKind && a.elementClass == b.elementClass &&
               (a.elements.empty() || b.elements.empty() || SameLayout(a.elements[0], b.elements[0]));
    if (a.kind != ScriptValue::kClass)
        return true;
    for (size_t i = 0; i < a.fields.size(); ++i)
    {
        // Members are compared by position, so the same names in another order count as a
        // different layout.
        if (a.fields[i].name != b.fields[i].name || !SameLayout(a.fields[i].value, b.fields[i].value))
            return false;
    }
    return true;
}

void ReadTypedValue(const std::string& type, const json& value, const std::string& what, const Place& place,
                    ScriptValue& out)
{
    // The length test keeps a bare "[]" from being an array of nothing. Only one suffix is
    // removed: "int[][]" leaves "int[]", which Kinds() does not list.
    const bool isArray = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
    const std::string single = isArray ? type.substr(0, type.size() - 2) : type;
    // The prefix alone is not enough; a name must follow it, so "class " ends up as an unknown
    // type.
    const bool isClass = single.rfind("class ", 0) == 0 && single.size() > 6;
    const bool isScript = single.rfind("script ", 0) == 0 && single.size() > 7;
    const auto kind = Kinds().find(single);
    const ResourceAssetKind* asset = FindResourceAssetKind(single);
    // Past this point one of the four lookups has succeeded, so kind may be dereferenced wherever
    // the other three have been ruled out.
    if (!isClass && !isScript && asset == nullptr && kind == Kinds().end())
        place.FailField(what, "has the unknown type '" + type + "' (" + TypeList() + ")");

    // Reads one value of the type without its brackets. Single values and array elements share it,
    // so both obey the same rules; elementWhat carries the index for messages.
    auto readOne = [&](const json& element, const std::string& elementWhat, ScriptValue& target) {
        if (isClass)
        {
            target.kind = ScriptValue::kClass;
            target.text = single.substr(6);
            ReadClassFields(element, elementWhat, place, target);
        }
        else if (isScript)
        {
            target.kind = ScriptValue::kScriptReference;
            // The wanted class goes into elementClass and the name of the scene object into text.
            // The ScriptValueTypeName function relies on this split.
            target.elementClass = single.substr(7);
            if (!element.is_null() && (!element.is_string() || element.get<std::string>().empty()))
                place.FailField(elementWhat, "must name an object of the scene with a " + target.elementClass +
                                                 " component, or be null");
            target.text = element.is_null() ? std::string() : element.get<std::string>();
        }
        else if (asset != nullptr)
        {
            target.kind = ScriptValue::kAssetReference;
            // The asset's class name is stored without a prefix; ElementTypeName puts "object "
            // before it.
            target.elementClass = asset->type;
            if (!element.is_null() && (!element.is_string() || element.get<std::string>().empty()))
                place.FailField(elementWhat, "must be the resource path of one of the game's " + target.elementClass +
                                                 " assets, or be null");
            target.text = element.is_null() ? std::string() : element.get<std::string>();
        }
        else
        {
            ReadKindValue(kind->second, element, elementWhat, place, target);
        }
    };
    if (!isArray)
    {
        readOne(value, what, out);
        return;
    }
    if (!value.is_array())
        place.FailField(what, "must be an array");
    out.kind = ScriptValue::kArray;
    // The element type is taken from the type name, not from the elements, so an empty array keeps
    // it. The order of the tests must match that in readOne.
    out.elementKind = isClass            ? ScriptValue::kClass
                      : isScript         ? ScriptValue::kScriptReference
                      : asset != nullptr ? ScriptValue::kAssetReference
                                         : kind->second.kind;
    out.elementClass = isClass            ? single.substr(6)
                       : isScript         ? single.substr(7)
                       : asset != nullptr ? asset->type
                                          : std::string();
    for (size_t i = 0; i < value.size(); ++i)
    {
        ScriptValue element;
        readOne(value[i], what + "[" + std::to_string(i) + "]", element);
        // Each element is compared with element 0 alone. If the first leg gives length and the
        // second gives length and width, the fault is reported at "legs[1]".
        if (!out.elements.empty() && !SameLayout(out.elements[0], element))
            place.FailField(what + "[" + std::to_string(i) + "]",
                            "must give the same fields in the same order as element 0");
        out.elements.push_back(std::move(element));
    }
}

void ReadField(const std::string& name, const json& given, const Place& place, ScriptValue& out)
{
    // An object is always taken as the {"type", "value"} form, so a class value cannot be written
    // as a bare object of its members.
    if (given.is_object())
    {
        const Place inside = place.Inside("field '" + name + "'");
        CheckKeys(given, inside, KeyTables::kScriptFieldValue);
        const std::string type = ReadString(given, "type", inside, true);
        const json* value = Find(given, "value");
        // A key that is absent is a fault, whereas a "value" of null is present and goes on to the
        // reader of its type.
        if (value == nullptr)
            place.FailField(name, "has no 'value'");
        ReadTypedValue(type, *value, name, place, out);
        return;
    }
    // Integers are tested before numbers in general because they are numbers too: 3 becomes an int
    // and 3.0 a float. An integer beyond 32 bits is a fault, not a long, unless its type is given.
    // Arrays of 2 and 3 become Vector2 and Vector3.
    if (given.is_boolean())
        ReadTypedValue("bool", given, name, place, out);
    else if (given.is_number_integer())
        ReadTypedValue("int", given, name, place, out);
    else if (given.is_number())
        ReadTypedValue("float", given, name, place, out);
    else if (given.is_string())
        ReadTypedValue("string", given, name, place, out);
    else if (given.is_array() && (given.size() == 2 || given.size() == 3))
        ReadTypedValue(given.size() == 2 ? "Vector2" : "Vector3", given, name, place, out);
    else
        place.FailField(
            name, "must be a number, true or false, a string, an array of 2 or 3 numbers, or {\"type\", \"value\"}");
}
} // namespace

// The entry point for a top-level field; place supplies the scene, object and component named in a
// fault.
ScriptFieldValue ReadScriptFieldValue(const std::string& name, const json& given, const Place& place)
{
    ScriptFieldValue field{name, ScriptValue()};
    ReadField(name, given, place, field.value);
    return field;
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadField needs both of these keys, even for a null reference.
constexpr KeyInfo kScriptFieldValueList[] = {
    {"type", "string", "the value's type (e.g. \"Color\", \"script Game.Leader\")"},
    {"value", "any", "the value"},
};
// Holds the keys ReadStyle looks up, including the names in kStates and kOffsets. The ranges in
// the descriptions repeat the limits passed to ReadInteger, so the two must change together.
constexpr KeyInfo kGUIStyleList[] = {
    {"name", "string", "the style's name"},
    {"normal", "object", "state when idle"},
    {"hover", "object", "state under the mouse"},
    {"active", "object", "state while pressed"},
    {"focused", "object", "state with keyboard focus"},
    {"onNormal", "object", "idle state when on"},
    {"onHover", "object", "under the mouse when on"},
    {"onActive", "object", "pressed when on"},
    {"onFocused", "object", "focused when on"},
    {"border", "[left, right, top, bottom]", "background border not stretched"},
    {"margin", "[left, right, top, bottom]", "space outside"},
    {"padding", "[left, right, top, bottom]", "space inside"},
    {"overflow", "[left, right, top, bottom]", "background drawn beyond the rectangle"},
    {"fontSize", "integer", "font size (0: the font's)"},
    {"fontStyle", "integer", "0 normal, 1 bold, 2 italic, 3 both"},
    {"alignment", "integer", "0-8: text anchor"},
    {"wordWrap", "boolean", "wrap long text"},
    {"richText", "boolean", "read markup in the text"},
    {"clipping", "integer", "0 overflow, 1 clip"},
    {"imagePosition", "integer", "0-3: image and text placement"},
    {"contentOffset", "[x, y]", "offset of the content"},
    {"fixedWidth", "number", "fixed width (0: none)"},
    {"fixedHeight", "number", "fixed height (0: none)"},
    {"stretchWidth", "boolean", "stretch horizontally"},
    {"stretchHeight", "boolean", "stretch vertically"},
    {"font", "string", "the font's resource path"},
};
// One table serves all eight states, since ReadStyle reads them in the same loop.
constexpr KeyInfo kGUIStyleStateList[] = {
    {"textColor", "[r, g, b, a]", "text colour"},
    {"background", "string", "the background texture's resource path"},
};
// None of these is required: without them the curve has no keys and both wrap modes are 2.
constexpr KeyInfo kCurveValueList[] = {
    {"keys", "array", "the keys"},
    {"preWrapMode", "integer", "wrap mode before the first key"},
    {"postWrapMode", "integer", "wrap mode after the last key"},
};
// The two lists are read independently, so a gradient may give either one alone.
constexpr KeyInfo kGradientValueList[] = {
    {"colorKeys", "array", "colour keys"},
    {"alphaKeys", "array", "alpha keys"},
};
} // namespace
// These definitions stand outside the unnamed namespace because they define members of KeyTables,
// which other files can use. Taking the count from std::size means a new row needs no other change
// here.
const KeyTable KeyTables::kScriptFieldValue = {"typed script field value", "a field given as {\"type\", \"value\"}",
                                               kScriptFieldValueList, std::size(kScriptFieldValueList)};
const KeyTable KeyTables::kGUIStyle = {"GUI style value", "a GUIStyle field of a script", kGUIStyleList,
                                       std::size(kGUIStyleList)};
const KeyTable KeyTables::kGUIStyleState = {"GUI style state", "\"normal\", \"hover\", ... of a GUI style",
                                            kGUIStyleStateList, std::size(kGUIStyleStateList)};
const KeyTable KeyTables::kCurveValue = {"animation curve value", "an AnimationCurve field of a script",
                                         kCurveValueList, std::size(kCurveValueList)};
const KeyTable KeyTables::kGradientValue = {"gradient value", "a Gradient field of a script", kGradientValueList,
                                            std::size(kGradientValueList)};
