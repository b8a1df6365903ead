/*
 * Stores one script field's value as data plus the type tree nodes that describe it, both through
 * a single ObjectDataBuilder, so the order of calls is the order of the stored bytes.
 * WriteScriptFieldValue enters WriteValue, which picks a writer by the value's kind and comes back
 * to itself for the fields of a class and the elements of an array. References become path IDs
 * through SceneObjectPathIDs, where 0 stands for no object. ScriptValueLayout writes nothing: it
 * walks the same values to compare layouts, and shares DefaultElement with WriteArray so that both
 * see an empty array alike.
 */
#include "Tools/GameBuilder/EngineValueWriters.h"
#include "Tools/GameBuilder/ScriptValueWriter.h"
#include <cstring>
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"

namespace
{
// The flag a char field's node carries.
constexpr uint32_t kMetaCharField = 0x2000000;

// Declared ahead because WriteArray and WriteValue call each other.
void WriteValue(const ScriptValue& value, const char* name, const SceneObjectPathIDs& objects, ObjectDataBuilder& out);

std::vector<float> Floats(const ScriptValue& value)
{
    return std::vector<float>(value.numbers.begin(), value.numbers.end());
}

// Scalars of 1 and 2 bytes are followed by padding in a field, not inside an array.
bool IsNarrow(ScriptValue::Kind kind)
{
    switch (kind)
    {
        case ScriptValue::kBool:
        case ScriptValue::kSByte:
        case ScriptValue::kByte:
        case ScriptValue::kShort:
        case ScriptValue::kUShort:
        case ScriptValue::kChar: return true;
        default: return false;
    }
}

// Adds no padding of its own. The caller must align: WriteValue does so after a single field,
// WriteArray once after the last element, so that three bytes in an array lie side by side.
void WriteNarrow(const ScriptValue& value, const char* name, ObjectDataBuilder& out)
{
    // The casts keep the low bits, which stores a negative number in two's complement: -1 becomes
    // 0xFF as a byte and 0xFFFF as a word.
    const uint8_t byte = uint8_t(value.integer);
    const uint16_t word = uint16_t(value.integer);
    switch (value.kind)
    {
        // A bool and a byte share the type name "UInt8", and a char and a ushort share "UInt16";
        // the flag on the node is what tells them apart.
        case ScriptValue::kBool: out.Leaf("UInt8", name, &byte, 1, kMetaBooleanByte); break;
        case ScriptValue::kSByte: out.Leaf("SInt8", name, &byte, 1); break;
        case ScriptValue::kByte: out.Leaf("UInt8", name, &byte, 1); break;
        case ScriptValue::kShort: out.Leaf("SInt16", name, &word, 2); break;
        case ScriptValue::kUShort: out.Leaf("UInt16", name, &word, 2); break;
        default: out.Leaf("UInt16", name, &word, 2, kMetaCharField); break;
    }
}

// The edges come in the order left, right, top, bottom. Both a script's own RectOffset field and
// the four offsets of a GUI style are written here, so a change of layout reaches both.
void WriteRectOffset(const char* name, const int32_t* edges, ObjectDataBuilder& out)
{
    out.Begin("RectOffset", name);
    out.Int("m_Left", edges[0]);
    out.Int("m_Right", edges[1]);
    out.Int("m_Top", edges[2]);
    out.Int("m_Bottom", edges[3]);
    out.End();
}

void WriteCurve(const ScriptValue& value, const char* name, ObjectDataBuilder& out)
{
    out.Begin("AnimationCurve", name);
    out.Version(2);
    // Each key takes four numbers in the order of kNames, so 8 numbers give 2 keys. A remainder of
    // fewer than four is left out.
    const size_t keyCount = value.numbers.size() / 4;
    out.Array(
        "vector", "m_Curve", keyCount,
        [&](size_t i) {
            // An index past the last key falls back to key 0, and a curve without keys gets zeros
            // below. The callback can therefore describe a Keyframe for an empty curve without
            // reading from the empty numbers.
            const size_t key = i < keyCount ? i : 0;
            static const char* const kNames[] = {"time", "value", "inSlope", "outSlope"};
            out.Begin("Keyframe", "data");
            for (size_t member = 0; member < 4; ++member)
                out.Float(kNames[member], keyCount == 0 ? 0.0f : float(value.numbers[key * 4 + member]));
            out.End();
        },
        kMetaInnerField);
    out.Int("m_PreInfinity", value.wrapModes[0], kMetaInnerField);
    out.Int("m_PostInfinity", value.wrapModes[1], kMetaInnerField);
    out.End();
}

// Through the engine's own gradient, so key counts, clamping and times are those a script
// setting the same keys would get.
void WriteGradient(const ScriptValue& value, const char* name, ObjectDataBuilder& out)
{
    GradientNEW gradient;
    std::vector<GradientNEW::ColorKey> colorKeys;
    // Four numbers make a key: red, green, blue and time. The condition asks for a whole key, so 9
    // numbers give 2 keys and the ninth is dropped. The colour's alpha is fixed at 1 because alpha
    // has keys of its own, in pairs of alpha and time.
    for (size_t i = 0; i + 3 < value.colorKeys.size(); i += 4)
    {
        const std::vector<double>& k = value.colorKeys;
        colorKeys.push_back(
            GradientNEW::ColorKey{ColorRGBAf(float(k[i]), float(k[i + 1]), float(k[i + 2]), 1.0f), float(k[i + 3])});
    }
    std::vector<GradientNEW::AlphaKey> alphaKeys;
    for (size_t i = 0; i + 1 < value.alphaKeys.size(); i += 2)
        alphaKeys.push_back(GradientNEW::AlphaKey{float(value.alphaKeys[i]), float(value.alphaKeys[i + 1])});
    // Without colour keys the gradient keeps those it was constructed with, and the same goes for
    // the alpha keys below.
    if (!colorKeys.empty())
        gradient.SetColorKeys(colorKeys.data(), int(colorKeys.size()));
    if (!alphaKeys.empty())
        gradient.SetAlphaKeys(alphaKeys.data(), int(alphaKeys.size()));

    WriteGradientNEW(gradient, name, out);
}

// Turns the style's texture and font paths into path IDs, then leaves the layout to WriteGUIStyle,
// which needs no knowledge of the game or its resources.
void WriteStyle(const ScriptStyleValue& style, const char* name, const SceneObjectPathIDs& objects,
                ObjectDataBuilder& out)
{
    // Gives 0, meaning no asset, for an empty path, for a type without a resource kind and when no
    // game is set; the last test also guards the dereference of objects.game.
    auto pathID = [&](const char* type, const std::string& path) -> int64_t {
        const ResourceAssetKind* kind = FindResourceAssetKind(type);
        return path.empty() || kind == nullptr || objects.game == nullptr
                   ? 0
                   : ResourceAssetPathID(*objects.game, *kind, path);
    };
    StyleAssetIDs assets;
    assets.file = objects.resourcesFileIndex;
    for (int i = 0; i < 8; ++i)
        assets.backgrounds[i] = pathID("Texture2D", style.backgrounds[i]);
    assets.font = pathID("Font", style.font);
    WriteGUIStyle(style, name, assets, out);
}

// A name that is not found is no error here: it is stored as a null reference, with path ID 0.
// Faults about wrong names have to be raised before the value gets this far.
void WriteReference(const ScriptValue& value, const char* name, const SceneObjectPathIDs& objects,
                    ObjectDataBuilder& out)
{
    if (value.kind == ScriptValue::kScriptReference)
    {
        // The key is the game object's name together with the full class name, namespace included,
        // although the type name written below drops the namespace.
        const auto script = objects.scripts.find({value.text, value.elementClass});
        // The engine names a reference to a script by the script's class, without its namespace.
        const size_t dot = value.elementClass.rfind('.');
        // "Game.Units.Enemy" is written as "$Enemy", and a class without a dot keeps its whole
        // name after the "$".
        const std::string className =
            "$" + (dot == std::string::npos ? value.elementClass : value.elementClass.substr(dot + 1));
        out.PPtr(className.c_str(), name, 0, script == objects.scripts.end() ? 0 : script->second);
        return;
    }
    if (value.kind == ScriptValue::kAssetReference)
    {
        // Stored as the player's own scripts store a reference to an engine object's class.
        const ResourceAssetKind* kind = FindResourceAssetKind(value.elementClass);
        const int64_t pathID = value.text.empty() || kind == nullptr || objects.game == nullptr
                                   ? 0
                                   : ResourceAssetPathID(*objects.game, *kind, value.text);
        // A null reference gets file index 0 as well as path ID 0, so it does not point into the
        // resources file.
        out.PPtr(("$" + value.elementClass).c_str(), name, pathID == 0 ? 0 : objects.resourcesFileIndex, pathID);
        return;
    }
    const auto found = value.text.empty() ? objects.gameObjects.end() : objects.gameObjects.find(value.text);
    // A transform's path ID is its game object's plus one: for a game object at 12 the transform
    // is 13. A missing object must stay 0 for both kinds, since adding one would turn it into a
    // reference to path ID 1.
    const int64_t gameObject = found == objects.gameObjects.end() ? 0 : found->second;
    if (value.kind == ScriptValue::kGameObject)
        out.PPtr("GameObject", name, 0, gameObject);
    else
        out.PPtr("Transform", name, 0, gameObject == 0 ? 0 : gameObject + 1);
}

// The count of numbers must already fit the kind, as nothing is checked here: a matrix reads 16,
// bounds read 6, a rectangle 4.
void WriteMath(const ScriptValue& value, const char* name, ObjectDataBuilder& out)
{
    const std::vector<float> floats = Floats(value);
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    static const char* const kMatrix[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                          "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    switch (value.kind)
    {
        case ScriptValue::kVector2: out.Floats("Vector2f", name, kXYZW, floats.data(), 2); break;
        case ScriptValue::kVector3: out.Floats("Vector3f", name, kXYZW, floats.data(), 3); break;
        case ScriptValue::kVector4: out.Floats("Vector4f", name, kXYZW, floats.data(), 4); break;
        case ScriptValue::kQuaternion: out.Floats("Quaternionf", name, kXYZW, floats.data(), 4); break;
        case ScriptValue::kColor: out.Floats("ColorRGBA", name, kRGBA, floats.data(), 4); break;
        case ScriptValue::kMatrix4x4: out.Floats("Matrix4x4f", name, kMatrix, floats.data(), 16); break;
        case ScriptValue::kRect:
            out.Begin("Rectf", name);
            out.Version(2);
            for (size_t i = 0; i < 4; ++i)
                out.Float(kRect[i], floats[i]);
            out.End();
            break;
        case ScriptValue::kBounds:
            out.Begin("AABB", name);
            // The first three numbers are the centre and the last three the extent.
            out.Vector3("m_Center", floats.data());
            out.Vector3("m_Extent", floats.data() + 3);
            out.End();
            break;
        default:
        {
            // Packs four channels into one word with the first in the lowest byte: 255, 128, 0,
            // 255 gives 0xFF0080FF. It reads value.numbers and not the floats, as the channels are
            // whole numbers from 0 to 255; a larger one would spill into its neighbour.
            uint32_t rgba = 0;
            for (size_t i = 0; i < 4; ++i)
                rgba |= uint32_t(value.numbers[i]) << (8 * i);
            // The type name is the same as for kColor, which stores four floats; the version and
            // the single "rgba" member set this form apart.
            out.Begin("ColorRGBA", name);
            out.Version(2);
            out.UInt("rgba", rgba, kMetaInnerField);
            out.End();
            break;
        }
    }
}

// The layout an empty array's element is described with.
ScriptValue DefaultElement(const ScriptValue& array)
{
    ScriptValue element;
    element.kind = array.elementKind;
    // A class value carries its class name in text, which WriteValue uses as the type name. For
    // the reference kinds text names the target instead, so it is cleared below and the class goes
    // to elementClass.
    element.text = array.elementClass;
    // Indexed by the kind's number, so the table must follow the order of ScriptValue's kinds, and
    // each count must cover what WriteMath reads for that kind. Kinds past its end get no numbers
    // from it; kRectOffset is filled separately because WriteValue reads four.
    static const size_t kNumbers[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 4, 4, 4, 4, 16, 6};
    if (size_t(element.kind) < std::size(kNumbers))
        element.numbers.assign(kNumbers[element.kind], 0.0);
    if (element.kind == ScriptValue::kRectOffset)
        element.numbers.assign(4, 0.0);
    if (element.kind == ScriptValue::kScriptReference || element.kind == ScriptValue::kAssetReference)
    {
        element.text.clear();
        element.elementClass = array.elementClass;
    }
    return element;
}

void WriteArray(const ScriptValue& value, const char* name, const SceneObjectPathIDs& objects, ObjectDataBuilder& out)
{
    // Stands in when the builder asks for an element the array does not have, so the type tree can
    // describe the element of an empty array.
    const ScriptValue described = value.elements.empty() ? DefaultElement(value) : value.elements[0];
    // An array of classes is typed with the class's name, every other one as a "vector".
    const char* type = value.elementKind == ScriptValue::kClass ? value.elementClass.c_str() : "vector";
    out.Array(type, name, value.elements.size(), [&](size_t i) {
        const ScriptValue& element = i < value.elements.size() ? value.elements[i] : described;
        // Narrow elements bypass WriteValue, which would align after each one and put padding
        // between them.
        if (IsNarrow(element.kind))
            WriteNarrow(element, "data", out);
        else
            WriteValue(element, "data", objects, out);
    });
    // Goes by the array's declared element kind and not by an element, so it also works for an
    // empty array.
    if (IsNarrow(value.elementKind))
        out.Align();
}

// The central dispatch. Kinds without a case of their own fall to WriteMath, whose own default
// packs a colour, so a newly added kind needs a case here or it is stored as one of those.
void WriteValue(const ScriptValue& value, const char* name, const SceneObjectPathIDs& objects, ObjectDataBuilder& out)
{
    switch (value.kind)
    {
        case ScriptValue::kBool:
        case ScriptValue::kSByte:
        case ScriptValue::kByte:
        case ScriptValue::kShort:
        case ScriptValue::kUShort:
        case ScriptValue::kChar:
            WriteNarrow(value, name, out);
            out.Align();
            break;
        case ScriptValue::kInt: out.Int(name, int32_t(value.integer)); break;
        case ScriptValue::kUInt: out.UInt(name, uint32_t(value.integer)); break;
        case ScriptValue::kLong: out.Int64(name, value.integer); break;
        case ScriptValue::kULong:
        {
            // The value is held in a signed integer, and the cast restores the upper half of the
            // range: -1 becomes 18446744073709551615.
            const uint64_t word = uint64_t(value.integer);
            out.Leaf("UInt64", name, &word, 8);
            break;
        }
        case ScriptValue::kFloat: out.Float(name, float(value.number)); break;
        case ScriptValue::kDouble: out.Leaf("double", name, &value.number, 8); break;
        case ScriptValue::kString: out.String(name, value.text); break;
        case ScriptValue::kLayerMask:
            out.Begin("BitField", name);
            out.UInt("m_Bits", uint32_t(value.integer), kMetaInnerField);
            out.End();
            break;
        case ScriptValue::kGameObject:
        case ScriptValue::kTransform:
        case ScriptValue::kScriptReference:
        case ScriptValue::kAssetReference: WriteReference(value, name, objects, out); break;
        case ScriptValue::kAnimationCurve: WriteCurve(value, name, out); break;
        case ScriptValue::kGradient: WriteGradient(value, name, out); break;
        case ScriptValue::kRectOffset:
        {
            // The numbers are cut to whole pixels toward zero, so 3.7 is stored as 3.
            const int32_t edges[4] = {int32_t(value.numbers[0]), int32_t(value.numbers[1]), int32_t(value.numbers[2]),
                                      int32_t(value.numbers[3])};
            WriteRectOffset(name, edges, out);
            break;
        }
        case ScriptValue::kGUIStyle: WriteStyle(value.style, name, objects, out); break;
        case ScriptValue::kClass:
            // The fields are stored in the order they have in value.fields, each nested inside
            // this node under its own name. A reordering there changes the stored layout.
            out.Begin(value.text.c_str(), name);
            for (const ScriptFieldValue& field : value.fields)
                WriteValue(field.value, field.name.c_str(), objects, out);
            out.End();
            break;
        case ScriptValue::kArray: WriteArray(value, name, objects, out); break;
        default: WriteMath(value, name, out); break;
    }
}
} // namespace

void WriteScriptFieldValue(const ScriptFieldValue& field, const SceneObjectPathIDs& objects, ObjectDataBuilder& out)
{
    WriteValue(field.value, field.name.c_str(), objects, out);
}

std::string ScriptValueLayout(const ScriptValue& value)
{
    std::string layout = std::to_string(int(value.kind));
    if (value.kind == ScriptValue::kClass)
    {
        layout += value.text + "{";
        for (const ScriptFieldValue& field : value.fields)
            layout += field.name + ":" + ScriptValueLayout(field.value) + ",";
        layout += "}";
    }
    else if (value.kind == ScriptValue::kScriptReference || value.kind == ScriptValue::kAssetReference)
    {
        // Only the class counts, as it is part of the written type name; references to two
        // different objects of one class give the same text.
        layout += "<" + value.elementClass + ">";
    }
    else if (value.kind == ScriptValue::kArray)
    {
        // The first element speaks for all of them, just as WriteArray describes the array, so
        // arrays of 2 and 5 ints give the same text. An empty one is described by its default
        // element.
        layout +=
            "[" +
            (value.elements.empty() ? ScriptValueLayout(DefaultElement(value)) : ScriptValueLayout(value.elements[0])) +
            "]";
    }
    return layout;
}

// One index ties together a state's name, background and text colour, and another an offset's name
// and edges, so the name tables must keep the order of the style's arrays.
void WriteGUIStyle(const ScriptStyleValue& style, const char* name, const StyleAssetIDs& assets, ObjectDataBuilder& out)
{
    static const char* const kStates[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                           "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[4] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    out.Begin("GUIStyle", name);
    out.String("m_Name", style.name);
    for (int i = 0; i < 8; ++i)
    {
        out.Begin("GUIStyleState", kStates[i]);
        // As in WriteReference, a state without a background gets file index 0 too; assets.file is
        // set even when the style uses no asset at all.
        out.PPtr("Texture2D", "m_Background", assets.backgrounds[i] == 0 ? 0 : assets.file, assets.backgrounds[i]);
        out.Color("m_TextColor", style.textColors[i]);
        out.End();
    }
    for (int i = 0; i < 4; ++i)
        WriteRectOffset(kOffsets[i], style.offsets[i], out);
    out.PPtr("Font", "m_Font", assets.font == 0 ? 0 : assets.file, assets.font);
    out.Int("m_FontSize", style.fontSize);
    out.Int("m_FontStyle", style.fontStyle);
    out.Int("m_Alignment", style.alignment);
    out.Bool("m_WordWrap", style.wordWrap);
    out.Bool("m_RichText", style.richText);
    // The two bools before this take less than a full word, so padding is needed before the next
    // int. The stretch flags at the end are aligned for the same reason.
    out.Align();
    out.Int("m_TextClipping", style.clipping);
    out.Int("m_ImagePosition", style.imagePosition);
    out.Vector2("m_ContentOffset", style.contentOffset);
    out.Float("m_FixedWidth", style.fixedWidth);
    out.Float("m_FixedHeight", style.fixedHeight);
    out.Bool("m_StretchWidth", style.stretchWidth);
    out.Bool("m_StretchHeight", style.stretchHeight);
    out.Align();
    out.End();
}
