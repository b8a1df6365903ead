/*
 * Takes a scene's navigation mesh from its JSON description through the bake to the stored
 * objects. ReadSceneNavMesh fills the record, BakeSceneNavMesh bakes it unless a terrain's heights
 * are still unread, and BakeWaitingNavMeshes later bakes those left over. WriteNavMeshData stores
 * the baked members, so it has to come after the bake; the areas table and the settings object use
 * none of them. Faults are raised through Place, and BakeWaitingNavMeshes is the one function here
 * that turns them into an error string.
 */
#include "Tools/GameBuilder/NavMeshWriters.h"

#include <string>
#include <vector>
#include "External/NavigationKit/NavMeshTileFormat.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/NavMeshSceneGeometry.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/TerrainAssets.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

using namespace DescriptionReading;

namespace
{
// For points that must be given. Using value after the check relies on FailField not returning.
void ReadPoint(const json& object, const char* key, const Place& place, float* out)
{
    const json* value = Find(object, key);
    if (!value)
        place.FailField(key, "is missing");
    ReadNumbers(*value, key, place, out, 3);
}

// Copies the record into the baker's settings and input, and the result back into the record. The
// links are not handed to the baker; WriteNavMeshData takes them straight from the description.
void Bake(const GameDescription& game, SceneDescription& scene)
{
    SceneNavMeshDescription& navMesh = scene.navMesh;
    const Place place = Place("scene '" + scene.name + "'").Inside("navMesh");
    NavMeshBakeSettings settings;
    settings.agentRadius = navMesh.agentRadius;
    settings.agentHeight = navMesh.agentHeight;
    settings.agentClimb = navMesh.agentClimb;
    settings.agentSlope = navMesh.agentSlope;
    settings.cellSize = navMesh.cellSize;
    settings.cellHeight = navMesh.cellHeight;
    settings.tileSizeCells = navMesh.tileSize;
    NavMeshBakeInput input;
    GatherNavMeshGeometry(game, scene, navMesh, input);
    NavMeshBakeResult result;
    std::string error;
    if (!BakeNavMesh(input, settings, result, error))
        place.Fail(error);
    // The baker can succeed without producing a tile, so an empty result is turned into a fault
    // separately.
    if (result.tiles.empty())
        place.Fail("the boxes and objects leave no walkable surface for the agent");
    const NavMeshParams& p = result.params;
    // The order must match kParamNames in WriteNavMeshData, which pairs names and values by
    // position. The first value is a length, while navMesh.tileSize counts cells: 48 cells of 1/6
    // make a side of 8.
    const float params[5] = {p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize};
    std::copy(params, params + 5, navMesh.bakedParams);
    navMesh.bakedTiles.clear();
    for (std::vector<unsigned char>& tile : result.tiles)
        navMesh.bakedTiles.emplace_back(tile.begin(), tile.end());
    // Set last: a fault above leaves the flag as it was, so a mesh not yet baked still counts as
    // waiting.
    navMesh.baked = true;
}
} // namespace

// Each setting's present value serves as its default, so a key left out keeps what the record
// started with. Boxes, objects and links are appended, so a record that already holds some would
// keep them.
void ReadSceneNavMesh(const json& given, const Place& scenePlace, SceneNavMeshDescription& navMesh)
{
    const Place place = scenePlace.Inside("navMesh");
    RequireObject(given, scenePlace, "'navMesh'");
    CheckKeys(given, place, KeyTables::kNavMesh);
    navMesh.agentRadius = ReadFloat(given, "agentRadius", place, navMesh.agentRadius, 0, 100);
    navMesh.agentHeight = ReadFloat(given, "agentHeight", place, navMesh.agentHeight, 0.01, 1000);
    navMesh.agentClimb = ReadFloat(given, "agentClimb", place, navMesh.agentClimb, 0, 1000);
    navMesh.agentSlope = ReadFloat(given, "agentSlope", place, navMesh.agentSlope, 0, 89.9);
    navMesh.cellSize = ReadFloat(given, "cellSize", place, navMesh.cellSize, 0.01, 10);
    navMesh.cellHeight = ReadFloat(given, "cellHeight", place, navMesh.cellHeight, 0.01, 10);
    navMesh.tileSize = int32_t(ReadInteger(given, "tileSize", place, navMesh.tileSize, 16, 1024));
    navMesh.heightMesh = ReadBool(given, "heightMesh", place, navMesh.heightMesh);
    const json* boxes = Find(given, "boxes");
    const json* objects = Find(given, "objects");
    // Either list may be left out, so null is accepted and only a wrong type is a fault. The type
    // is settled before the emptiness test and the loops that rely on it.
    if (boxes != nullptr && !boxes->is_array())
        place.FailField("boxes", "must be an array of boxes");
    if (objects != nullptr && !objects->is_array())
        place.FailField("objects", "must be an array of the scene's objects");
    // Asks only that something is listed, walkable or not. Whether the agent has any surface to
    // stand on shows when Bake finds no tiles.
    if ((boxes == nullptr || boxes->empty()) && (objects == nullptr || objects->empty()))
        place.Fail("needs walkable geometry: 'boxes' or 'objects'");
    for (size_t i = 0; boxes != nullptr && i < boxes->size(); ++i)
    {
        const json& entry = (*boxes)[i];
        const Place boxPlace = place.Inside("box " + std::to_string(i));
        RequireObject(entry, place, "each entry of 'boxes'");
        CheckKeys(entry, boxPlace, KeyTables::kNavMeshBox);
        SceneNavMeshDescription::Box box;
        ReadPoint(entry, "min", boxPlace, box.min);
        ReadPoint(entry, "max", boxPlace, box.max);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Negating the less-than makes equal values fail as well as reversed ones, and a NaN
            // too: min 1 with max 1 on y is a fault, as the box would have no height.
            if (!(box.min[axis] < box.max[axis]))
                boxPlace.FailField("max", "must lie above 'min' on every axis");
        }
        box.area = uint8_t(ReadInteger(entry, "area", boxPlace, box.area, 0, 31));
        box.walkable = ReadBool(entry, "walkable", boxPlace, box.walkable);
        navMesh.boxes.push_back(box);
    }
    for (size_t i = 0; objects != nullptr && i < objects->size(); ++i)
    {
        const json& entry = (*objects)[i];
        const Place objectPlace = place.Inside("object " + std::to_string(i));
        RequireObject(entry, place, "each entry of 'objects'");
        CheckKeys(entry, objectPlace, KeyTables::kNavMeshObject);
        SceneNavMeshDescription::SourceObject source;
        source.object = ReadString(entry, "object", objectPlace, true);
        source.area = uint8_t(ReadInteger(entry, "area", objectPlace, source.area, 0, 31));
        source.walkable = ReadBool(entry, "walkable", objectPlace, source.walkable);
        // The object's name is looked up only at bake time, in FindObject, so the place is kept to
        // let a fault found then still point at this entry.
        source.place = objectPlace;
        navMesh.objects.push_back(source);
    }
    // Links are optional and do not count as geometry in the check above. One without an area
    // keeps 2, the Jump entry of WriteNavMeshAreas.
    if (const json* links = Find(given, "links"))
    {
        if (!links->is_array())
            place.FailField("links", "must be an array of links");
        for (size_t i = 0; i < links->size(); ++i)
        {
            const json& entry = (*links)[i];
            const Place linkPlace = place.Inside("link " + std::to_string(i));
            RequireObject(entry, place, "each entry of 'links'");
            CheckKeys(entry, linkPlace, KeyTables::kNavMeshLink);
            SceneNavMeshDescription::Link link;
            ReadPoint(entry, "start", linkPlace, link.start);
            ReadPoint(entry, "end", linkPlace, link.end);
            link.bidirectional = ReadBool(entry, "bidirectional", linkPlace, link.bidirectional);
            link.area = uint8_t(ReadInteger(entry, "area", linkPlace, link.area, 0, 31));
            navMesh.links.push_back(link);
        }
    }
}

// Leaves baked unset while heights are missing, which is how BakeWaitingNavMeshes finds the scene
// later. A fault is not caught here and goes on to the caller.
void BakeSceneNavMesh(const GameDescription& game, SceneDescription& scene)
{
    if (scene.hasNavMesh && !NavMeshWaitsForTerrainFiles(game, scene))
        Bake(game, scene);
}

// Has to run once the terrain files are read, as it does not test for missing heights again. The
// first fault ends the loop and returns false, with the description's path put before the message;
// scenes baked earlier keep their result.
bool BakeWaitingNavMeshes(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    try
    {
        for (SceneDescription& scene : game.scenes)
            if (scene.hasNavMesh && !scene.navMesh.baked)
                Bake(game, scene);
    }
    catch (const DescriptionFault& fault)
    {
        error = descriptionPath + ": " + fault.message;
        return false;
    }
    return true;
}

// An entry's index is the area number that boxes, objects and links give, so the order must stay.
// All kMaxAreas entries are written: area 2 costs 2, the others 1, and those from 3 on have no
// name.
void WriteNavMeshAreas(ObjectDataBuilder& out)
{
    static const char* const kNames[3] = {"Walkable", "Not Walkable", "Jump"};
    out.Version(2);
    out.Array(
        "vector", "areas", kMaxAreas,
        [&](size_t i) {
            out.Begin("NavMeshAreaData", "data");
            out.String("name", i < 3 ? kNames[i] : "");
            out.Float("cost", i == 2 ? 2.0f : 1.0f);
            out.End();
        },
        kMetaStoredHint);
}

void WriteNavMeshSettings(int64_t navMeshDataPathID, ObjectDataBuilder& out)
{
    out.Version(2);
    out.PPtr("NavMeshData", "m_NavMeshData", 0, navMeshDataPathID);
}

// Stores what the bake left without testing the baked flag; a record never baked would give no
// tiles and zero parameters. The array callbacks put a default element in place of an index past
// the end, so they can lay out a whole element even for an empty list.
void WriteNavMeshData(const GameDescription& game, const std::string& name, const SceneNavMeshDescription& navMesh,
                      int32_t resourcesFileIndex, ObjectDataBuilder& out)
{
    static const char* const kParamNames[5] = {"tileSize", "walkableHeight", "walkableRadius", "walkableClimb",
                                               "cellSize"};
    static const float kZero[3] = {0, 0, 0};
    out.String("m_Name", name);
    out.Array("vector", "m_NavMeshTiles", navMesh.bakedTiles.size(), [&](size_t i) {
        out.Begin("NavMeshTileData", "data");
        out.ByteVector("m_MeshData", i < navMesh.bakedTiles.size() ? navMesh.bakedTiles[i] : std::vector<uint8_t>());
        out.Align();
        out.End();
    });
    out.Floats("NavMeshParams", "m_NavMeshParams", kParamNames, navMesh.bakedParams, 5);
    const SceneNavMeshDescription::Heightmap noHeightmap;
    out.Array("vector", "m_Heightmaps", navMesh.bakedHeightmaps.size(), [&](size_t i) {
        const SceneNavMeshDescription::Heightmap& heightmap =
            i < navMesh.bakedHeightmaps.size() ? navMesh.bakedHeightmaps[i] : noHeightmap;
        out.Begin("HeightmapData", "data");
        out.Vector3("position", heightmap.position);
        // A negative index, as in the default heightmap, becomes a null reference. Cast to size_t
        // it would be a huge index for TerrainDataAssetPathID.
        if (heightmap.terrainIndex < 0)
            out.PPtr("Object", "terrainData", 0, 0);
        else
            out.PPtr("Object", "terrainData", resourcesFileIndex,
                     TerrainDataAssetPathID(game, size_t(heightmap.terrainIndex)));
        out.End();
    });
    const SceneNavMeshDescription::HeightMesh noHeightMesh;
    out.Array("vector", "m_HeightMeshes", navMesh.bakedHeightMeshes.size(), [&](size_t i) {
        const SceneNavMeshDescription::HeightMesh& mesh =
            i < navMesh.bakedHeightMeshes.size() ? navMesh.bakedHeightMeshes[i] : noHeightMesh;
        out.Begin("HeightMeshData", "data");
        // The vertices are a flat run of x, y, z, so 12 floats are 4 vertices and vertex v starts
        // at v * 3.
        const size_t vertexCount = mesh.vertices.size() / 3;
        out.Array("vector", "m_Vertices", vertexCount,
                  [&](size_t v) { out.Vector3("data", v < vertexCount ? &mesh.vertices[v * 3] : kZero); });
        out.Array("vector", "m_Indices", mesh.indices.size(),
                  [&](size_t k) { out.Int("data", k < mesh.indices.size() ? mesh.indices[k] : 0); });
        // Centre and half size as BuildHeightMeshTree worked them out, not minimum and maximum.
        out.Begin("AABB", "m_Bounds");
        out.Vector3("m_Center", mesh.center);
        out.Vector3("m_Extent", mesh.extent);
        out.End();
        const SceneNavMeshDescription::HeightMesh::Node noNode{{0, 0, 0}, {0, 0, 0}, 0, 0};
        out.Array("vector", "m_Nodes", mesh.nodes.size(), [&](size_t k) {
            const SceneNavMeshDescription::HeightMesh::Node& node = k < mesh.nodes.size() ? mesh.nodes[k] : noNode;
            out.Begin("HeightMeshBVNode", "data");
            out.Vector3("min", node.min);
            out.Vector3("max", node.max);
            out.Int("i", node.first);
            out.Int("n", node.count);
            out.End();
        });
        out.End();
    });
    out.Array("vector", "m_OffMeshLinks", navMesh.links.size(), [&](size_t i) {
        const SceneNavMeshDescription::Link link =
            i < navMesh.links.size() ? navMesh.links[i] : SceneNavMeshDescription::Link();
        out.Begin("AutoOffMeshLinkData", "data");
        out.Vector3("m_Start", link.start);
        out.Vector3("m_End", link.end);
        // The description gives a link no radius of its own, so each one gets the agent's.
        out.Float("m_Radius", navMesh.agentRadius);
        out.UInt16("m_LinkType", 0);
        out.UInt8("m_Area", link.area);
        out.UInt8("m_LinkDirection", link.bidirectional ? 1 : 0);
        out.Align();
        out.End();
    });
}
