/*
 * Reads flare assets and the lens flare, halo and flare layer components from JSON into records,
 * and writes those records in their stored layout. A scene's flares are read before its lens flare
 * components, because a component's flare name is checked against that list. Texture names become
 * indices while reading, whereas the writers receive path IDs already worked out by their caller.
 * Components are read through field tables; flare assets and their elements are read key by key
 * and checked against the key lists at the end.
 */
#include "Tools/GameBuilder/FlareWriters.h"
#include <iterator>

#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BehaviourStart.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/EnabledOnlyFields.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/KeyTables.h"

using namespace DescriptionReading;

namespace
{

// Reads four numbers into color and refuses negative ones; no upper limit is checked here. When
// the key is absent, color is left alone, so the record's default stays.
void ReadUnitColor(const json& object, const char* key, const Place& place, float* color)
{
    if (const json* given = Find(object, key))
    {
        ReadNumbers(*given, key, place, color, 4);
        for (int i = 0; i < 4; ++i)
            if (color[i] < 0.0f)
                place.FailField(key, "must not hold negative numbers");
    }
}

} // namespace

// Appends one record to flares for each entry of the array. The name is read first, so that later
// faults can give it instead of the entry's number.
void ReadFlareAssets(const json& given, const Place& place, const std::vector<std::string>& texturePaths,
                     std::vector<FlareAssetDescription>& flares)
{
    if (!given.is_array())
        place.FailField("flares", "must be an array of flares");
    for (const json& entry : given)
    {
        // The number comes from the records already stored, so with an empty list the first entry
        // is "flare #1".
        const Place listPlace = place.Inside("flare #" + std::to_string(flares.size() + 1));
        RequireObject(entry, listPlace, "every entry of 'flares'");
        FlareAssetDescription flare;
        flare.name = ReadString(entry, "name", listPlace, true);
        const Place flarePlace = place.Inside("flare '" + flare.name + "'");
        if (flare.name.empty())
            listPlace.FailField("name", "must not be empty");
        // Lens flare components refer to flares by name alone, so a duplicate would make the
        // reference ambiguous. The comparison heeds letter case: "Sparkle" and "sparkle" can both
        // exist.
        for (const FlareAssetDescription& other : flares)
            if (other.name == flare.name)
                flarePlace.Fail("another flare of the scene has the same name");
        CheckKeys(entry, flarePlace, KeyTables::kFlare);
        flare.texture = ReadString(entry, "texture", flarePlace, false);
        if (!flare.texture.empty())
        {
            // Both sides are lowered, so "art/glints" finds "Art/Glints". The loop ends at the
            // first match, because textureIndex is then no longer negative.
            for (size_t i = 0; i < texturePaths.size() && flare.textureIndex < 0; ++i)
                if (StringToLower(texturePaths[i]) == StringToLower(flare.texture))
                    flare.textureIndex = int32_t(i);
            // Still -1 means that no path matched; an empty texture name never gets here and keeps
            // -1 as its index.
            if (flare.textureIndex < 0)
                flarePlace.FailField("texture", "names '" + flare.texture + "', which is not a texture of the game" +
                                                    DidYouMean(flare.texture, texturePaths));
        }
        flare.textureLayout = int32_t(ReadInteger(entry, "textureLayout", flarePlace, 0, 0, 16));
        flare.useFog = ReadBool(entry, "useFog", flarePlace, true);
        if (const json* elements = Find(entry, "elements"))
        {
            if (!elements->is_array())
                flarePlace.FailField("elements", "must be an array of elements");
            // A new record starts with one default element. It is dropped only when "elements" is
            // given, so leaving the key out gives one element while an empty array gives none.
            flare.elements.clear();
            for (const json& element : *elements)
            {
                const Place elementPlace = flarePlace.Inside("element #" + std::to_string(flare.elements.size() + 1));
                RequireObject(element, elementPlace, "every entry of 'elements'");
                CheckKeys(element, elementPlace, KeyTables::kFlareElement);
                // A fresh record supplies the defaults for keys the element leaves out, so nothing
                // carries over from the element before.
                FlareElementDescription e;
                e.image = uint32_t(ReadInteger(element, "image", elementPlace, 0, 0, 255));
                e.position = ReadFloat(element, "position", elementPlace, e.position, -1e6, 1e6);
                e.size = ReadFloat(element, "size", elementPlace, e.size, 0, 1e6);
                ReadUnitColor(element, "color", elementPlace, e.color);
                e.useLightColor = ReadBool(element, "useLightColor", elementPlace, e.useLightColor);
                e.rotate = ReadBool(element, "rotate", elementPlace, e.rotate);
                e.zoom = ReadBool(element, "zoom", elementPlace, e.zoom);
                e.fade = ReadBool(element, "fade", elementPlace, e.fade);
                flare.elements.push_back(e);
            }
        }
        flares.push_back(flare);
    }
}

namespace
{
using LensFlare = LensFlareDescription;
// The record type and the number of rows are deduced from the braces. "flare" and "color" have no
// member because they need checks beyond a plain range; ReadLensFlareComponent handles them in its
// callback. The upper limit of ignoreLayers admits all 32 bits of the mask.
constexpr FieldTable kLensFlareFields(
    "LensFlare component", "\"type\": \"LensFlare\"",
    {
        OwnField<LensFlare>("type", "string", "\"LensFlare\""),
        MemberField("enabled", "boolean", "starts enabled", &LensFlare::enabled),
        OwnField<LensFlare>("flare", "string", "the flare's name"),
        OwnField<LensFlare>("color", "[r, g, b, a]", "tint"),
        MemberField("brightness", "number", "brightness", &LensFlare::brightness, 0, 1e6),
        MemberField("fadeSpeed", "number", "fade speed", &LensFlare::fadeSpeed, 0, 1e6),
        MemberField("ignoreLayers", "integer", "layers that do not hide it (bit mask)", &LensFlare::ignoreLayers, 0,
                    0xFFFFFFFF),
        MemberField("directional", "boolean", "infinitely far", &LensFlare::directional),
    });

// The colour's member is an array of four bytes, so the table reads it as whole numbers from 0 to
// 255 and needs no callback, unlike the lens flare's colour of floats.
constexpr FieldTable kHaloFields("Halo component", "\"type\": \"Halo\"",
                                 {
                                     OwnField<HaloDescription>("type", "string", "\"Halo\""),
                                     MemberField("enabled", "boolean", "starts enabled", &HaloDescription::enabled),
                                     MemberField("color", "[r, g, b, a]", "colour", &HaloDescription::color),
                                     MemberField("size", "number", "size", &HaloDescription::size, 0, 1e6),
                                 });
constexpr EnabledOnlyFieldTable kFlareLayerFields =
    EnabledOnlyFields("FlareLayer component", "\"type\": \"FlareLayer\"", "\"FlareLayer\"");
} // namespace

// A KeyTable holds a pointer into its field table's keys array, so the field tables must live as
// long as these do; being constants at namespace scope, they do.
const KeyTable KeyTables::kLensFlare = kLensFlareFields.Keys();
const KeyTable KeyTables::kHalo = kHaloFields.Keys();
const KeyTable KeyTables::kFlareLayer = kFlareLayerFields.Keys();

// Fills lensFlare from the component, taking the rows in table order. Keys that are absent leave
// the record's values unchanged, apart from "flare", whose absence sets an empty name.
void ReadLensFlareComponent(const json& component, const Place& place, const std::vector<FlareAssetDescription>& flares,
                            LensFlareDescription& lensFlare)
{
    // Only rows without a member reach this callback, and "type" is skipped before it. That leaves
    // "flare" and "color", so the else branch stands for "flare"; a further row of this sort would
    // need a branch of its own. Taking the key as std::string makes the comparison one of text,
    // not of pointers.
    ReadFields(component, place, kLensFlareFields, lensFlare, [&](const std::string& key) {
        if (key == "color")
            ReadUnitColor(component, "color", place, lensFlare.color);
        else
        {
            lensFlare.flare = ReadString(component, "flare", place, false);
            // An empty name means no flare, which is valid and needs no lookup.
            if (lensFlare.flare.empty())
                return;
            std::vector<std::string> names;
            for (const FlareAssetDescription& flare : flares)
                names.push_back(flare.name);
            // The match is exact, unlike the lookup of textures, which ignores letter case. The
            // names are gathered in a list because DidYouMean takes one for its suggestion.
            bool found = false;
            for (const std::string& name : names)
                found = found || name == lensFlare.flare;
            if (!found)
                place.FailField("flare", "names '" + lensFlare.flare + "', which is not a flare of the scene" +
                                             DidYouMean(lensFlare.flare, names));
        }
    });
}

void ReadHaloComponent(const json& component, const Place& place, HaloDescription& halo)
{
    // Halo rows other than "type" all have members, so the overload without a callback is enough.
    ReadFields(component, place, kHaloFields, halo);
}

bool ReadFlareLayerComponent(const json& component, const Place& place)
{
    return ReadEnabledOnlyComponent(component, place, kFlareLayerFields);
}

// Writes the asset's fields in their stored order. The texture is given as a file index and path
// ID, so textureIndex in the record is not used here.
void WriteFlareAsset(const FlareAssetDescription& flare, int32_t textureFileIndex, int64_t texturePathID,
                     ObjectDataBuilder& out)
{
    out.String("m_Name", flare.name);
    out.PPtr("Texture", "m_FlareTexture", textureFileIndex, texturePathID, kMetaStoredHint);
    out.Int("m_TextureLayout", flare.textureLayout, kMetaStoredHint);
    out.Array(
        "vector", "m_Elements", flare.elements.size(),
        [&](size_t i) {
            // An index outside the list is the builder asking for the element's layout, which it
            // may do even when there are no elements; a default element answers it without reading
            // past the end.
            const FlareElementDescription e = i < flare.elements.size() ? flare.elements[i] : FlareElementDescription();
            out.Begin("FlareElement", "data");
            out.UInt("m_ImageIndex", e.image, kMetaStoredHint);
            out.Float("m_Position", e.position, kMetaStoredHint);
            out.Float("m_Size", e.size, kMetaStoredHint);
            out.Color("m_Color", e.color, kMetaStoredHint);
            out.Bool("m_UseLightColor", e.useLightColor);
            out.Bool("m_Rotate", e.rotate);
            out.Bool("m_Zoom", e.zoom);
            out.Bool("m_Fade", e.fade);
            out.End();
        },
        kMetaStoredHint);
    out.Bool("m_UseFog", flare.useFog);
}

void WriteLensFlareComponent(const LensFlareDescription& lensFlare, int64_t gameObjectPathID, int64_t flarePathID,
                             ObjectDataBuilder& out)
{
    WriteBehaviourStart(lensFlare.enabled, gameObjectPathID, out);
    // File index 0 means the file being written: the flare is stored in the same scene file as the
    // component.
    out.PPtr("Flare", "m_Flare", 0, flarePathID, kMetaStoredHint);
    out.Color("m_Color", lensFlare.color, kMetaStoredHint);
    out.Float("m_Brightness", lensFlare.brightness);
    out.Float("m_FadeSpeed", lensFlare.fadeSpeed);
    // The mask is stored as a nested structure with a single field, not as a bare number.
    out.Begin("BitField", "m_IgnoreLayers");
    out.Version(2);
    out.UInt("m_Bits", lensFlare.ignoreLayers, kMetaBitField | kMetaInnerField);
    out.End();
    out.Bool("m_Directional", lensFlare.directional);
}

void WriteHaloComponent(const HaloDescription& halo, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteBehaviourStart(halo.enabled, gameObjectPathID, out);
    out.Begin("ColorRGBA", "m_Color", kMetaStoredHint);
    out.Version(2);
    // Red goes into the lowest byte and alpha into the highest: {1, 2, 3, 4} packs to 0x04030201,
    // and the default grey {128, 128, 128, 255} to 0xFF808080. Widening to uint32_t before
    // shifting keeps an alpha of 128 or more from being shifted into the sign bit of an int.
    const uint32_t packed = uint32_t(halo.color[0]) | uint32_t(halo.color[1]) << 8 | uint32_t(halo.color[2]) << 16 |
                            uint32_t(halo.color[3]) << 24;
    out.UInt("rgba", packed, kMetaInnerField);
    out.End();
    out.Float("m_Size", halo.size, kMetaStoredHint);
}

void WriteFlareLayerComponent(bool enabled, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    // The layer has no fields of its own beyond the common start of a behaviour.
    WriteBehaviourStart(enabled, gameObjectPathID, out);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// ReadFlareAssets reads these keys by hand, so a key added there must be added here as well, or
// CheckKeys will not know it.
constexpr KeyInfo kFlareList[] = {
    {"name", "string", "the flare's name"},
    {"texture", "string", "the texture's resource path"},
    {"textureLayout", "integer", "how images are laid out in the texture"},
    {"useFog", "boolean", "fades with fog"},
    {"elements", "array", "the flare's elements"},
};
// The same holds for the loop over elements in ReadFlareAssets: its keys and this list have to
// change together.
constexpr KeyInfo kFlareElementList[] = {
    {"image", "integer", "image index in the texture"},
    {"position", "number", "place along the line through the centre"},
    {"size", "number", "size"},
    {"color", "[r, g, b, a]", "colour"},
    {"useLightColor", "boolean", "tinted by the light"},
    {"rotate", "boolean", "rotates with the light"},
    {"zoom", "boolean", "grows with brightness"},
    {"fade", "boolean", "fades with brightness"},
};
} // namespace
const KeyTable KeyTables::kFlare = {"flare", "an entry of a scene's \"flares\"", kFlareList, std::size(kFlareList)};
const KeyTable KeyTables::kFlareElement = {"flare element", "an entry of \"elements\"", kFlareElementList,
                                           std::size(kFlareElementList)};
