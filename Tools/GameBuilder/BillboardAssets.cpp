/*
 * Reads billboard assets and the renderer components that show them, and writes both as stored
 * objects. Counts, flags and indices are checked while reading, so the writer can copy them
 * without further checks. An asset's material is resolved to a file and path ID on reading,
 * whereas a renderer keeps its billboard's path and has it looked up again on writing. This sets
 * the order of calls: materials before billboards, and billboards before the renderers that name
 * them.
 */
#include "Tools/GameBuilder/BillboardAssets.h"
#include <iterator>

#include <cmath>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/RendererFields.h"
#include "Tools/GameBuilder/RendererWriters.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// The views a batch group holds at most: a billboard with more is never drawn.
constexpr size_t kBuilderMaxBillboardViews = 32;
// Indices are 16-bit, and a mesh (the billboard's render mesh) holds at most 65535 vertices.
constexpr size_t kBuilderMaxBillboardVertices = 65535;

// An array of entries of N finite numbers each (empty when the key is absent).
template<size_t N>
std::vector<std::array<float, N>> ReadNumberRows(const json& given, const char* key, const Place& place,
                                                 const char* what)
{
    // An absent key gives an empty result and no failure; the caller decides whether that will do.
    // ReadBillboardShape refuses it for the views and accepts it for the vertices.
    std::vector<std::array<float, N>> rows;
    const json* value = Find(given, key);
    if (value == nullptr)
        return rows;
    if (!value->is_array())
        place.FailField(key, std::string("must be an array of ") + what);
    for (size_t i = 0; i < value->size(); ++i)
    {
        const json& row = (*value)[i];
        std::array<float, N> numbers{};
        // The flag guards the loop, so elements are looked at just when the row is an array of the
        // right length, and the first bad one ends the loop. With N = 4 the row [0, 0, 1] fails
        // here without its numbers being read.
        bool valid = row.is_array() && row.size() == N;
        for (size_t k = 0; valid && k < N; ++k)
        {
            // The type is tested before the value is taken, because asking the JSON library for a
            // number from a string throws its own error, which would not name the entry.
            valid = row[k].is_number() && std::isfinite(row[k].get<double>());
            if (valid)
                numbers[k] = CheckedFloat(row[k], key, place);
        }
        if (!valid)
            place.FailField(key, "entry #" + std::to_string(i + 1) + " must be an array of " + std::to_string(N) +
                                     " numbers");
        rows.push_back(numbers);
    }
    return rows;
}

// A card's width or height: a finite number above 0 (1 when not given).
float ReadCardSize(const json& given, const char* key, const Place& place)
{
    const json* value = Find(given, key);
    if (value == nullptr)
        return 1.0f;
    // Zero fails as well as negative sizes, since the test asks for a value above 0.
    if (!value->is_number() || !std::isfinite(value->get<double>()) || !(value->get<double>() > 0.0))
        place.FailField(key, "must be a number above 0");
    return CheckedFloat(*value, key, place);
}

// Reads the card, its views and its outline in an order that matters: the number of views sets the
// number of flags, and the number of vertices bounds the indices.
void ReadBillboardShape(const json& given, const Place& place, BillboardAssetDescription& billboard)
{
    billboard.width = ReadCardSize(given, "width", place);
    // Unlike the sizes, the bottom offset may be negative or zero, and it is 0 when not given.
    billboard.bottom = ReadFloat(given, "bottom", place, 0.0f, -1e6, 1e6);
    billboard.height = ReadCardSize(given, "height", place);

    billboard.imageTexCoords = ReadNumberRows<4>(given, "imageTexCoords", place, "rectangles, each four numbers");
    // The test for an empty list also catches an absent key, so a billboard has at least one view
    // from here on.
    if (billboard.imageTexCoords.empty() || billboard.imageTexCoords.size() > kBuilderMaxBillboardViews)
        place.FailField("imageTexCoords", "must give 1 to " + std::to_string(kBuilderMaxBillboardViews) +
                                              " views (one rectangle each), not " +
                                              std::to_string(billboard.imageTexCoords.size()));
    // One flag a view, cleared first, so the two lists have equal length even without "rotated":
    // three views and no key give 0, 0, 0.
    billboard.rotated.assign(billboard.imageTexCoords.size(), 0);
    if (const json* rotated = Find(given, "rotated"))
    {
        // A list of another length is refused, which keeps the writes into billboard.rotated below
        // within its size.
        if (!rotated->is_array() || rotated->size() != billboard.imageTexCoords.size())
            place.FailField("rotated", "must be an array of " + std::to_string(billboard.imageTexCoords.size()) +
                                           " flags, one a view of 'imageTexCoords'");
        for (size_t i = 0; i < rotated->size(); ++i)
        {
            if (!(*rotated)[i].is_boolean())
                place.FailField("rotated", "entry #" + std::to_string(i + 1) + " must be true or false");
            billboard.rotated[i] = (*rotated)[i].get<bool>() ? 1 : 0;
        }
    }

    billboard.vertices = ReadNumberRows<2>(given, "vertices", place, "points, each two numbers");
    // At the limit of 65535 vertices the highest index is 65534, which still fits 16 bits.
    if (billboard.vertices.size() > kBuilderMaxBillboardVertices)
        place.FailField("vertices", "holds " + std::to_string(billboard.vertices.size()) + " points, but at most " +
                                        std::to_string(kBuilderMaxBillboardVertices) + " fit 16-bit indices");
    const json* indices = Find(given, "indices");
    // Triangles are optional. The indices are the last thing read, so returning here skips nothing
    // else.
    if (indices == nullptr)
        return;
    // Six indices make two triangles, seven are refused. An empty array passes and gives no
    // triangles.
    if (!indices->is_array() || indices->size() % 3 != 0)
        place.FailField("indices", "must be an array of vertex indices, three a triangle");
    for (size_t i = 0; i < indices->size(); ++i)
    {
        const json& index = (*indices)[i];
        // Integers are tested for first, so 1.5 fails before its value is taken. The size is
        // compared as a signed number to match the index. Without vertices there is no valid
        // index, and the first entry fails.
        if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
            index.get<int64_t>() >= int64_t(billboard.vertices.size()))
            place.FailField("indices", "entry #" + std::to_string(i + 1) + " must be a vertex index from 0 to " +
                                           std::to_string(int64_t(billboard.vertices.size()) - 1) + " (there are " +
                                           std::to_string(billboard.vertices.size()) + " vertices)");
        // The checks above keep the index between 0 and 65534, so the narrowing loses nothing.
        billboard.indices.push_back(uint16_t(index.get<int64_t>()));
    }
}

// Collects what a billboard's "material" may name, built-in materials first, for the suggestion in
// the failure message.
std::vector<std::string> KnownMaterialNames(const GameDescription& game)
{
    std::vector<std::string> known;
    for (const BuiltinMaterial& builtin : BuiltinMaterials())
        known.emplace_back(builtin.name);
    for (const MaterialAssetDescription& material : game.materials)
        known.push_back(material.path);
    return known;
}

// Ignores case, so "trees/oak" finds "Trees/Oak". The first match wins, and -1 means there is
// none.
int FindBillboardIndex(const GameDescription& game, const std::string& path)
{
    const std::string key = StringToLower(path);
    for (size_t i = 0; i < game.billboards.size(); ++i)
        if (StringToLower(game.billboards[i].path) == key)
            return int(i);
    return -1;
}
using BillboardRendererRecord = BillboardRendererDescription;
// The kRenderer entries are shared templates instantiated for this record. Of the keys,
// "materials" and "billboard" are the two that the callback in ReadBillboardRendererComponent acts
// on.
constexpr FieldTable kBillboardRendererFields(
    "BillboardRenderer component", "\"type\": \"BillboardRenderer\"",
    {
        OwnField<BillboardRendererRecord>("type", "string", "\"BillboardRenderer\""),
        kRendererEnabled<BillboardRendererRecord>,
        kRendererCastShadows<BillboardRendererRecord>,
        kRendererReceiveShadows<BillboardRendererRecord>,
        kRendererUseLightProbes<BillboardRendererRecord>,
        kRendererReflectionProbes<BillboardRendererRecord>,
        kRendererSortingLayer<BillboardRendererRecord>,
        kRendererSortingOrder<BillboardRendererRecord>,
        kRendererMaterials<BillboardRendererRecord>,
        OwnField<BillboardRendererRecord>("billboard", "string", "the billboard's resource path"),
    });
} // namespace

const KeyTable KeyTables::kBillboardRenderer = kBillboardRendererFields.Keys();

// Appends one checked record an entry. The game's materials must have been read already, because a
// material's name is resolved here and not on writing.
void ReadBillboardAssets(const json& billboards, GameDescription& game)
{
    if (!billboards.is_array())
        Place().FailField("billboards", "must be an array of billboards");
    for (const json& given : billboards)
    {
        const std::string number = "billboard #" + std::to_string(game.billboards.size() + 1);
        const Place numbered(number);
        RequireObject(given, numbered, "every entry of 'billboards'");
        // This reader takes its values by hand and not through a field table, so its keys are
        // checked against the list at the end.
        CheckKeys(given, numbered, KeyTables::kBillboard);
        BillboardAssetDescription billboard;
        billboard.path = ReadString(given, "path", numbered, true);
        CheckResourcePath(game, billboard.path, "billboard", numbered);
        const Place place(number + " ('" + billboard.path + "')");
        ReadBillboardShape(given, place, billboard);
        const json* material = Find(given, "material");
        // A null material counts as not given and leaves the target as the record starts it.
        if (material != nullptr && !material->is_null())
        {
            billboard.material = ReadString(given, "material", place, false);
            if (!ResolveMaterialReference(game, billboard.material, billboard.materialTarget))
                place.FailField("material", "names '" + billboard.material +
                                                "', which is neither a built-in material nor the path of one of the "
                                                "game's materials" +
                                                DidYouMean(billboard.material, KnownMaterialNames(game)));
        }
        game.billboards.push_back(billboard);
    }
}

// The order of the calls on the builder is the stored order of the fields, and the aligns are part
// of that layout, so neither can be moved on its own.
void WriteBillboardAssets(const GameDescription& game, SerializedFileWriter& file)
{
    static const char* const kXY[] = {"x", "y"};
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    for (size_t i = 0; i < game.billboards.size(); ++i)
    {
        const BillboardAssetDescription& billboard = game.billboards[i];
        // File index 0 stands for the file being written, which is right for no material and for
        // one among the game's resources. Another material needs an index in the list of external
        // files.
        int32_t materialFile = 0;
        if (billboard.materialTarget.pathID != 0 && billboard.materialTarget.file != MaterialReference::kGameResources)
        {
            const char* name = MaterialFileName(billboard.materialTarget);
            materialFile = file.FindExternal(name);
            // FindExternal gives 0 when the file is not listed yet. Looking first means that a
            // second billboard with a material from the same file reuses the entry.
            if (materialFile == 0)
                materialFile = file.AddExternal(name);
        }
        ObjectDataBuilder out("BillboardAsset");
        out.String("m_Name", ResourceAssetName(billboard.path), kMetaInnerField);
        out.Float("width", billboard.width);
        out.Float("bottom", billboard.bottom);
        out.Float("height", billboard.height);
        const float noRectangle[4] = {};
        // The builder also calls the lambda with kDescribeElement, to learn the shape of an
        // element even when the array is empty. That value is no index into the data, so zeros are
        // handed over instead.
        out.Array("vector", "imageTexCoords", billboard.imageTexCoords.size(), [&](size_t v) {
            const bool described = v == ObjectDataBuilder::kDescribeElement;
            out.Floats("Vector4f", "data", kXYZW, described ? noRectangle : billboard.imageTexCoords[v].data(), 4);
        });
        out.ByteVector("rotated", billboard.rotated);
        // The flags take one byte a view, so five views end off alignment and need padding before
        // the next field. The same goes for an odd number of 16-bit indices below.
        out.Align();
        const float noPoint[2] = {};
        out.Array("vector", "vertices", billboard.vertices.size(), [&](size_t v) {
            const bool described = v == ObjectDataBuilder::kDescribeElement;
            out.Floats("Vector2f", "data", kXY, described ? noPoint : billboard.vertices[v].data(), 2);
        });
        out.Align();
        out.Array("vector", "indices", billboard.indices.size(), [&](size_t v) {
            out.UInt16("data", v == ObjectDataBuilder::kDescribeElement ? 0 : billboard.indices[v]);
        });
        out.Align();
        out.PPtr("Material", "material", materialFile, billboard.materialTarget.pathID);
        AddBuiltObject(file, BillboardAssetPathID(game, i), kClassIDBillboardAsset, out, kClassIDBillboardAsset);
    }
}

// Sets the defaults that differ for this kind of renderer, then lets the table and the callback
// overwrite them with the given keys. Set after ReadFields, they would wipe out what the
// description says.
void ReadBillboardRendererComponent(const json& component, const Place& place, const GameDescription& game,
                                    BillboardRendererDescription& renderer)
{
    // A new billboard renderer casts and receives no shadows and uses no probes.
    renderer.castShadows = 0;
    renderer.receiveShadows = false;
    renderer.useLightProbes = false;
    renderer.reflectionProbeUsage = 0;
    ReadFields(component, place, kBillboardRendererFields, renderer, [&](const std::string& key) {
        if (key == "materials")
        {
            ReadMaterialNames(component, place, renderer.materials);
            // Resolving comes after the names are read, as it works on the list just filled.
            ResolveRendererReferences(game, renderer, place);
            return;
        }
        const json* billboard = Find(component, "billboard");
        // Without a billboard the path stays empty, which the writer stores as a null link.
        if (billboard == nullptr || billboard->is_null())
            return;
        renderer.billboard = ReadString(component, "billboard", place, false);
        // Only the path is kept. The index found here serves as a check, and the writer searches
        // again by the same rule.
        if (FindBillboardIndex(game, renderer.billboard) < 0)
        {
            std::vector<std::string> paths;
            for (const BillboardAssetDescription& known : game.billboards)
                paths.push_back(known.path);
            place.FailField("billboard", "names '" + renderer.billboard +
                                             "', which is not the path of one of the game's billboards" +
                                             DidYouMean(renderer.billboard, paths));
        }
    });
}

// Writes the fields shared by renderers first and the billboard link after them, which is the
// stored order. The link uses resourcesFileIndex because the billboard is stored among the game's
// resources, not beside the component.
void WriteBillboardRendererComponent(const GameDescription& game, const BillboardRendererDescription& renderer,
                                     const std::vector<int32_t>& materialFileIndices, int32_t resourcesFileIndex,
                                     int64_t gameObjectPathID, ObjectDataBuilder& out)
{
    WriteRendererBaseFields(renderer, materialFileIndices, gameObjectPathID, out);
    const int index = renderer.billboard.empty() ? -1 : FindBillboardIndex(game, renderer.billboard);
    // File 0 with path ID 0 is the null link, used for a renderer without a billboard.
    if (index < 0)
        out.PPtr("BillboardAsset", "m_Billboard", 0, 0);
    else
        out.PPtr("BillboardAsset", "m_Billboard", resourcesFileIndex, BillboardAssetPathID(game, size_t(index)));
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Kept by hand to match the keys that ReadBillboardAssets and ReadBillboardShape look up. A key
// added to either needs a row here too, since CheckKeys compares entries with this list.
constexpr KeyInfo kBillboardList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"width", "number", "width"},
    {"bottom", "number", "bottom offset"},
    {"height", "number", "height"},
    {"imageTexCoords", "array of [x, y, w, h]", "images in the atlas"},
    {"rotated", "array of booleans", "which images are rotated"},
    {"vertices", "array of [x, y]", "outline vertices"},
    {"indices", "array of integers", "outline triangles"},
    {"material", "string", "the material's resource path"},
};
} // namespace
// The count is taken from the list itself, so adding a row needs no change here.
const KeyTable KeyTables::kBillboard = {"billboard", "an entry of \"billboards\"", kBillboardList,
                                        std::size(kBillboardList)};
