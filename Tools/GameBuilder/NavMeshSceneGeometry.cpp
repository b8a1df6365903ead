/*
 * Turns a scene's navigation boxes and named objects into the triangles and blocking volumes the
 * baker takes as input. GatherNavMeshGeometry drives it: boxes go straight to AddBoxCorners, while
 * AddObject finds each named object, places its terrain, meshes and box colliders in the world and
 * feeds them through the same AddTriangle. Walkable terrains and, on request, walkable mesh
 * triangles are recorded in the navigation mesh on the way. The input is only appended to, so it
 * must start empty for each bake.
 */
#include "Tools/GameBuilder/NavMeshSceneGeometry.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/SceneObjectPlacement.h"
#include "Tools/GameBuilder/SceneTriangles.h"
#include "Tools/GameBuilder/TerrainAssets.h"

using namespace DescriptionReading;

namespace
{
using HeightMesh = SceneNavMeshDescription::HeightMesh;

// How far below its bottom a blocking box still blocks: the floor it stands on, within rounding.
constexpr float kBlockBelow = 0.05f;

// Gives each triangle three vertices of its own, so the indices follow from the current count:
// with 12 floats stored, first is 4 and the triangle is 4, 5, 6. The three arrays must grow
// together, since areas holds one entry for each index triple.
void AddTriangle(NavMeshBakeInput& input, const Vector3f& a, const Vector3f& b, const Vector3f& c, uint8_t area)
{
    const int32_t first = int32_t(input.vertices.size() / 3);
    for (const Vector3f& v : {a, b, c})
        input.vertices.insert(input.vertices.end(), {v.x, v.y, v.z});
    input.triangles.insert(input.triangles.end(), {first, first + 1, first + 2});
    input.areas.push_back(area);
}

// A box's eight corners through the matrix: its top (wound to face up) takes the area, its four
// sides only block.
void AddBoxCorners(NavMeshBakeInput& input, const Matrix4x4f& toWorld, const Vector3f& lo, const Vector3f& hi,
                   uint8_t top)
{
    // Bit 0 of k picks x, bit 1 z and bit 2 y, so corner 5 (binary 101) is high x, high y, low z.
    // The top triangles and the sides table below depend on this numbering.
    Vector3f c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = toWorld.MultiplyPoint3(Vector3f((k & 1) ? hi.x : lo.x, (k & 4) ? hi.y : lo.y, (k & 2) ? hi.z : lo.z));
    if (top == kBakeNotWalkable)
    {
        // Its inside blocks too: a floor through it (the ground a wall stands on) is no floor.
        std::array<float, 6> bounds = {c[0].x, c[0].y, c[0].z, c[0].x, c[0].y, c[0].z};
        for (const Vector3f& corner : c)
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds[size_t(axis)] = std::min(bounds[size_t(axis)], corner[axis]);
                bounds[size_t(axis) + 3] = std::max(bounds[size_t(axis) + 3], corner[axis]);
            }
        // A wall whose bottom is at 0 blocks from -0.05 up, so a floor at exactly 0 falls inside
        // the volume and not on its edge.
        bounds[1] -= kBlockBelow;
        input.blockingBoxes.push_back(bounds);
    }
    // Top corners: 4 (x0, z0), 5 (x1, z0), 6 (x0, z1), 7 (x1, z1).
    AddTriangle(input, c[4], c[6], c[7], top);
    AddTriangle(input, c[4], c[7], c[5], top);
    // Each row goes round one side, so its corners 0, 1, 2 and 0, 2, 3 make the two halves. The
    // underside, corners 0 to 3, gets no triangles.
    const int sides[4][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    for (const auto& s : sides)
    {
        AddTriangle(input, c[s[0]], c[s[1]], c[s[2]], kBakeNotWalkable);
        AddTriangle(input, c[s[0]], c[s[2]], c[s[3]], kBakeNotWalkable);
    }
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// The heightmap's cells as two triangles each, wound to face up.
void AddTerrainGrid(NavMeshBakeInput& input, const TerrainAssetDescription& terrain, const Vector3f& origin,
                    uint8_t area)
{
    AddTerrainTriangles(terrain, origin, [&](const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        AddTriangle(input, a, b, c, area);
    });
}

// Each tree whose prefab's root has a box or capsule collider blocks a box around its trunk: the
// collider's footprint and height scaled by the tree's width and height scales, standing on the
// ground under the tree.
void AddTerrainTrees(NavMeshBakeInput& input, const GameDescription& game, const TerrainAssetDescription& terrain,
                     const Vector3f& origin)
{
    for (const TreeInstanceDescription& tree : terrain.trees)
    {
        // A tree without a valid prototype or prefab blocks nothing and raises no fault. The sign
        // is tested first because a negative index cast to size_t would become a huge one.
        if (tree.prototype < 0 || size_t(tree.prototype) >= terrain.treePrototypes.size())
            continue;
        const int prefab = terrain.treePrototypes[size_t(tree.prototype)].prefabIndex;
        if (prefab < 0 || size_t(prefab) >= game.treePrefabs.objects.size())
            continue;
        const GameObjectDescription& root = game.treePrefabs.objects[size_t(prefab)];
        // Tree positions are fractions of the terrain's size: x 0.25 on a terrain 200 wide with
        // its origin at 10 puts the foot at 60. The height comes from the heightmap; position[1]
        // is not read.
        const Vector3f foot(origin.x + tree.position[0] * terrain.size[0],
                            origin.y + TerrainHeightAt(terrain, tree.position[0], tree.position[2]),
                            origin.z + tree.position[2] * terrain.size[2]);
        const auto block = [&](const float* center, float halfX, float halfY, float halfZ) {
            const Vector3f c(foot.x + center[0] * tree.widthScale, foot.y + center[1] * tree.heightScale,
                             foot.z + center[2] * tree.widthScale);
            const Vector3f half(halfX * tree.widthScale, halfY * tree.heightScale, halfZ * tree.widthScale);
            AddBoxCorners(input, Identity(), c - half, c + half, kBakeNotWalkable);
        };
        const std::vector<const PrimitiveColliderDescription*> colliders =
            FindComponents<PrimitiveColliderDescription>(root);
        for (const PrimitiveColliderDescription* box : colliders)
            if (box->kind == 0)
                block(box->center, box->size[0] * 0.5f, box->size[1] * 0.5f, box->size[2] * 0.5f);
        // A capsule is never shorter than its two end spheres, hence the larger of half height and
        // radius: height 1 with radius 0.8 gives a half height of 0.8. The capsule is treated as
        // upright.
        for (const PrimitiveColliderDescription* capsule : colliders)
            if (capsule->kind == 2)
                block(capsule->center, capsule->radius, std::max(capsule->height * 0.5f, capsule->radius),
                      capsule->radius);
    }
}

// The Terrain component's path wins; the collider's serves when that component is absent or its
// path is empty. The result points into game.terrains, from which AddObject works out the index,
// and is null when no terrain matches.
const TerrainAssetDescription* ObjectTerrain(const GameDescription& game, const GameObjectDescription& object)
{
    const TerrainComponentDescription* component = FindComponent<TerrainComponentDescription>(object);
    const TerrainColliderDescription* collider = FindComponent<TerrainColliderDescription>(object);
    const std::string path = component != nullptr && !component->terrainData.empty() ? component->terrainData
                             : collider != nullptr                                   ? collider->terrainData
                                                                                     : std::string();
    for (const TerrainAssetDescription& terrain : game.terrains)
        if (!path.empty() && terrain.path == path)
            return &terrain;
    return nullptr;
}

// The meshes the object is baked from: its mesh colliders', else its rendered mesh.
std::vector<std::string> ObjectMeshNames(const GameObjectDescription& object)
{
    std::vector<std::string> names;
    for (const MeshColliderDescription* collider : FindComponents<MeshColliderDescription>(object))
        if (!collider->mesh.empty())
            names.push_back(collider->mesh);
    const MeshFilterDescription* filter = FindComponent<MeshFilterDescription>(object);
    if (names.empty() && filter != nullptr && FindComponent<MeshRendererDescription>(object) != nullptr &&
        !filter->mesh.empty())
        names.push_back(filter->mesh);
    return names;
}

// Scans every object instead of stopping at the first match, because a name shared by two objects
// is a fault as well. AddObject indexes with the result, which relies on FailField not returning:
// with no match, found is one past the end.
size_t FindObject(const SceneDescription& scene, const SceneNavMeshDescription::SourceObject& source)
{
    size_t found = scene.objects.size();
    size_t count = 0;
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].name == source.object)
        {
            found = i;
            ++count;
        }
    if (count == 0)
        source.place.FailField("object", "names '" + source.object + "', which is not an object of the scene");
    if (count > 1)
        source.place.FailField("object",
                               "names '" + source.object + "', which more than one object of the scene is called");
    return found;
}

void AddObject(const GameDescription& game, const SceneDescription& scene,
               const SceneNavMeshDescription::SourceObject& source, SceneNavMeshDescription& navMesh,
               NavMeshBakeInput& input)
{
    const size_t index = FindObject(scene, source);
    const GameObjectDescription& object = scene.objects[index];
    const Matrix4x4f toWorld = SceneObjectToWorld(scene, index);
    // For an object that only blocks, this value also makes AddBoxCorners add a blocking volume
    // for its box colliders. Its meshes block by their triangles alone.
    const uint8_t area = source.walkable ? source.area : kBakeNotWalkable;
    bool baked = false;
    if (const TerrainAssetDescription* terrain = ObjectTerrain(game, object))
    {
        const Vector3f origin = toWorld.GetPosition();
        AddTerrainGrid(input, *terrain, origin, area);
        AddTerrainTrees(input, game, *terrain, origin);
        if (source.walkable)
        {
            SceneNavMeshDescription::Heightmap heightmap;
            heightmap.position[0] = origin.x;
            heightmap.position[1] = origin.y;
            heightmap.position[2] = origin.z;
            // The index is the terrain's offset in game.terrains. WriteNavMeshData turns it into
            // an asset reference, so the terrains must keep their order between baking and
            // writing.
            heightmap.terrainIndex = int(terrain - game.terrains.data());
            navMesh.bakedHeightmaps.push_back(heightmap);
        }
        baked = true;
    }
    HeightMesh heightMesh;
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> indices;
    for (const std::string& name : ObjectMeshNames(object))
    {
        if (!MeshTriangles(game, name, vertices, indices))
            source.place.Fail("its mesh '" + name + "' is neither a built-in primitive nor one of the game's meshes");
        // Leftover indices that make no full triangle are ignored, so 7 indices give two
        // triangles. A triangle that points past the vertices is dropped.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size())
                continue;
            const Vector3f a = toWorld.MultiplyPoint3(vertices[indices[t]]);
            const Vector3f b = toWorld.MultiplyPoint3(vertices[indices[t + 1]]);
            const Vector3f c = toWorld.MultiplyPoint3(vertices[indices[t + 2]]);
            AddTriangle(input, a, b, c, area);
            if (navMesh.heightMesh && source.walkable)
                heightMesh.AddTriangle(a, b, c);
        }
        baked = true;
    }
    // Gathers all the object's meshes into one height mesh. It stays empty, and no entry is added,
    // unless height meshes were asked for and the object is walkable.
    if (!heightMesh.indices.empty())
    {
        BuildHeightMeshTree(heightMesh);
        navMesh.bakedHeightMeshes.push_back(std::move(heightMesh));
    }
    for (const PrimitiveColliderDescription* collider : FindComponents<PrimitiveColliderDescription>(object))
    {
        // Other kinds of primitive collider are passed over without setting baked, so an object
        // that has only a capsule ends in the fault below.
        if (collider->kind != 0)
            continue;
        const PrimitiveColliderDescription& box = *collider;
        const Vector3f center(box.center[0], box.center[1], box.center[2]);
        const Vector3f half(box.size[0] * 0.5f, box.size[1] * 0.5f, box.size[2] * 0.5f);
        AddBoxCorners(input, toWorld, center - half, center + half, area);
        baked = true;
    }
    if (!baked)
        source.place.Fail("'" + source.object +
                          "' has no Terrain, TerrainCollider, MeshCollider, MeshFilter with a MeshRenderer or "
                          "BoxCollider to bake");
}

} // namespace

// Takes the overall bounds from node 0 as centre and half size: 2 to 6 on an axis gives centre 4
// and extent 2. Without nodes both keep the values they had.
void BuildHeightMeshTree(HeightMesh& mesh)
{
    BuildTriangleBoxTree(mesh);
    for (int axis = 0; axis < 3 && !mesh.nodes.empty(); ++axis)
    {
        mesh.center[axis] = (mesh.nodes[0].min[axis] + mesh.nodes[0].max[axis]) * 0.5f;
        mesh.extent[axis] = (mesh.nodes[0].max[axis] - mesh.nodes[0].min[axis]) * 0.5f;
    }
}

// Clears the lists of an earlier bake first, since AddObject appends to them. Bake passes the
// scene's own navMesh, so the scene changes through it despite the const reference.
void GatherNavMeshGeometry(const GameDescription& game, const SceneDescription& scene, SceneNavMeshDescription& navMesh,
                           NavMeshBakeInput& input)
{
    navMesh.bakedHeightmaps.clear();
    navMesh.bakedHeightMeshes.clear();
    for (const SceneNavMeshDescription::Box& box : navMesh.boxes)
        AddBoxCorners(input, Identity(), Vector3f(box.min[0], box.min[1], box.min[2]),
                      Vector3f(box.max[0], box.max[1], box.max[2]), box.walkable ? box.area : kBakeNotWalkable);
    for (const SceneNavMeshDescription::SourceObject& source : navMesh.objects)
        AddObject(game, scene, source, navMesh, input);
}

// Heights count as unread while a file is named and the heights are empty. A missing or doubled
// object name raises no fault here; FindObject reports it when the bake runs.
bool NavMeshWaitsForTerrainFiles(const GameDescription& game, const SceneDescription& scene)
{
    for (const SceneNavMeshDescription::SourceObject& source : scene.navMesh.objects)
        for (const GameObjectDescription& object : scene.objects)
        {
            const TerrainAssetDescription* terrain =
                object.name == source.object ? ObjectTerrain(game, object) : nullptr;
            if (terrain != nullptr && !terrain->heightsFile.empty() && terrain->heights.empty())
                return true;
        }
    return false;
}
