/*
 * Turns the "materials" of a game description into stored material objects, in three steps that
 * run in order. ReadMaterialAssets checks the form of each entry and appends it to game.materials.
 * CheckMaterialAssets compares the materials with their shaders, which needs the game's shaders
 * and textures to be read by then. WriteMaterialAssets turns names into file indices and path IDs
 * and adds the objects to the serialized file. The GameDescription is the state they share, and a
 * material's path ID is worked out from its position there, so the list must not be reordered
 * between writing and resolving references.
 */
#include "Tools/GameBuilder/MaterialAssets.h"
#include <iterator>
#include <algorithm>
#include <memory>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/MovieTextureAssets.h"
#include "Tools/GameBuilder/ProceduralMaterialPathIDs.h"
#include "Tools/GameBuilder/ShaderAssets.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// Reads an object of property names to values with the reader given.
template<class Value, class ReadValue>
std::vector<std::pair<std::string, Value>> ReadPropertyTable(const json& material, const char* key, const Place& place,
                                                             ReadValue readValue)
{
    // A missing key counts as an empty table. The result is a list of pairs, in the order the JSON
    // object yields them.
    std::vector<std::pair<std::string, Value>> table;
    const json* given = Find(material, key);
    if (given == nullptr)
        return table;
    // The loop below relies on FailField not coming back, as do the other checks here that have no
    // return after them.
    if (!given->is_object())
        place.FailField(key, "must be an object of property names and values");
    for (auto it = given->begin(); it != given->end(); ++it)
    {
        if (it.key().empty())
            place.FailField(key, "holds an empty property name");
        // The value's reader is given a dotted name such as "colors._Color", so that a fault
        // points at the property and not only at the table.
        table.emplace_back(it.key(), readValue(it.value(), std::string(key) + "." + it.key()));
    }
    return table;
}

// Three numbers leave the alpha at its preset 1, so [1, 0.5, 0] becomes 1, 0.5, 0, 1. Every other
// value, an array of another length or no array at all, is handed to ReadNumbers as if four
// numbers were expected.
std::array<float, 4> ReadColorValue(const json& value, const std::string& field, const Place& place)
{
    std::array<float, 4> color = {0.0f, 0.0f, 0.0f, 1.0f};
    const size_t count = value.is_array() && value.size() == 3 ? 3 : 4;
    ReadNumbers(value, field, place, color.data(), count);
    return color;
}

// A material's texture: a 2D texture of the game's, else one of its movie textures; 0 for none.
int64_t MaterialTexturePathID(const GameDescription& game, const std::string& path)
{
    // 2D textures are searched first, so a path held by both kinds means the 2D texture. An empty
    // path skips both lookups. The result 0 thus stands for "none given" as well as "not found",
    // and a caller that cares has to look at the path too.
    const int texture = path.empty() ? -1 : FindTextureIndex(game, path);
    if (texture >= 0)
        return TextureAssetPathID(game, size_t(texture));
    const int movie = path.empty() ? -1 : FindMovieTextureIndex(game, path);
    return movie >= 0 ? MovieTextureAssetPathID(game, size_t(movie)) : 0;
}

// Words for the error messages. The float and the range kinds both fall to the default, since a
// material gives either of them as a plain number.
const char* KindName(int type)
{
    switch (type)
    {
        case kParsedPropertyColor: return "a colour";
        case kParsedPropertyVector: return "a vector";
        case kParsedPropertyTexture: return "a texture";
        default: return "a float";
    }
}

// The shader text a material names: the game's own first (by the name its text gives), then the
// built-in ones.
const std::string* FindShaderText(const GameDescription& game, const std::string& name)
{
    // The result points into the game's shader list or the built-in shader's entry and is no copy,
    // so the list must not change while it is in use. The search order is that of
    // FindMaterialShader, so the shader a material is checked against is the one it is stored
    // with.
    for (const ShaderAssetDescription& shader : game.shaders)
        if (shader.name == name)
            return &shader.text;
    const BuiltinShaderFile* builtin = FindBuiltinShaderByName(name);
    return builtin != nullptr ? &builtin->text : nullptr;
}
} // namespace

// Looks only at the form of the entries. Whether a shader exists and declares the properties is
// left to CheckMaterialAssets, so a shader may be described after the materials that use it.
void ReadMaterialAssets(const json& materials, GameDescription& game)
{
    if (!materials.is_array())
        Place().FailField("materials", "must be an array of materials");
    for (const json& given : materials)
    {
        // Counts from one: with no material read yet, the first entry is "material #1".
        // CheckMaterialAssets numbers them in the same way, so both steps name an entry alike.
        const Place place("material #" + std::to_string(game.materials.size() + 1));
        RequireObject(given, place, "every entry of 'materials'");
        CheckKeys(given, place, KeyTables::kMaterial);
        MaterialAssetDescription material;
        material.path = ReadString(given, "path", place, true);
        material.shader = ReadString(given, "shader", place, true);
        material.colors = ReadPropertyTable<std::array<float, 4>>(
            given, "colors", place,
            [&](const json& value, const std::string& field) { return ReadColorValue(value, field, place); });
        // A vector has no short form, unlike a colour: four numbers are asked for in any case.
        material.vectors = ReadPropertyTable<std::array<float, 4>>(
            given, "vectors", place, [&](const json& value, const std::string& field) {
                std::array<float, 4> vector{};
                ReadNumbers(value, field, place, vector.data(), 4);
                return vector;
            });
        material.floats =
            ReadPropertyTable<float>(given, "floats", place, [&](const json& value, const std::string& field) {
                float number = 0.0f;
                // JSON numbers are looked at as doubles, so infinities and NaN are turned away
                // before CheckedFloat makes a float of the value.
                if (!value.is_number() || !std::isfinite(value.get<double>()))
                    place.FailField(field, "must be a number");
                number = CheckedFloat(value, field, place);
                return number;
            });
        material.textures = ReadPropertyTable<MaterialTextureDescription>(
            given, "textures", place, [&](const json& value, const std::string& field) {
                MaterialTextureDescription texture;
                // A null keeps the property in the table, with no texture and the default scale
                // and offset.
                if (value.is_null())
                    return texture;
                // The nested place names the property, for example field 'textures._MainTex', so
                // the faults below need only say "scale" or "offset".
                const Place inner = place.Inside("field '" + field + "'");
                RequireObject(value, inner, "a texture value");
                CheckKeys(value, inner, KeyTables::kMaterialTexture);
                // A null "texture" is the same as leaving the key out, so a scale or an offset can
                // be given without a texture.
                const json* path = Find(value, "texture");
                if (path != nullptr && !path->is_null())
                    texture.texture = ReadString(value, "texture", inner, false);
                if (const json* scale = Find(value, "scale"))
                    ReadNumbers(*scale, "scale", inner, texture.scale, 2);
                if (const json* offset = Find(value, "offset"))
                    ReadNumbers(*offset, "offset", inner, texture.offset, 2);
                return texture;
            });
        if (const json* keywords = Find(given, "keywords"))
        {
            if (!keywords->is_array())
                place.FailField("keywords", "must be an array of keyword names");
            for (const json& keyword : *keywords)
            {
                // The stored form joins the keywords with spaces, so a name that holds one could
                // not be told from two keywords: "A B" would read as A and B.
                if (!keyword.is_string() || keyword.get<std::string>().empty() ||
                    keyword.get<std::string>().find(' ') != std::string::npos)
                    place.FailField("keywords", "must hold names without spaces");
                material.keywords.push_back(keyword.get<std::string>());
            }
        }
        // -1 leaves the queue to the shader. It is also the lowest value let through, and 5000 is
        // the highest.
        material.renderQueue = int(ReadInteger(given, "renderQueue", place, -1, -1, 5000));
        // The path is checked while the material is not yet in game.materials, so a search through
        // the game's lists can't come upon the material itself.
        CheckResourcePath(game, material.path, "material", place);
        game.materials.push_back(material);
    }
}

// Stops at the first material with a fault, whose message is then in error.
bool CheckMaterialAssets(const std::string& descriptionPath, const GameDescription& game, std::string& error)
{
    for (size_t i = 0; i < game.materials.size(); ++i)
    {
        const MaterialAssetDescription& material = game.materials[i];
        // The text stops inside an open quote, and CheckMaterialAgainstShader goes on with the
        // field's name and closes it: "game.json: material #2 ('Ball'): field '" continues as
        // "shader' names ...". Any other caller has to pass a place that ends in the same way.
        const std::string place =
            descriptionPath + ": material #" + std::to_string(i + 1) + " ('" + material.path + "'): field '";
        if (!CheckMaterialAgainstShader(place, material, game, error))
            return false;
    }
    return true;
}

// Returns false at the first fault and writes error only then. The shader's text is parsed on each
// call, because the declared properties are known only from it. The material's keywords are not
// compared with the shader.
bool CheckMaterialAgainstShader(const std::string& place, const MaterialAssetDescription& material,
                                const GameDescription& game, std::string& error)
{
    const std::string* text = FindShaderText(game, material.shader);
    if (text == nullptr)
    {
        // names feeds the suggestion for a misspelt name and takes in the hidden shaders too,
        // while builtins is the list shown to the user.
        std::vector<std::string> names;
        for (const ShaderAssetDescription& shader : game.shaders)
            names.push_back(shader.name);
        // The built-in shaders a material may use (the hidden ones serve the engine itself).
        std::string builtins;
        for (const BuiltinShaderFile& builtin : BuiltinShaderFiles())
        {
            names.push_back(builtin.shaderName);
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: a name that begins with "Hidden/" gives 0 and is left out of the list.
            if (builtin.shaderName.rfind("Hidden/", 0) != 0)
                builtins += (builtins.empty() ? "\"" : ", \"") + builtin.shaderName + "\"";
        }
        error = place + "shader' names '" + material.shader +
                "', which is neither a built-in shader nor one of the game's" + DidYouMean(material.shader, names) +
                "; the built-in ones are " + builtins;
        return false;
    }
    ShaderErrorList errors;
    std::unique_ptr<ParsedShader> parsed = ParseShaderText(text->data(), text->size(), ShaderBuildTarget(), errors);
    if (parsed == nullptr)
    {
        error = place + "shader' names '" + material.shader + "', whose text does not parse";
        return false;
    }
    // Needed only to suggest a close name when a property is unknown.
    std::vector<std::string> declared;
    for (const ParsedProperty& property : parsed->properties)
        declared.push_back(property.name);
    // Every given property is declared with the kind it is given as.
    auto check = [&](const char* field, const std::string& name, std::initializer_list<int> kinds) {
        const auto found = std::find_if(parsed->properties.begin(), parsed->properties.end(),
                                        [&](const ParsedProperty& property) { return property.name == name; });
        if (found == parsed->properties.end())
        {
            error = place + field + "." + name + "' names a property shader '" + material.shader +
                    "' does not declare" + DidYouMean(name, declared);
            return false;
        }
        // The first of kinds also names in the message what the value was given as, so its order
        // matters: {vector, colour} reads "is given as a vector".
        if (std::find(kinds.begin(), kinds.end(), found->type) == kinds.end())
        {
            error = place + field + "." + name + "' is given as " + KindName(*kinds.begin()) + ", but shader '" +
                    material.shader + "' declares " + KindName(found->type);
            return false;
        }
        return true;
    };
    // Colours and vectors are accepted for each other because both are four floats and end up in
    // the same stored map.
    for (const auto& [name, value] : material.colors)
        if (!check("colors", name, {kParsedPropertyColor, kParsedPropertyVector}))
            return false;
    for (const auto& [name, value] : material.vectors)
        if (!check("vectors", name, {kParsedPropertyVector, kParsedPropertyColor}))
            return false;
    // A range property takes a number like a float one; its limits are not compared with the value
    // here.
    for (const auto& [name, value] : material.floats)
        if (!check("floats", name, {kParsedPropertyFloat, kParsedPropertyRange}))
            return false;
    for (const auto& [name, value] : material.textures)
    {
        if (!check("textures", name, {kParsedPropertyTexture}))
            return false;
        // Path ID 0 is a fault only when a path was given, since an empty one is a valid "no
        // texture". The suggestions draw on both lists because the lookup searches both.
        if (!value.texture.empty() && MaterialTexturePathID(game, value.texture) == 0)
        {
            std::vector<std::string> paths;
            for (const TextureAssetDescription& texture : game.textures)
                paths.push_back(texture.path);
            for (const MovieTextureAssetDescription& movie : game.movieTextures)
                paths.push_back(movie.path);
            error = place + "textures." + name + "' names texture '" + value.texture +
                    "', which is not one of the game's textures" + DidYouMean(value.texture, paths);
            return false;
        }
    }
    return true;
}

// Works from resolved fields alone and knows nothing of the game, so whoever can fill a
// MaterialObjectFields can use it. The three maps are written in the order of their lists, without
// sorting.
void WriteMaterialFields(const MaterialObjectFields& fields, ObjectDataBuilder& out)
{
    out.String("m_Name", fields.name, kMetaInnerField);
    out.PPtr("Shader", "m_Shader", fields.shaderFile, fields.shaderPathID);
    out.String("m_ShaderKeywords", fields.keywords);
    out.UInt("m_LightmapFlags", 5);
    out.Int("m_CustomRenderQueue", fields.renderQueue);
    out.Begin("KavriPropertySheet", "m_SavedProperties");
    out.Version(2);
    // A property name is stored as a structure around one string, so it needs a Begin and End of
    // its own inside the pair.
    auto writeName = [&](const std::string& name) {
        out.Begin("FastPropertyName", "first");
        out.String("name", name);
        out.End();
    };
    out.Array("map", "m_TexEnvs", fields.textures.size(), [&](size_t i) {
        // The describing index is no position in the list. The reference below then binds to none,
        // whose default members give the same layout as a real entry.
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        const MaterialObjectFields::Texture none;
        const MaterialObjectFields::Texture& texture = described ? none : fields.textures[i];
        out.Begin("pair", "data");
        writeName(texture.name);
        out.Begin("KavriTexEnv", "second");
        out.PPtr("Texture", "m_Texture", texture.file, texture.pathID);
        out.Vector2("m_Scale", texture.scale);
        out.Vector2("m_Offset", texture.offset);
        out.End();
        out.End();
    });
    out.Array("map", "m_Floats", fields.floats.size(), [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        out.Begin("pair", "data");
        writeName(described ? std::string() : fields.floats[i].first);
        out.Float("second", described ? 0.0f : fields.floats[i].second);
        out.End();
    });
    // When WriteMaterialAssets has filled the fields, this map holds the material's colours
    // followed by its vectors.
    out.Array("map", "m_Colors", fields.colors.size(), [&](size_t i) {
        const bool described = i == ObjectDataBuilder::kDescribeElement;
        // Color is given a pointer, so the zeros need a named array that is still there during the
        // call.
        const std::array<float, 4> zero{};
        out.Begin("pair", "data");
        writeName(described ? std::string() : fields.colors[i].first);
        out.Color("second", described ? zero.data() : fields.colors[i].second.data());
        out.End();
    });
    out.End();
}

// A shader of the game's gives file 0, the material's own file, and a built-in one gives
// builtinResourcesFile. If neither has the name, both results stay 0, a null reference, so the
// check against the shader has to come earlier.
void FindMaterialShader(const GameDescription& game, const std::string& shader, int32_t builtinResourcesFile,
                        int32_t& file, int64_t& pathID)
{
    file = 0;
    pathID = 0;
    // pathID 0 doubles as "not found yet": the first shader of that name ends the loop and also
    // keeps the built-in lookup below from running.
    for (size_t s = 0; s < game.shaders.size() && pathID == 0; ++s)
        if (game.shaders[s].name == shader)
            pathID = ShaderAssetPathID(game, s);
    if (pathID == 0)
        if (const BuiltinShaderFile* builtin = FindBuiltinShaderByName(shader))
        {
            file = builtinResourcesFile;
            pathID = builtin->localIdentifier;
        }
}

void WriteMaterialAssets(const GameDescription& game, int32_t builtinResourcesFile, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.materials.size(); ++i)
    {
        const MaterialAssetDescription& material = game.materials[i];
        MaterialObjectFields fields;
        fields.name = ResourceAssetName(material.path);
        FindMaterialShader(game, material.shader, builtinResourcesFile, fields.shaderFile, fields.shaderPathID);
        // Keywords sorted and joined by single spaces, as a material keeps them once changed.
        std::vector<std::string> keywords = material.keywords;
        // unique drops only equal neighbours, so the sort has to come first: B, A, B becomes A, B,
        // B and then "A B".
        std::sort(keywords.begin(), keywords.end());
        keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
        for (const std::string& keyword : keywords)
            fields.keywords += (fields.keywords.empty() ? "" : " ") + keyword;
        fields.renderQueue = material.renderQueue;
        fields.floats = material.floats;
        fields.colors = material.colors;
        // The stored layout has no map for vectors, so they go in behind the colours.
        fields.colors.insert(fields.colors.end(), material.vectors.begin(), material.vectors.end());
        for (const auto& [name, value] : material.textures)
        {
            // An entry is kept even when it names no texture, with path ID 0, since its scale and
            // offset still belong to the property.
            MaterialObjectFields::Texture texture;
            texture.name = name;
            texture.pathID = MaterialTexturePathID(game, value.texture);
            std::copy(value.scale, value.scale + 2, texture.scale);
            std::copy(value.offset, value.offset + 2, texture.offset);
            fields.textures.push_back(texture);
        }
        ObjectDataBuilder out("Material", 5);
        WriteMaterialFields(fields, out);
        // The path ID comes from the same call and index that ResolveMaterialReference uses, which
        // is what makes references to this object meet it.
        AddBuiltObject(file, MaterialAssetPathID(game, i), ClassID(Material), out, ClassID(Material));
    }
}

// The game's materials are tried first, then its procedural ones, then the built-in ones, so a
// game's material wins over a built-in one of the same name. Paths of the game match in any letter
// case, while a built-in name has to match exactly. When nothing matches, the result is false and
// out is left as it was.
bool ResolveMaterialReference(const GameDescription& game, const std::string& reference, MaterialReference& out)
{
    const std::string key = StringToLower(reference);
    for (size_t i = 0; i < game.materials.size(); ++i)
        if (StringToLower(game.materials[i].path) == key)
        {
            out.file = MaterialReference::kGameResources;
            out.pathID = MaterialAssetPathID(game, i);
            return true;
        }
    for (size_t i = 0; i < game.proceduralMaterials.size(); ++i)
        if (StringToLower(game.proceduralMaterials[i].material.path) == key)
        {
            out.file = MaterialReference::kGameResources;
            out.pathID = ProceduralMaterialAssetPathID(game, i);
            return true;
        }
    for (const BuiltinMaterial& builtin : BuiltinMaterials())
        if (reference == builtin.name)
        {
            // The built-in materials are spread over two files, so the local identifier says which
            // object is meant only together with the file chosen here.
            out.file = builtin.inExtraFile ? MaterialReference::kBuiltinExtra : MaterialReference::kBuiltinResources;
            out.pathID = builtin.localIdentifier;
            return true;
        }
    return false;
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Has to be kept in step with ReadMaterialAssets: a key that is read there but has no row here
// would be unknown to CheckKeys.
constexpr KeyInfo kMaterialList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"shader", "string", "the shader's name"},
    {"colors", "object", "colour properties by name"},
    {"vectors", "object", "vector properties by name"},
    {"floats", "object", "number properties by name"},
    {"textures", "object", "texture properties by name"},
    {"keywords", "array of strings", "shader keywords on"},
    {"renderQueue", "integer", "render queue (-1: the shader's)"},
};
// The same for the object form of a texture value, read by the "textures" callback of
// ReadMaterialAssets.
constexpr KeyInfo kMaterialTextureList[] = {
    {"texture", "string", "the texture's resource path"},
    {"scale", "[x, y]", "texture coordinate scale"},
    {"offset", "[x, y]", "texture coordinate offset"},
};
} // namespace
// The count is taken from the list itself, so a new row needs no change here.
const KeyTable KeyTables::kMaterial = {"material", "an entry of \"materials\"", kMaterialList,
                                       std::size(kMaterialList)};
const KeyTable KeyTables::kMaterialTexture = {"material texture", "an entry of a material's \"textures\"",
                                              kMaterialTextureList, std::size(kMaterialTextureList)};
