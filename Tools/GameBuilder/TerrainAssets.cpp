/*
 * Carries terrains from the game description to stored TerrainData objects with their alphamap
 * textures, and reads and writes the Terrain and TerrainCollider components that refer to them.
 * ReadTerrainAssets comes first and needs the textures; ReadTerrainTrees goes over the same JSON
 * again once the tree prefabs are known; ReadTerrainAssetFiles loads heights and weights from
 * disk; WriteTerrainAssets needs the results of all three. Path IDs are not stored but recomputed
 * by counting the objects in front, so the counting functions and the writer must agree on how
 * many objects a terrain takes. Components name a terrain by resource path, which is turned into
 * such a path ID when they are written.
 */
#include "Tools/GameBuilder/TerrainAssets.h"
#include "Tools/GameBuilder/AvatarAssets.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Tools/GameBuilder/EngineClasses.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/EngineValueWriters.h"
#include "Tools/GameBuilder/FieldTable.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TerrainDetailAssets.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/TreeWindAssets.h"
#include "Tools/GameBuilder/ProceduralMaterialPathIDs.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// These two limits bound both the alphamap and the base map resolution; the heightmap has its own
// rule below.
constexpr int kTerrainMinimumMapResolution = 16;
constexpr int kTerrainMaximumMapResolution = 2048;
// The largest size that satisfies IsHeightmapResolution within the limit: 16 x 256 + 1.
constexpr int kTerrainMaximumHeightmapResolution = 4097;
// Texels of this format are four bytes in the order alpha, red, green, blue. The channel offsets
// in ReadTerrainAssetFiles and the default weights in WriteTerrainAssets depend on that order.
constexpr int kTexFormatARGB32Stored = 5;
constexpr uint32_t kTerrainOwnerLinkFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// Accepts 16 x 2^L + 1 samples with L of at least 1. Neighbouring patches share their border
// samples, hence the extra one: 33 gives 32 / 16 = 2 patches and passes, 49 gives 3 patches and
// fails.
bool IsHeightmapResolution(int64_t resolution)
{
    // At least two patches a side: the patch quadtree has one level above the finest.
    if (resolution < 33 || (resolution - 1) % 16 != 0)
        return false;
    const int64_t patches = (resolution - 1) / 16;
    // Clearing the lowest set bit leaves zero only for a power of two. Zero itself would pass too,
    // but the test above has already ensured at least 2 patches.
    return (patches & (patches - 1)) == 0;
}

// Four layers share one image, rounded up: 0 layers need none, 4 need one, 5 need two.
// TerrainDataAssetPathID repeats this formula, and the two must stay equal or path IDs will
// collide or leave gaps.
size_t AlphamapCount(const TerrainAssetDescription& terrain) { return (terrain.layers.size() + 3) / 4; }

std::vector<std::string> TerrainPaths(const GameDescription& game)
{
    std::vector<std::string> paths;
    for (const TerrainAssetDescription& terrain : game.terrains)
        paths.push_back(terrain.path);
    return paths;
}

// Ignores case and returns the first match, or -1 when no terrain has the path.
int FindTerrainIndex(const GameDescription& game, const std::string& path)
{
    const std::string key = StringToLower(path);
    for (size_t i = 0; i < game.terrains.size(); ++i)
        if (StringToLower(game.terrains[i].path) == key)
            return int(i);
    return -1;
}

// Stores the rows one after another, so sample (x, z) is at z * side + x: with 33 samples a side,
// x 2 of row 1 is entry 35. Without the key the heights stay empty, and WriteTerrainAssets then
// sets none.
void ReadHeights(const json& given, const Place& place, TerrainAssetDescription& terrain)
{
    const json* heights = Find(given, "heights");
    if (heights == nullptr)
        return;
    // The expected row count comes from the terrain, so its resolution must be read before this is
    // called.
    const size_t side = size_t(terrain.resolution);
    const std::string rule = "must be " + std::to_string(side) + " rows (one per sample along z) of " +
                             std::to_string(side) + " numbers from 0 to 1 (along x)";
    if (!heights->is_array() || heights->size() != side)
        place.FailField("heights", rule);
    terrain.heights.reserve(side * side);
    for (size_t z = 0; z < side; ++z)
    {
        const json& row = (*heights)[z];
        if (!row.is_array() || row.size() != side)
            place.FailField("heights", "row #" + std::to_string(z + 1) + ": " + rule);
        for (size_t x = 0; x < side; ++x)
        {
            const json& value = row[x];
            // The range test is negated as a whole so that a NaN, for which both comparisons are
            // false, is refused too. The type test comes first because get<double>() throws on a
            // value that is not a number.
            if (!value.is_number() || !(value.get<double>() >= 0.0 && value.get<double>() <= 1.0))
                place.FailField("heights", "row #" + std::to_string(z + 1) + ", entry #" + std::to_string(x + 1) +
                                               " must be a number from 0 to 1");
            terrain.heights.push_back(float(value.get<double>()));
        }
    }
}

// The order of the layers carries meaning: layer i is weighed by channel i % 4 of alphamap i / 4,
// so layer 5 uses the green channel of the second image. The number of layers read here also fixes
// how many alphamap files are expected.
void ReadLayers(const json& given, const Place& place, const GameDescription& game, TerrainAssetDescription& terrain)
{
    const json* layers = Find(given, "layers");
    if (layers == nullptr)
        return;
    if (!layers->is_array())
        place.FailField("layers", "must be an array of splat layers");
    for (size_t i = 0; i < layers->size(); ++i)
    {
        const json& entry = (*layers)[i];
        const Place at = place.Inside("layer #" + std::to_string(i + 1));
        RequireObject(entry, at, "every entry of 'layers'");
        CheckKeys(entry, at, KeyTables::kTerrainLayer);
        TerrainLayerDescription layer;
        layer.texture = ReadString(entry, "texture", at, true);
        // A negative index means no texture has this path. The index is converted to size_t below
        // only after that case has failed.
        layer.textureIndex = FindTextureIndex(game, layer.texture);
        if (layer.textureIndex < 0)
        {
            // The list of paths is built only on this failing branch, as nothing but the spelling
            // suggestion uses it.
            std::vector<std::string> paths;
            for (const TextureAssetDescription& texture : game.textures)
                paths.push_back(texture.path);
            at.FailField("texture", "names '" + layer.texture +
                                        "', which is not the path of one of the game's textures" +
                                        DidYouMean(layer.texture, paths));
        }
        const TextureAssetDescription& texture = game.textures[size_t(layer.textureIndex)];
        if (!texture.readable || !texture.faces.empty() || !texture.slices.empty())
            at.FailField("texture", "names '" + layer.texture +
                                        "', which must be a readable 2D texture (\"readable\": true): the terrain's "
                                        "base map is made from its pixels");
        if (const json* tileSize = Find(entry, "tileSize"))
        {
            ReadNumbers(*tileSize, "tileSize", at, layer.tileSize, 2);
            // A repeat of zero or negative size is refused; written as a negated test, it turns
            // away NaN as well.
            if (!(layer.tileSize[0] > 0 && layer.tileSize[1] > 0))
                at.FailField("tileSize", "must be two numbers above 0");
        }
        if (const json* tileOffset = Find(entry, "tileOffset"))
            ReadNumbers(*tileOffset, "tileOffset", at, layer.tileOffset, 2);
        terrain.layers.push_back(layer);
    }
}

using TerrainRecord = TerrainComponentDescription;
// The numbers are written unchanged as m_MaterialType, so they belong to the stored layout and
// cannot be renumbered freely.
constexpr FieldChoice kTerrainMaterialTypes[] = {{"standard", 0}, {"diffuse", 1}, {"specular", 2}};
// One table drives both the reading of the component and its published key list. A MemberField is
// read straight into the record member it points at, within the limits given; an OwnField is left
// to the callback in ReadTerrainComponent. "type" is listed so that it counts as a known key,
// though the callback does nothing with it.
constexpr FieldTable kTerrainComponentFields(
    "Terrain component", "\"type\": \"Terrain\"",
    {
        OwnField<TerrainRecord>("type", "string", "\"Terrain\""),
        MemberField("enabled", "boolean", "starts enabled", &TerrainRecord::enabled),
        OwnField<TerrainRecord>("terrainData", "string", "the terrain asset's resource path"),
        MemberField("pixelError", "number", "the largest height error of a drawn patch in pixels (1-200)",
                    &TerrainRecord::pixelError, 1, 200),
        MemberField("basemapDistance", "number", "nearer patches draw their splat layers, farther the base map",
                    &TerrainRecord::basemapDistance, 0, 1e6),
        ChoiceField("materialType", "string", "\"standard\", \"diffuse\" or \"specular\" shaders",
                    &TerrainRecord::materialType, kTerrainMaterialTypes),
        MemberField("castShadows", "boolean", "the patches cast shadows", &TerrainRecord::castShadows),
        MemberField("detailObjectDistance", "number", "details (grass) are drawn up to this distance",
                    &TerrainRecord::detailObjectDistance, 0, 1e6),
        MemberField("detailObjectDensity", "number", "the share of the painted details drawn (0-1)",
                    &TerrainRecord::detailObjectDensity, 0, 1),
        MemberField("drawTreesAndFoliage", "boolean", "details (and trees) are drawn",
                    &TerrainRecord::drawTreesAndFoliage),
        MemberField("bakeLightProbesForTrees", "boolean",
                    "each tree gets a light probe of its own at its foot, lighting the renderers of its levels of "
                    "detail that use probes (off by default)",
                    &TerrainRecord::bakeLightProbesForTrees),
        OwnField<TerrainRecord>("treeProbeCoefficients", "[27 numbers] or [[27 numbers], ...]",
                                "the tree probes' coefficients (linear red, green, blue, nine each; the first of each "
                                "the light from every direction): one record for every tree or one per tree; without "
                                "it the scene's \"lightProbes\" blended at each tree, else its ambient light"),
    });

using ColliderRecord = TerrainColliderDescription;
// Works like the Terrain table above, with "terrainData" as the one key its callback has to
// handle.
constexpr FieldTable kTerrainColliderFields(
    "TerrainCollider component", "\"type\": \"TerrainCollider\"",
    {
        OwnField<ColliderRecord>("type", "string", "\"TerrainCollider\""),
        MemberField("enabled", "boolean", "starts enabled", &ColliderRecord::enabled),
        OwnField<ColliderRecord>("terrainData", "string", "the terrain asset's resource path"),
    });

// The "terrainData" key of a component: a terrain asset of the game, by resource path.
void ReadTerrainDataReference(const json& component, const Place& place, const GameDescription& game,
                              std::string& terrainData)
{
    // A key left out or set to null is allowed and leaves the string as it was; an empty one is
    // later written as a null reference.
    const json* given = Find(component, "terrainData");
    if (given == nullptr || given->is_null())
        return;
    terrainData = ReadString(component, "terrainData", place, false);
    // Checked while reading so that the error can name the component. At writing time a path that
    // is not found would just become a null reference, without a message.
    if (FindTerrainIndex(game, terrainData) < 0)
        place.FailField("terrainData", "names '" + terrainData +
                                           "', which is not the path of one of the game's terrains" +
                                           DidYouMean(terrainData, TerrainPaths(game)));
}

// The component and the terrain data may lie in different files, so the reference carries the file
// index the caller gives for the resources file. File index 0 with path ID 0 is the null
// reference.
void WriteTerrainDataReference(const GameDescription& game, const std::string& terrainData, int32_t resourcesFileIndex,
                               ObjectDataBuilder& out)
{
    // -1 stands both for "no terrain given" and for "not found", so one branch below writes the
    // null reference.
    const int index = terrainData.empty() ? -1 : FindTerrainIndex(game, terrainData);
    if (index < 0)
        out.PPtr("TerrainData", "m_TerrainData", 0, 0);
    else
        out.PPtr("TerrainData", "m_TerrainData", resourcesFileIndex, TerrainDataAssetPathID(game, size_t(index)));
}

// Replaces whatever `bytes` held. An empty file counts as success with no bytes, so callers have
// to check the contents themselves.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    // Binary mode matters where text mode would translate line endings and so change the samples
    // and their count.
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open())
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}
// "treeProbeCoefficients": one record of 27 numbers, or an array of such records (one per tree,
// counted against the trees once they are read: TreeProbeSets.h).
void ReadTreeProbeCoefficients(const json& component, const Place& place, std::vector<std::array<float, 27>>& records)
{
    const json* given = Find(component, "treeProbeCoefficients");
    if (given == nullptr)
        return;
    const char* const key = "treeProbeCoefficients";
    if (!given->is_array() || given->empty())
        place.FailField(key, "must be an array of 27 numbers or an array of such records (one per tree)");
    // The first element decides the form: if it is not an array, the whole value is taken as a
    // single record of 27 numbers.
    const bool one = !(*given)[0].is_array();
    // With a single record the loop runs once over the whole value; otherwise it runs once per
    // inner array.
    for (size_t i = 0; i < (one ? 1 : given->size()); ++i)
    {
        // Starts uninitialised: the array is only stored after ReadNumbers has been asked for all
        // 27 values.
        std::array<float, 27> record;
        ReadNumbers(one ? *given : (*given)[i], key, one ? place : place.Inside("tree probe #" + std::to_string(i + 1)),
                    record.data(), record.size());
        records.push_back(record);
    }
}
} // namespace

// Taken from the field tables rather than listed again, so the accepted keys and the fields read
// cannot drift apart.
const KeyTable KeyTables::kTerrainComponent = kTerrainComponentFields.Keys();
const KeyTable KeyTables::kTerrainCollider = kTerrainColliderFields.Keys();

// The order of the steps matters: the resolution sets how many rows of heights are expected, and
// the layers set how many alphamaps. A terrain joins the game only after its whole entry has
// passed. Tree prototypes and trees are left to ReadTerrainTrees, since they name prefabs.
void ReadTerrainAssets(const json& terrains, GameDescription& game)
{
    if (!terrains.is_array())
        Place().FailField("terrains", "must be an array of terrains");
    for (const json& given : terrains)
    {
        const std::string number = "terrain #" + std::to_string(game.terrains.size() + 1);
        // Until the path is read, errors can name the terrain only by number; afterwards `place`
        // adds the path.
        const Place numbered(number);
        RequireObject(given, numbered, "every entry of 'terrains'");
        CheckKeys(given, numbered, KeyTables::kTerrain);
        TerrainAssetDescription terrain;
        terrain.path = ReadString(given, "path", numbered, true);
        CheckResourcePath(game, terrain.path, "terrain", numbered);
        const Place place(number + " ('" + terrain.path + "')");
        // ReadInteger confines the value to 33 to 4097, which also makes the cast to int below
        // lossless. IsHeightmapResolution then picks out the sizes allowed within that range.
        const int64_t resolution =
            ReadInteger(given, "resolution", place, terrain.resolution, 33, kTerrainMaximumHeightmapResolution);
        if (!IsHeightmapResolution(resolution))
            place.FailField("resolution",
                            "must be 16 x 2^L + 1 samples (33, 65, 129, ..., 4097), not " + std::to_string(resolution));
        terrain.resolution = int(resolution);
        // Without the key the size keeps the record's default.
        if (const json* size = Find(given, "size"))
        {
            ReadNumbers(*size, "size", place, terrain.size, 3);
            if (!(terrain.size[0] > 0 && terrain.size[1] > 0 && terrain.size[2] > 0))
                place.FailField("size", "must be three numbers above 0 (width, height range, length)");
        }
        // Either key would fill terrain.heights, so only one may be given. Just the name is kept
        // here; ReadTerrainAssetFiles opens the file.
        terrain.heightsFile = ReadString(given, "heightsFile", place, false);
        if (!terrain.heightsFile.empty() && Find(given, "heights") != nullptr)
            place.FailField("heightsFile", "cannot be given together with 'heights'");
        ReadHeights(given, place, terrain);
        ReadLayers(given, place, game, terrain);
        ReadTerrainDetails(given, place, game, terrain);
        terrain.alphamapResolution = int(ReadInteger(given, "alphamapResolution", place, terrain.alphamapResolution,
                                                     kTerrainMinimumMapResolution, kTerrainMaximumMapResolution));
        terrain.baseMapResolution = int(ReadInteger(given, "baseMapResolution", place, terrain.baseMapResolution,
                                                    kTerrainMinimumMapResolution, kTerrainMaximumMapResolution));
        if (const json* alphamaps = Find(given, "alphamaps"))
        {
            // Counted from the layers read above: 6 layers need two files, and with no layers only
            // an empty array passes.
            const size_t needed = AlphamapCount(terrain);
            if (!alphamaps->is_array() || alphamaps->size() != needed)
                place.FailField("alphamaps", "must name " + std::to_string(needed) +
                                                 " PNG files, one for every four layers (there are " +
                                                 std::to_string(terrain.layers.size()) + " layers)");
            for (size_t i = 0; i < alphamaps->size(); ++i)
            {
                // The type is tested before get<std::string>(), which would throw on a value that
                // is not a string.
                if (!(*alphamaps)[i].is_string() || (*alphamaps)[i].get<std::string>().empty())
                    place.FailField("alphamaps", "entry #" + std::to_string(i + 1) + " must be a file name");
                terrain.alphamapFiles.push_back((*alphamaps)[i].get<std::string>());
            }
        }
        game.terrains.push_back(terrain);
    }
}

// Second pass over the array ReadTerrainAssets has read, run separately because the prefabs in
// game.treePrefabs must be known by now. Entry t belongs to game.terrains[t], as the first pass
// appended one terrain per entry in order.
void ReadTerrainTrees(const json& terrains, GameDescription& game)
{
    // Bounding by both sizes keeps the loop inside the shorter list; a null JSON value has size 0,
    // so nothing is read from it.
    for (size_t t = 0; t < game.terrains.size() && t < terrains.size(); ++t)
    {
        TerrainAssetDescription& terrain = game.terrains[t];
        const json& given = terrains[t];
        const Place place("terrain #" + std::to_string(t + 1) + " ('" + terrain.path + "')");
        // Only root objects, those without a parent, can be prototypes, so only their names are
        // offered as suggestions.
        std::vector<std::string> prefabNames;
        for (const GameObjectDescription& object : game.treePrefabs.objects)
            if (object.parent < 0)
                prefabNames.push_back(object.name);
        // Run for every terrain here, whether or not it has trees, because the prefabs of detail
        // layers too can be looked up only now.
        ResolveTerrainDetailPrefabs(game, place, terrain);
        if (const json* prototypes = Find(given, "treePrototypes"))
        {
            if (!prototypes->is_array())
                place.FailField("treePrototypes", "must be an array of tree prototypes");
            for (size_t i = 0; i < prototypes->size(); ++i)
            {
                const json& entry = (*prototypes)[i];
                const Place at = place.Inside("tree prototype #" + std::to_string(i + 1));
                RequireObject(entry, at, "every entry of 'treePrototypes'");
                CheckKeys(entry, at, KeyTables::kTreePrototype);
                TreePrototypeDescription prototype;
                prototype.prefab = ReadString(entry, "prefab", at, true);
                // The index counts all objects, children included, because TreePrefabPathID
                // multiplies it to find the object's path ID. Unlike resource paths, names are
                // compared with case, and where several roots share a name the last one is taken.
                for (size_t o = 0; o < game.treePrefabs.objects.size(); ++o)
                    if (game.treePrefabs.objects[o].parent < 0 && game.treePrefabs.objects[o].name == prototype.prefab)
                        prototype.prefabIndex = int(o);
                if (prototype.prefabIndex < 0)
                    at.FailField("prefab", "names '" + prototype.prefab +
                                               "', which is not a root object of 'treePrefabs'" +
                                               DidYouMean(prototype.prefab, prefabNames));
                prototype.bendFactor = ReadFloat(entry, "bendFactor", at, prototype.bendFactor, 0, 1e6);
                terrain.treePrototypes.push_back(prototype);
            }
        }
        // Must follow the prototypes: the number of kinds read above limits the index a tree may
        // use.
        if (const json* trees = Find(given, "trees"))
        {
            if (!trees->is_array())
                place.FailField("trees", "must be an array of trees");
            for (size_t i = 0; i < trees->size(); ++i)
            {
                const json& entry = (*trees)[i];
                const Place at = place.Inside("tree #" + std::to_string(i + 1));
                RequireObject(entry, at, "every entry of 'trees'");
                CheckKeys(entry, at, KeyTables::kTreeInstance);
                TreeInstanceDescription tree;
                const json* position = Find(entry, "position");
                // The only key of a tree without a default, so it is looked up by hand to give a
                // message that states its form.
                if (position == nullptr)
                    at.FailField("position", "is required: [x, y, z], each from 0 to 1");
                ReadNumbers(*position, "position", at, tree.position, 3);
                // The test is negated so that NaN fails as well as values outside the range.
                for (float component : tree.position)
                    if (!(component >= 0 && component <= 1))
                        at.FailField("position", "must be three numbers from 0 to 1 (normalised over the terrain)");
                // Zero kinds are handled first because the range for ReadInteger would otherwise
                // end at -1. With three kinds the index may be 0 to 2, and a tree that gives none
                // uses kind 0.
                const int64_t kinds = int64_t(terrain.treePrototypes.size());
                if (kinds == 0)
                    at.Fail("plants a tree, but the terrain has no 'treePrototypes'");
                tree.prototype = int(ReadInteger(entry, "prototype", at, 0, 0, kinds - 1));
                tree.widthScale = ReadFloat(entry, "widthScale", at, tree.widthScale, 0, 1e6);
                tree.heightScale = ReadFloat(entry, "heightScale", at, tree.heightScale, 0, 1e6);
                tree.rotation = ReadFloat(entry, "rotation", at, tree.rotation, -1e6, 1e6);
                // ReadBytes runs only when the key is present, so a tree without colours keeps the
                // defaults of its record. The same goes for the lightmap colour.
                if (const json* color = Find(entry, "color"))
                    ReadBytes(*color, "color", at, tree.color);
                if (const json* color = Find(entry, "lightmapColor"))
                    ReadBytes(*color, "lightmapColor", at, tree.lightmapColor);
                terrain.trees.push_back(tree);
            }
        }
    }
}

// Reports a fault by returning false with `error` set, not through Place like the JSON readers. It
// stops at the first fault, leaving the data already loaded in `game`, so the game should not be
// written after a failure.
bool ReadTerrainAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    namespace fs = std::filesystem;
    // File names are relative to the description's folder, not to the working directory. An
    // absolute name replaces the folder when joined with operator/.
    const fs::path folder = fs::path(descriptionPath).parent_path();
    for (size_t t = 0; t < game.terrains.size(); ++t)
    {
        TerrainAssetDescription& terrain = game.terrains[t];
        const std::string place = descriptionPath + ": terrain #" + std::to_string(t + 1) + " ('" + terrain.path + "')";
        const size_t samples = size_t(terrain.resolution) * size_t(terrain.resolution);
        if (!terrain.heightsFile.empty())
        {
            // Folds steps such as "Art/../Maps" into "Maps" by text alone, which gives a tidier
            // path to open and to show in the error.
            const fs::path path = (folder / terrain.heightsFile).lexically_normal();
            const std::string names = place + ": field 'heightsFile' names '" + terrain.heightsFile + "', which ";
            std::vector<uint8_t> bytes;
            // The overload taking an error code returns false for a path that cannot be examined,
            // where the other one would throw.
            std::error_code failure;
            if (!fs::is_regular_file(path, failure) || !ReadWholeFile(path, bytes))
            {
                error = names + "is not a readable file (looked for '" + path.string() + "')";
                return false;
            }
            std::string reason;
            // The contents decide, not the file extension: what is not a PNG is taken as raw
            // samples and must have the exact size. A terrain of 33 x 33 has 1089 samples, so its
            // raw file must hold 2178 bytes.
            if (IsPNGFile(bytes))
            {
                // The decoder is given the resolution and writes straight into terrain.heights,
                // and its reason completes the sentence begun in `names`.
                if (!DecodeTerrainHeightsPNG(bytes, terrain.resolution, terrain.heights, reason))
                {
                    error = names + reason;
                    return false;
                }
            }
            else if (bytes.size() != samples * 2)
            {
                error = names + "holds " + std::to_string(bytes.size()) + " bytes, but " +
                        std::to_string(terrain.resolution) + " x " + std::to_string(terrain.resolution) +
                        " 16-bit samples take " + std::to_string(samples * 2);
                return false;
            }
            else
            {
                // The size check above guarantees two bytes for every sample, so the loop cannot
                // read past the end.
                terrain.heights.resize(samples);
                // Low byte first, scaled to 0 to 1: bytes FF FF give 65535 / 65535 = 1, and bytes
                // 00 80 give 32768 / 65535, just over one half.
                for (size_t i = 0; i < samples; ++i)
                    terrain.heights[i] = float(bytes[2 * i] | (bytes[2 * i + 1] << 8)) / 65535.0f;
            }
        }
        if (!ReadTerrainDetailFiles(folder, place, terrain, error))
            return false;
        // Without files the list of alphamaps stays empty, which WriteTerrainAssets answers with
        // default weights.
        for (size_t i = 0; i < terrain.alphamapFiles.size(); ++i)
        {
            const std::string& file = terrain.alphamapFiles[i];
            const fs::path path = (folder / file).lexically_normal();
            const std::string names =
                place + ": field 'alphamaps' entry #" + std::to_string(i + 1) + " names '" + file + "', which ";
            std::vector<uint8_t> bytes;
            std::error_code failure;
            if (!fs::is_regular_file(path, failure) || !ReadWholeFile(path, bytes))
            {
                error = names + "is not a readable file (looked for '" + path.string() + "')";
                return false;
            }
            ImageDecodeBuffer decoded;
            dynamic_array<uint8_t> temporary(kMemTempAlloc);
            // 0x89 is the first byte of the PNG signature. The test for an empty file has to come
            // first, since bytes[0] does not exist there; a file that fails either test is not
            // handed to the decoder.
            const bool ok = !bytes.empty() && bytes[0] == 0x89 &&
                            DecodePNGIntoTarget(decoded, bytes.data(), bytes.size(), false, temporary);
            const ImageReference image = decoded.GetImage();
            if (!ok || !image.HasPixels())
            {
                error = names + "cannot be decoded as a PNG file";
                return false;
            }
            // The texture is later written with this resolution as its width and height, so an
            // image of another size would not match its stored dimensions.
            if (image.GetWidth() != terrain.alphamapResolution || image.GetHeight() != terrain.alphamapResolution)
            {
                error = names + "is " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight()) +
                        " pixels, but the alphamaps are " + std::to_string(terrain.alphamapResolution) +
                        " pixels square ('alphamapResolution')";
                return false;
            }
            // ARGB32 texels, row after row from the image's first stored row.
            std::vector<unsigned char> texels;
            // Copied row by row so that any padding between the image's rows is left out: the
            // result holds exactly width x height x 4 bytes. This relies on four bytes a pixel
            // from the decoder.
            for (int y = 0; y < image.GetHeight(); ++y)
            {
                const uint8_t* row = image.GetRowPtr(y);
                texels.insert(texels.end(), row, row + 4 * image.GetWidth());
            }
            // The last image's channels past the terrain's layers weigh layers that do not exist
            // (an image without alpha reads as opaque): they are dropped, not drawn as white.
            const size_t layersHere = std::min<size_t>(4, terrain.layers.size() - 4 * i);
            // Maps a layer's place within its image to the byte offset in a texel: layer 0 is red
            // at byte 1, and layer 3 is alpha at byte 0.
            static const size_t kChannelOfLayer[4] = {1, 2, 3, 0}; // red, green, blue, alpha in ARGB
            // With 6 layers the second image serves 6 - 4 = 2 of them, so places 2 and 3 are
            // cleared: blue at byte 3 and alpha at byte 0 of each texel. The subtraction above
            // cannot wrap, because ReadTerrainAssets demanded exactly one file per four layers,
            // rounded up.
            for (size_t layer = layersHere; layer < 4; ++layer)
                for (size_t at = kChannelOfLayer[layer]; at < texels.size(); at += 4)
                    texels[at] = 0;
            // Appended in file order, so alphamaps[k] holds the weights of the layers from 4k on.
            terrain.alphamaps.push_back(std::move(texels));
        }
    }
    return true;
}

// A terrain takes one ID for its data and one for each alphamap, directly after those of the
// terrain before it. If the first ID is S and terrain 0 has 6 layers, it takes S, S + 1 and S + 2,
// and terrain 1 starts at S + 3. An index equal to the number of terrains gives the first ID after
// them all.
int64_t TerrainDataAssetPathID(const GameDescription& game, size_t index)
{
    int64_t pathID = ProceduralAssetsEndPathID(game);
    for (size_t i = 0; i < index && i < game.terrains.size(); ++i)
        pathID += 1 + int64_t((game.terrains[i].layers.size() + 3) / 4);
    return pathID;
}

int64_t TreePrefabsFirstPathID(const GameDescription& game)
{
    // The prefabs follow the last terrain, so adding a terrain or enough layers to need another
    // alphamap moves their path IDs.
    return TerrainDataAssetPathID(game, game.terrains.size());
}

// The scene writer lays a scene's game objects out first, two path IDs each (LayOutScene).
int64_t TreePrefabPathID(const GameDescription& game, int objectIndex)
{
    // Object 3 is at the first ID + 6. The index must therefore be the position among all prefab
    // objects, not among the roots.
    return TreePrefabsFirstPathID(game) + 2 * int64_t(objectIndex);
}

// Builds each terrain as a real engine object, then stores that object at its computed path ID.
// The alphamap textures are written before the data that refers to them, since their references
// have to exist by then.
void WriteTerrainAssets(const GameDescription& game, SerializedFileWriter& file)
{
    // Without terrains the engine's classes need not be registered for this.
    if (game.terrains.empty())
        return;
    EnsureEngineClassesRegistered();
    for (size_t t = 0; t < game.terrains.size(); ++t)
    {
        const TerrainAssetDescription& terrain = game.terrains[t];
        const int64_t dataPathID = TerrainDataAssetPathID(game, t);
        // Stands between engine pointers and stored references: Add takes a file index and path ID
        // and returns a number that a PPtr can hold. WriteEngineObject gets the same table along
        // with the object, so references for one terrain must not go into another's.
        PlaceholderReferences references;

        // The alphamap textures: the given weights, or the first layer over the whole terrain.
        std::vector<int32_t> alphamapReferences;
        const int a = terrain.alphamapResolution;
        for (size_t k = 0; k < AlphamapCount(terrain); ++k)
        {
            // A description made up here lets the alphamap go through the same writer as the
            // game's own textures.
            TextureAssetDescription texture;
            texture.format = kTexFormatARGB32Stored;
            texture.linear = true; // weights, not colours
            texture.mipmaps = false;
            texture.wrapMode = 1;
            texture.readable = true;
            texture.width = texture.height = a;
            if (k < terrain.alphamaps.size())
                texture.pixels.assign(terrain.alphamaps[k].begin(), terrain.alphamaps[k].end());
            else
            {
                // Starts with every weight at 0. Only the first image then gets full red, so layer
                // 0 covers the terrain and the layers of later images stay invisible.
                texture.pixels.assign(size_t(a) * size_t(a) * 4, 0);
                if (k == 0)
                    for (size_t p = 0; p < size_t(a) * size_t(a); ++p)
                        texture.pixels[4 * p + 1] = 255; // ARGB32: red is the second byte
            }
            // The data object itself holds dataPathID, so the alphamaps start one after it. This
            // must match the count in TerrainDataAssetPathID.
            const int64_t pathID = dataPathID + 1 + int64_t(k);
            WriteTexture2DObject(texture, "SplatAlpha " + std::to_string(k), pathID, file);
            alphamapReferences.push_back(references.Add(0, pathID));
        }

        // A temporary object, produced, filled, written and destroyed within one turn of the loop.
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData)));
        data->Reset();
        data->SetName(ResourceAssetName(terrain.path).c_str());
        Heightmap& heightmap = data->GetHeightmap();
        // Comes before SetHeights, which is handed a square of the full resolution.
        heightmap.SetResolution(terrain.resolution);
        heightmap.SetSize(Vector3f(terrain.size[0], terrain.size[1], terrain.size[2]));
        // With no heights given, SetHeights is skipped and the heightmap stays as the calls above
        // left it.
        if (!terrain.heights.empty())
            heightmap.SetHeights(0, 0, terrain.resolution, terrain.resolution, terrain.heights.data(), false);
        SplatDatabase& splats = data->GetSplatDatabase();
        // Kept in the order of the description, because the channel that weighs a layer follows
        // from its position.
        for (const TerrainLayerDescription& layer : terrain.layers)
        {
            SplatPrototype prototype;
            // The pointer holds a number from `references`, not a loaded texture, so the game's
            // texture need not exist in memory.
            prototype.texture =
                PPtr<Texture2D>(references.Add(0, TextureAssetPathID(game, size_t(layer.textureIndex))));
            prototype.tileSize = Vector2f(layer.tileSize[0], layer.tileSize[1]);
            prototype.tileOffset = Vector2f(layer.tileOffset[0], layer.tileOffset[1]);
            splats.GetSplatPrototypes().push_back(prototype);
        }
        // Added in the order they were written, so that entry k is "SplatAlpha k" and matches
        // layers 4k to 4k + 3.
        for (int32_t reference : alphamapReferences)
            splats.GetAlphaTextures().push_back(PPtr<Texture2D>(reference));
        TreeDatabase& trees = data->GetTreeDatabase();
        if (!terrain.treePrototypes.empty())
        {
            // The prototypes keep their order, since each tree below refers to its kind by index.
            for (const TreePrototypeDescription& kind : terrain.treePrototypes)
            {
                TreePrototype prototype;
                // The prefab's path ID is computed from its object index, so it can be referred to
                // without its objects being at hand here.
                prototype.prefab = PPtr<Kavri::GameObject>(references.Add(0, TreePrefabPathID(game, kind.prefabIndex)));
                prototype.bendFactor = kind.bendFactor;
                trees.GetTreePrototypes().push_back(prototype);
            }
        }
        for (const TreeInstanceDescription& planted : terrain.trees)
        {
            TreeInstance tree;
            tree.position = Vector3f(planted.position[0], planted.position[1], planted.position[2]);
            tree.widthScale = planted.widthScale;
            tree.heightScale = planted.heightScale;
            tree.rotation = planted.rotation;
            tree.color = ColorRGBA32(planted.color[0], planted.color[1], planted.color[2], planted.color[3]);
            tree.lightmapColor = ColorRGBA32(planted.lightmapColor[0], planted.lightmapColor[1],
                                             planted.lightmapColor[2], planted.lightmapColor[3]);
            // ReadTerrainTrees has limited this index to the prototypes of the same terrain.
            tree.index = planted.prototype;
            trees.GetInstances().push_back(tree);
        }
        // The first number must be the size the alphamap textures were written with, which is why
        // both come from terrain.alphamapResolution.
        splats.SetStoredResolutions(terrain.alphamapResolution, terrain.baseMapResolution);
        // Runs parallel to terrain.details: one entry per detail, with 0 for a detail that has no
        // prefab.
        std::vector<int64_t> detailPrefabPathIDs;
        for (const TerrainDetailDescription& detail : terrain.details)
            detailPrefabPathIDs.push_back(detail.prefabIndex >= 0 ? TreePrefabPathID(game, detail.prefabIndex) : 0);
        // Has to precede WriteEngineObject, as it still receives both the terrain data and the
        // reference table.
        WriteTerrainDetails(game, terrain, detailPrefabPathIDs, references, *data);
        WriteEngineObject(*data, dataPathID, references, file);
        // Only the stored copy is needed from here on; without this the object would remain after
        // the loop moves to the next terrain.
        DestroySingleObject(data);
    }
}

// Plain members are filled through the field table; the callback takes the two keys that need more
// than a range check. Any other key passed to it, such as "type", has no effect.
void ReadTerrainComponent(const json& component, const Place& place, const GameDescription& game,
                          TerrainComponentDescription& terrain)
{
    ReadFields(component, place, kTerrainComponentFields, terrain, [&](const std::string& key) {
        if (key == "terrainData")
            ReadTerrainDataReference(component, place, game, terrain.terrainData);
        else if (key == "treeProbeCoefficients")
            ReadTreeProbeCoefficients(component, place, terrain.treeProbeCoefficients);
    });
}

// Writes the fields in the order of the stored layout, so no call may be moved, added or dropped
// on its own. Settings that the description has no key for, such as the tree distances, are
// written as fixed values.
void WriteTerrainComponent(const GameDescription& game, const TerrainComponentDescription& terrain,
                           int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    // A scale of 1 on both axes and an offset of 0, which leaves lightmap coordinates unchanged.
    const float tilingOffset[4] = {1, 1, 0, 0};
    out.Version(3);
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kTerrainOwnerLinkFlags);
    out.UInt8("m_Enabled", terrain.enabled ? 1 : 0, kMetaBooleanByte | kMetaInnerField);
    // The single enabled byte is followed by alignment, so that the reference after it starts at
    // an aligned position.
    out.Align();
    WriteTerrainDataReference(game, terrain.terrainData, resourcesFileIndex, out);
    // These four tree settings are the same for every terrain component, as the record offers no
    // member for them.
    out.Float("m_TreeDistance", 5000);
    out.Float("m_TreeBillboardDistance", 50);
    out.Float("m_TreeCrossFadeLength", 5);
    out.Int("m_TreeMaximumFullLODCount", 50);
    out.Float("m_DetailObjectDistance", terrain.detailObjectDistance);
    out.Float("m_DetailObjectDensity", terrain.detailObjectDensity);
    out.Float("m_HeightmapPixelError", terrain.pixelError);
    out.Float("m_SplatMapDistance", terrain.basemapDistance);
    out.Int("m_HeightmapMaximumLOD", 0);
    out.Bool("m_CastShadows", terrain.castShadows);
    out.Bool("m_DrawHeightmap", true);
    out.Bool("m_DrawTreesAndFoliage", terrain.drawTreesAndFoliage);
    // One alignment serves the three booleans above, which lie back to back.
    out.Align();
    out.Int("m_ReflectionProbeUsage", 1);
    out.Int("m_MaterialType", terrain.materialType);
    WriteColorRGBA32(ColorRGBA32(127, 127, 127, 255), "m_LegacySpecular", out);
    out.Float("m_LegacyShininess", 0.078125f);
    out.Bool("m_UseDefaultSmoothness", true);
    out.Align();
    out.Float("m_DefaultSmoothness", 0);
    out.PPtr("Material", "m_MaterialTemplate", 0, 0);
    constexpr uint32_t kLightmapFieldFlags = 0x800001;
    // The baked lightmap index is fixed at 0xFFFF, the value the next field uses when there is no
    // realtime lightmap.
    out.UInt16("m_LightmapIndex", 0xFFFF, kLightmapFieldFlags);
    // A negative index means no realtime lightmap and is stored as 0xFFFF; other values are
    // narrowed to 16 bits, so index 2 is stored as 2.
    out.UInt16("m_LightmapIndexDynamic",
               terrain.realtimeLightmapIndex < 0 ? 0xFFFF : uint16_t(terrain.realtimeLightmapIndex),
               kLightmapFieldFlags);
    out.Floats("Vector4f", "m_LightmapTilingOffset", kXYZW, tilingOffset, 4, kLightmapFieldFlags);
    // The dynamic lightmap has its own scale and offset from the record, whereas the baked one
    // above gets the neutral values.
    out.Floats("Vector4f", "m_LightmapTilingOffsetDynamic", kXYZW, terrain.realtimeLightmapScaleOffset, 4,
               kLightmapFieldFlags);
    out.Bool("m_BakeLightProbesForTrees", terrain.bakeLightProbesForTrees);
    out.Align();
    out.Floats("Vector4f", "m_DynamicUVST", kXYZW, tilingOffset, 4, kLightmapFieldFlags);
    out.Floats("Vector4f", "m_ChunkDynamicUVST", kXYZW, tilingOffset, 4, kLightmapFieldFlags);
}

void ReadTerrainColliderComponent(const json& component, const Place& place, const GameDescription& game,
                                  TerrainColliderDescription& collider)
{
    // The callback does not look at the key it is given: it finds "terrainData" itself. Being
    // called for "type" as well therefore only reads the same string again.
    ReadFields(component, place, kTerrainColliderFields, collider,
               [&](const std::string&) { ReadTerrainDataReference(component, place, game, collider.terrainData); });
}

// Shares WriteTerrainDataReference with the Terrain component, so both resolve a path to the same
// stored object.
void WriteTerrainColliderComponent(const GameDescription& game, const TerrainColliderDescription& collider,
                                   int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    out.PPtr("GameObject", "m_GameObject", 0, gameObjectPathID, kTerrainOwnerLinkFlags);
    // No material can be given in the description, so the reference is always written as null.
    out.PPtr("PhysicMaterial", "m_Material", 0, 0, kMetaStoredHint);
    out.Bool("m_Enabled", collider.enabled, kMetaBooleanByte | kMetaInnerField);
    out.Align();
    out.Align();
    WriteTerrainDataReference(game, collider.terrainData, resourcesFileIndex, out);
    // Fixed to true, as the collider's table has no key to turn tree colliders off.
    out.Bool("m_EnableTreeColliders", true);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// CheckKeys runs once per terrain, in ReadTerrainAssets, so this list must also hold the keys read
// elsewhere, such as "treePrototypes" and "trees" from the later pass. The ranges in the texts
// repeat the limits used in the code; changing a limit means changing both.
constexpr KeyInfo kTerrainList[] = {
    {"path", "resource path", "the name the terrain components use"},
    {"resolution", "integer", "heightmap samples a side: 16 x 2^L + 1 (33 to 4097)"},
    {"size", "[x, y, z]", "width, height range and length in world units, each above 0"},
    {"heights", "array of rows", "resolution rows along z of resolution heights from 0 to 1 along x"},
    {"heightsFile", "file",
     "a greyscale PNG (8 or 16 bits; bottom row z = 0) or 16-bit little-endian samples in the order of \"heights\""},
    {"layers", "array", "splat layers, each a readable texture"},
    {"alphamapResolution", "integer", "16-2048: the alphamaps' size"},
    {"alphamaps", "array of files", "PNG weights, one per four layers (red layer 4i .. alpha 4i + 3)"},
    {"baseMapResolution", "integer", "16-2048: the size of the texture drawn at distance"},
    {"treePrototypes", "array", "kinds of tree, each a root object of \"treePrefabs\""},
    {"trees", "array", "trees planted on the terrain"},
    {"detailResolution", "integer", "0-4096: detail samples a side, a multiple of detailResolutionPerPatch"},
    {"detailResolutionPerPatch", "integer", "8-128: detail samples a side of one detail patch"},
    {"details", "array", "detail layers (grass), each a readable texture with a density image"},
    {"wavingGrass", "object", "strength, amount, speed and tint of the waving grass"},
};
// Checked in ReadLayers. Only "texture" is required; the tile keys are read when present.
constexpr KeyInfo kTerrainLayerList[] = {
    {"texture", "texture path", "a readable texture of the game"},
    {"tileSize", "[x, z]", "world size of one repeat, each above 0"},
    {"tileOffset", "[x, z]", "world offset of the repeats"},
};
// Checked in ReadTerrainTrees, where "prefab" is required and must match a root object's name
// exactly.
constexpr KeyInfo kTreePrototypeList[] = {
    {"prefab", "string", "the name of a root object of \"treePrefabs\" (a mesh renderer or a LODGroup)"},
    {"bendFactor", "number", "how strongly the wind zones bend the tree (default 1)"},
};
// Where a text names a default, it describes the value the record keeps when the key is left out,
// so the two have to be changed together.
constexpr KeyInfo kTreeInstanceList[] = {
    {"position", "[x, y, z]", "the foot: x and z from 0 to 1 across the terrain, y over the height range"},
    {"prototype", "integer", "the index of the tree's kind in \"treePrototypes\""},
    {"widthScale", "number", "the kind's scale across (default 1)"},
    {"heightScale", "number", "the kind's scale along y (default 1)"},
    {"rotation", "number", "radians about the vertical axis (trees with levels of detail)"},
    {"color", "[r, g, b, a]", "the tint, each 0-255"},
    {"lightmapColor", "[r, g, b, a]", "the baked light factor, each 0-255"},
};
} // namespace
// std::size takes the count from the array itself, so a key added to the list is included without
// further changes; the tables below do the same.
const KeyTable KeyTables::kTerrain = {"terrain", "an entry of \"terrains\"", kTerrainList, std::size(kTerrainList)};
const KeyTable KeyTables::kTerrainLayer = {"terrain layer", "an entry of a terrain's \"layers\"", kTerrainLayerList,
                                           std::size(kTerrainLayerList)};
const KeyTable KeyTables::kTreePrototype = {"tree prototype", "an entry of a terrain's \"treePrototypes\"",
                                            kTreePrototypeList, std::size(kTreePrototypeList)};
const KeyTable KeyTables::kTreeInstance = {"tree", "an entry of a terrain's \"trees\"", kTreeInstanceList,
                                           std::size(kTreeInstanceList)};
