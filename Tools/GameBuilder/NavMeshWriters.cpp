#include "Tools/GameBuilder/NavMeshWriters.h"

#include <string>
#include <vector>
#include "Runtime/Navigation/NavMeshTileFormat.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

using namespace DescriptionReading;

namespace
{
void AddTriangle(NavMeshBakeInput& input, const float* a, const float* b, const float* c, uint8_t area)
{
    const int32_t first = int32_t(input.vertices.size() / 3);
    for (const float* v : {a, b, c})
        input.vertices.insert(input.vertices.end(), v, v + 3);
    input.triangles.insert(input.triangles.end(), {first, first + 1, first + 2});
    input.areas.push_back(area);
}

// A box's top (wound to face up) and its four sides.
void AddBox(NavMeshBakeInput& input, const SceneNavMeshDescription::Box& box)
{
    const float* lo = box.min;
    const float* hi = box.max;
    float c[8][3];
    for (int k = 0; k < 8; ++k)
    {
        c[k][0] = (k & 1) ? hi[0] : lo[0];
        c[k][1] = (k & 4) ? hi[1] : lo[1];
        c[k][2] = (k & 2) ? hi[2] : lo[2];
    }
    const uint8_t top = box.walkable ? box.area : kBakeNotWalkable;
    // Top corners: 4 (x0, z0), 5 (x1, z0), 6 (x0, z1), 7 (x1, z1).
    AddTriangle(input, c[4], c[6], c[7], top);
    AddTriangle(input, c[4], c[7], c[5], top);
    const int sides[4][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    for (const auto& s : sides)
    {
        AddTriangle(input, c[s[0]], c[s[1]], c[s[2]], kBakeNotWalkable);
        AddTriangle(input, c[s[0]], c[s[2]], c[s[3]], kBakeNotWalkable);
    }
}

void ReadPoint(const json& object, const char* key, const Place& place, float* out)
{
    const json* value = Find(object, key);
    if (!value)
        place.FailField(key, "is missing");
    ReadNumbers(*value, key, place, out, 3);
}

void Bake(SceneNavMeshDescription& navMesh, const Place& place)
{
    NavMeshBakeSettings settings;
    settings.agentRadius = navMesh.agentRadius;
    settings.agentHeight = navMesh.agentHeight;
    settings.agentClimb = navMesh.agentClimb;
    settings.agentSlope = navMesh.agentSlope;
    settings.cellSize = navMesh.cellSize;
    settings.cellHeight = navMesh.cellHeight;
    settings.tileSizeCells = navMesh.tileSize;
    NavMeshBakeInput input;
    for (const SceneNavMeshDescription::Box& box : navMesh.boxes)
        AddBox(input, box);
    NavMeshBakeResult result;
    std::string error;
    if (!BakeNavMesh(input, settings, result, error))
        place.Fail(error);
    if (result.tiles.empty())
        place.Fail("the boxes leave no walkable surface for the agent");
    const NavMeshParams& p = result.params;
    const float params[5] = {p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize};
    std::copy(params, params + 5, navMesh.bakedParams);
    for (std::vector<unsigned char>& tile : result.tiles)
        navMesh.bakedTiles.emplace_back(tile.begin(), tile.end());
}
} // namespace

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
    const json* boxes = Find(given, "boxes");
    if (!boxes || !boxes->is_array() || boxes->empty())
        place.FailField("boxes", "must be a non-empty array of boxes");
    for (size_t i = 0; i < boxes->size(); ++i)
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
            if (!(box.min[axis] < box.max[axis]))
                boxPlace.FailField("max", "must lie above 'min' on every axis");
        }
        box.area = uint8_t(ReadInteger(entry, "area", boxPlace, box.area, 0, 31));
        box.walkable = ReadBool(entry, "walkable", boxPlace, box.walkable);
        navMesh.boxes.push_back(box);
    }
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
    Bake(navMesh, place);
}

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

void WriteNavMeshData(const std::string& name, const SceneNavMeshDescription& navMesh, ObjectDataBuilder& out)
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
    out.Array("vector", "m_Heightmaps", 0, [&](size_t) {
        out.Begin("HeightmapData", "data");
        out.Vector3("position", kZero);
        out.PPtr("Object", "terrainData", 0, 0);
        out.End();
    });
    out.Array("vector", "m_HeightMeshes", 0, [&](size_t) {
        out.Begin("HeightMeshData", "data");
        out.Array("vector", "m_Vertices", 0, [&](size_t) { out.Vector3("data", kZero); });
        out.Array("vector", "m_Indices", 0, [&](size_t) { out.Int("data", 0); });
        out.Begin("AABB", "m_Bounds");
        out.Vector3("m_Center", kZero);
        out.Vector3("m_Extent", kZero);
        out.End();
        out.Array("vector", "m_Nodes", 0, [&](size_t) {
            out.Begin("HeightMeshBVNode", "data");
            out.Vector3("min", kZero);
            out.Vector3("max", kZero);
            out.Int("i", 0);
            out.Int("n", 0);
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
        out.Float("m_Radius", navMesh.agentRadius);
        out.UInt16("m_LinkType", 0);
        out.UInt8("m_Area", link.area);
        out.UInt8("m_LinkDirection", link.bidirectional ? 1 : 0);
        out.Align();
        out.End();
    });
}
