/*
 * Turns a scene's "realtimeGI" JSON into lighting patches, the GI kit's files and the stored scene
 * mapping. ReadSceneRealtimeGI checks the form and keeps objects by name; BakeSceneRealtimeGI then
 * resolves the names, samples meshes and terrains into patches and appends the results to gi.baked
 * and gi.atlases. Positions in those two lists serve as system and atlas indices, so their order
 * must hold from the bake to the writers. WriteRealtimeGIFiles and WriteGISceneMapping only read
 * what the bake left, so they come after it.
 */
#include "Tools/GameBuilder/RealtimeGIWriters.h"
#include <iterator>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include "External/GIKit/GIKitChecks.h"
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/RealtimeGIVisibility.h"
#include "Tools/GameBuilder/SceneObjectPlacement.h"
#include "Tools/GameBuilder/SceneTriangles.h"

using namespace DescriptionReading;
namespace fs = std::filesystem;

namespace
{
constexpr int32_t kMaxGITexels = 64;
constexpr int32_t kMaxGIAtlasSide = 4096; // the system file's largest atlas side
// With at most 8 chunks of 64 texels, a terrain's atlas is at most 512 texels a side, well below
// kMaxGIAtlasSide. That is why the terrain bake has no width check while BakeSystem needs one.
constexpr int32_t kMaxGITerrainChunks = 8;

// The seed chains hashes: the text "atlas" seeded with a system's hash gives that system's atlas
// its own value, and the same names give the same hashes on each bake.
Hash128 HashText(const std::string& text, const Hash128& seed = Hash128())
{
    return SpookyHash128(text.data(), text.size(), seed);
}

// The albedo of the renderer's first material: a game material's "_Color", else white.
GIKit::Rgb RendererAlbedo(const GameDescription& game, const GameObjectDescription& object)
{
    // White stays when there is no renderer, no material, no game material of that path, or no
    // "_Color" in it.
    GIKit::Rgb albedo{1, 1, 1};
    const MeshRendererDescription* renderer = FindComponent<MeshRendererDescription>(object);
    if (renderer == nullptr || renderer->materials.empty())
        return albedo;
    std::string name = renderer->materials[0];
    // Paths are compared in lower case. The characters pass through unsigned char because tolower
    // is undefined for negative values, which a plain char may hold for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const MaterialAssetDescription& material : game.materials)
    {
        std::string path = material.path;
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (path != name)
            continue;
        for (const auto& color : material.colors)
            if (color.first == "_Color")
                albedo = {std::clamp(color.second[0], 0.0f, 1.0f), std::clamp(color.second[1], 0.0f, 1.0f),
                          std::clamp(color.second[2], 0.0f, 1.0f)};
    }
    return albedo;
}

// Finds the game mesh the object's filter names, by exact path and skipping entries with a
// primitive. The result points into game.meshes, or is null; ResolveSystemObjects refuses null,
// and BakeSystem then dereferences the result without asking again.
const MeshDescription* ObjectMesh(const GameDescription& game, const GameObjectDescription& object)
{
    const MeshFilterDescription* filter = FindComponent<MeshFilterDescription>(object);
    if (filter == nullptr)
        return nullptr;
    for (const MeshDescription& mesh : game.meshes)
        if (mesh.path == filter->mesh && mesh.primitive.empty())
            return &mesh;
    return nullptr;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// The patches of one object's square of texels (at column `tileX` of the atlas): one per texel
// whose centre lies on a triangle in the mesh's second UV set.
void BakeObjectPatches(const MeshDescription& mesh, const Matrix4x4f& toWorld, const GIKit::Rgb& albedo, int texels,
                       uint32_t tileX, std::vector<GIKit::Patch>& patches)
{
    // Read by vertex index, as the normals are below, so there must be one entry per vertex;
    // ResolveSystemObjects checks this before the bake.
    const std::vector<std::array<float, 2>>& uv = mesh.extraUv[0];
    // Normals go through the inverse transpose, which keeps them perpendicular to the surface
    // under uneven scale. Scaled by (2, 1, 1), a normal along (1, 1, 0) turns to (0.5, 1, 0),
    // where the plain matrix would give (2, 1, 0).
    Matrix4x4f normalMatrix = toWorld;
    normalMatrix.Invert_Full();
    normalMatrix.Transpose();
    std::vector<uint32_t> triangles;
    // A mesh without submeshes is taken as a plain list of triangles, each three vertices in a row
    // forming one.
    if (mesh.subMeshes.empty())
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
            triangles.push_back(uint32_t(i));
    // Indices of other topologies do not come in threes per triangle, so those submeshes yield no
    // patches.
    for (const MeshSubMeshDescription& subMesh : mesh.subMeshes)
        if (subMesh.topology == 0)
            triangles.insert(triangles.end(), subMesh.indices.begin(), subMesh.indices.end());
    for (int y = 0; y < texels; ++y)
        for (int x = 0; x < texels; ++x)
        {
            // The texel's centre in the object's own 0..1 square: at 8 texels, x = 0 gives 0.0625
            // and x = 7 gives 0.9375. The object's column in the atlas plays no part until texelX
            // is set.
            const float u = (float(x) + 0.5f) / float(texels), v = (float(y) + 0.5f) / float(texels);
            // The first triangle that holds the centre decides the texel, so where UV triangles
            // overlap the earlier one wins. An incomplete group of indices at the end is left out.
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
                const float ax = uv[i0][0], ay = uv[i0][1], bx = uv[i1][0], by = uv[i1][1], cx = uv[i2][0],
                            cy = uv[i2][1];
                // Twice the triangle's signed area in UV space. Its sign cancels in the weights
                // below, so both windings work; a triangle with next to no UV area is skipped, as
                // the division would blow up.
                const float det = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
                if (std::fabs(det) < 1e-12f)
                    continue;
                // Barycentric weights of the centre, w1 for the second corner and w2 for the
                // third. For corners (0, 0), (1, 0), (0, 1) and a centre at (0.25, 0.25), det is 1
                // and the weights w0, w1, w2 are 0.5, 0.25, 0.25.
                const float w1 = ((u - ax) * (cy - ay) - (cx - ax) * (v - ay)) / det;
                const float w2 = ((bx - ax) * (v - ay) - (u - ax) * (by - ay)) / det;
                const float w0 = 1.0f - w1 - w2;
                // The small tolerance keeps a centre on an edge shared by two triangles from being
                // lost to rounding in both.
                if (w0 < -1e-6f || w1 < -1e-6f || w2 < -1e-6f)
                    continue;
                auto vertex = [&](uint32_t i) {
                    return Vector3f(mesh.vertices[i][0], mesh.vertices[i][1], mesh.vertices[i][2]);
                };
                auto normal = [&](uint32_t i) {
                    return Vector3f(mesh.normals[i][0], mesh.normals[i][1], mesh.normals[i][2]);
                };
                const Vector3f p0 = toWorld.MultiplyPoint3(vertex(i0)), p1 = toWorld.MultiplyPoint3(vertex(i1)),
                               p2 = toWorld.MultiplyPoint3(vertex(i2));
                const Vector3f n = normalMatrix.MultiplyVector3(normal(i0) * w0 + normal(i1) * w1 + normal(i2) * w2);
                const float length = Magnitude(n);
                // Corner normals that point against each other can cancel out, leaving nothing to
                // normalise. The negated test also catches NaN. The texel then gets no patch, and
                // later triangles are not tried.
                if (!(length > 1e-6f))
                    break;
                const Vector3f position = p0 * w0 + p1 * w1 + p2 * w2;
                // The texel's share of the triangle: its UV area over the triangle's.
                const float area = TriangleArea(p0, p1, p2) / (std::fabs(det) * 0.5f) / float(texels * texels);
                GIKit::Patch patch;
                patch.position = {position.x, position.y, position.z};
                patch.normal = {n.x / length, n.y / length, n.z / length};
                // A triangle of world area 2 that covers UV area 0.5 (det 1) at 8 texels a side
                // gives each of its texels 2 / 0.5 / 64 = 0.0625.
                patch.area = area;
                patch.albedo = albedo;
                // Only the column is shifted, since a system's squares stand side by side in one
                // row.
                patch.texelX = tileX + uint32_t(x);
                patch.texelY = uint32_t(y);
                // A triangle can cover texels in UV space and still have no area in the world;
                // such a patch is dropped.
                if (patch.area > 0.0f)
                    patches.push_back(patch);
                // At most one patch per texel.
                break;
            }
        }
}

void PutHash(ObjectDataBuilder& out, const char* name, const Hash128& hash) { out.Hash128Value(name, hash); }

// The terrain's height (0..1 of its height range) at terrain coordinates (u, v), each 0..1,
// interpolated between the four samples around it; 0 without heights (a flat terrain).
float TerrainHeight(const TerrainAssetDescription& terrain, float u, float v)
{
    const int side = terrain.resolution;
    // Any other count than side x side is treated as no heights at all, so the indexing below
    // stays inside the array.
    if (terrain.heights.size() != size_t(side) * size_t(side))
        return 0.0f;
    const float x = std::clamp(u, 0.0f, 1.0f) * float(side - 1), z = std::clamp(v, 0.0f, 1.0f) * float(side - 1);
    // The cell index stops at side - 2 so that the sample after it exists. With side 5 and u = 1,
    // x is 4, x0 is 3 and fx is 1, which lands exactly on the last sample.
    const int x0 = std::min(int(x), side - 2), z0 = std::min(int(z), side - 2);
    const float fx = x - float(x0), fz = z - float(z0);
    // Samples lie row by row: i runs along x within a row, j picks the row along z.
    const auto at = [&](int i, int j) { return terrain.heights[size_t(j) * size_t(side) + size_t(i)]; };
    return (at(x0, z0) * (1 - fx) + at(x0 + 1, z0) * fx) * (1 - fz) +
           (at(x0, z0 + 1) * (1 - fx) + at(x0 + 1, z0 + 1) * fx) * fz;
}

// The patches of chunk (cx, cz) of a terrain at `origin`: one a texel, at the terrain's surface
// over the texel's centre, its normal the surface's (from the heights' slope across the texel),
// its area the texel's ground area over the normal's y (the slope's own area), white.
void BakeTerrainChunkPatches(const TerrainAssetDescription& terrain, const Vector3f& origin,
                             const RealtimeGITerrainDescription& description, int cx, int cz,
                             std::vector<GIKit::Patch>& patches)
{
    const int texels = description.texels;
    // One texel's width as a share of the whole terrain, not of the chunk. With 2 chunks of 8
    // texels su is 1/16, so texel 0 of chunk 1 has its centre at u = 8.5 / 16 = 0.53125.
    const float su = 1.0f / float(description.chunks[0] * texels), sv = 1.0f / float(description.chunks[1] * texels);
    const float sizeX = terrain.size[0], sizeY = terrain.size[1], sizeZ = terrain.size[2];
    for (int y = 0; y < texels; ++y)
        for (int x = 0; x < texels; ++x)
        {
            const float u = (float(cx * texels + x) + 0.5f) * su, v = (float(cz * texels + y) + 0.5f) * sv;
            const float h = TerrainHeight(terrain, u, v) * sizeY;
            // Height difference between the texel's two edges over its width in world units. The
            // first and last centres lie half a texel inside the terrain, so their edge samples
            // fall on u = 0 and u = 1 and need nothing from outside.
            const float dx = (TerrainHeight(terrain, u + 0.5f * su, v) - TerrainHeight(terrain, u - 0.5f * su, v)) *
                             sizeY / (su * sizeX);
            const float dz = (TerrainHeight(terrain, u, v + 0.5f * sv) - TerrainHeight(terrain, u, v - 0.5f * sv)) *
                             sizeY / (sv * sizeZ);
            // The upward normal of a height field with these slopes. Its y is above zero before
            // and after normalising, which the division for the area depends on.
            const Vector3f normal = Normalize(Vector3f(-dx, 1.0f, -dz));
            GIKit::Patch patch;
            patch.position = {origin.x + u * sizeX, origin.y + h, origin.z + v * sizeZ};
            patch.normal = {normal.x, normal.y, normal.z};
            // On a 45 degree slope normal.y is about 0.707, so the patch has about 1.41 times its
            // ground area.
            patch.area = (su * sizeX) * (sv * sizeZ) / normal.y;
            patch.albedo = {1, 1, 1};
            // Counted within the chunk, because each chunk is a system with an image of its own.
            // Its place in the terrain's shared atlas is kept in atlasOffsetX and atlasOffsetY
            // instead.
            patch.texelX = uint32_t(x);
            patch.texelY = uint32_t(y);
            patches.push_back(patch);
        }
}

// The files of a baked system from its patches (the kit's core under the input system hash,
// the patches' visibility past the scene's surfaces, each patch its own material texel, a neutral directionality
// texture); one instance of the system's patches per object.
void WriteBakedSystemFiles(const GIKit::SystemData& data, GIKit::InputWorkspace& workspace,
                           const TriangleBoxTree& occluders, BakedGISystem& baked)
{
    // The caller must have set inputSystemHash by now, as it is written into the core file.
    baked.coreFile = GIKit::WriteSystemCoreFile(
        {baked.inputSystemHash.hashData.u64[0], baked.inputSystemHash.hashData.u64[1]}, data);
    // Hashes the core file's bytes, so a system whose patches change gets a new hash.
    // WriteRealtimeGIFiles names all of the system's files by it and the scene mapping stores it,
    // which keeps the two in step.
    baked.radiositySystemHash = SpookyHash128(baked.coreFile.data(), baked.coreFile.size(), Hash128());
    GIDirectionalityTexture directionality;
    directionality.width = int32_t(data.atlasWidth);
    directionality.height = int32_t(data.atlasHeight);
    directionality.texels.assign(size_t(data.atlasWidth) * size_t(data.atlasHeight), 0x80808080u);
    baked.directionalityFile = WriteDirectionalityTexture(directionality);
    baked.ecmFile = WriteEcmData(GIEcmData());
    // The caller lists the instances; the total they share is filled in here, just before the
    // workspace is written.
    workspace.systemPatchCount = uint32_t(data.patches.size());
    baked.inputWorkspaceFile = GIKit::WriteInputWorkspaceFile(workspace);
    // The table has one byte for each ordered pair, and each unordered pair costs a line test
    // against the occluders: 1000 patches mean 1,000,000 bytes and 499,500 tests. This makes the
    // texel count the main lever on bake time for large systems.
    baked.visibilityFile = GIKit::WriteVisibilityFile(PatchVisibility(data, occluders));
    baked.albedoMaterialFile = GIKit::WriteAlbedoMaterialFile(GIKit::MakeAlbedoMaterialData(data));
}

// Bakes each terrain of the description into its chunk systems, appended to gi.baked with an
// atlas of their own; sets the terrain component's realtime lightmap index and scale-offset.
void BakeSceneTerrains(const GameDescription& game, SceneDescription& scene, const Place& place,
                       const TriangleBoxTree& occluders, std::vector<bool>& taken)
{
    SceneRealtimeGIDescription& gi = scene.realtimeGI;
    for (size_t t = 0; t < gi.terrains.size(); ++t)
    {
        RealtimeGITerrainDescription& description = gi.terrains[t];
        const Place terrainPlace = place.Inside("terrain " + std::to_string(t));
        const Place objectPlace = terrainPlace.Inside("object '" + description.objectName + "'");
        // The object count stands for "not found". The first object with the name is taken, as in
        // ResolveSystemObjects.
        size_t found = scene.objects.size();
        for (size_t i = 0; i < scene.objects.size(); ++i)
            if (scene.objects[i].name == description.objectName)
            {
                found = i;
                break;
            }
        if (found == scene.objects.size())
            objectPlace.Fail("no object of the scene has this name");
        // The mesh systems are resolved before the terrains and mark the same list, so this
        // catches an object named in both places as well as one terrain named twice.
        if (taken[found])
            objectPlace.Fail("the object is in a realtime GI system already");
        GameObjectDescription& object = scene.objects[found];
        TerrainComponentDescription* terrain = FindComponent<TerrainComponentDescription>(object);
        // The code further down uses terrain and asset without testing them again, so it relies on
        // Fail not coming back.
        if (terrain == nullptr)
            objectPlace.Fail("needs a Terrain component");
        const TerrainAssetDescription* asset = nullptr;
        for (const TerrainAssetDescription& candidate : game.terrains)
            if (candidate.path == terrain->terrainData)
                asset = &candidate;
        if (asset == nullptr)
            objectPlace.Inside("component Terrain").FailField("terrainData", "must name one of the game's terrains");
        // TerrainHeight reads only the heights array. Without this check a terrain whose heights
        // are in a file could be baked as if it were flat.
        if (!asset->heightsFile.empty())
            objectPlace.Inside("terrain '" + asset->path + "'")
                .FailField("heightsFile", "cannot be baked into realtime GI: give the heights as \"heights\"");
        taken[found] = true;
        description.object = found;

        const int32_t texels = description.texels;
        const int32_t chunksX = description.chunks[0], chunksZ = description.chunks[1];
        BakedGIAtlas atlas;
        // The atlas is square, sized by the longer side: 4 x 2 chunks of 8 texels give 32, with
        // half of it unused.
        atlas.size = std::max(chunksX, chunksZ) * texels;
        // Taken before the chunks are appended, so it is the index the first of them will get.
        atlas.firstSystem = int32_t(gi.baked.size());
        atlas.chunks[0] = chunksX;
        atlas.chunks[1] = chunksZ;
        // Built from the scene's name and the terrain's position in the list, not from its
        // heights. Reordering the terrains therefore changes their input and atlas hashes.
        const Hash128 terrainHash = HashText(scene.name + "/realtime GI terrain " + std::to_string(t));
        atlas.hash = HashText("atlas", terrainHash);
        const int32_t atlasIndex = int32_t(gi.atlases.size());
        const Matrix4x4f toWorld = SceneObjectToWorld(scene, found);
        // Of the object's transform the patches use just the position; rotation and scale do not
        // reach them.
        const Vector3f origin = toWorld.GetPosition();
        // All chunks carry this one hash, since they are parts of the same object.
        const Hash128 instance = RealtimeGIInstanceHash(scene.name, object.name);
        // Chunks are appended with x running fastest, so chunk (cx, cz) is system firstSystem + cz
        // * chunksX + cx. In a 3 x 2 terrain, chunk (1, 1) is firstSystem + 4. The mapping stores
        // just the first system and the two counts, so this order has to stay.
        for (int32_t cz = 0; cz < chunksZ; ++cz)
            for (int32_t cx = 0; cx < chunksX; ++cx)
            {
                BakedGISystem baked;
                baked.terrain = true;
                baked.objects = {found};
                baked.instanceHashes = {instance};
                // Each chunk's image shows the whole terrain's coordinates, the chunk's part picked
                // by the terrain's GI material at run time.
                baked.scaleOffsets = {{1.0f, 1.0f, 0.0f, 0.0f}};
                baked.atlasSize = atlas.size;
                baked.atlasHash = atlas.hash;
                baked.atlasIndex = atlasIndex;
                baked.atlasOffsetX = cx * texels;
                baked.atlasOffsetY = cz * texels;
                GIKit::SystemData data;
                data.atlasWidth = uint32_t(texels);
                data.atlasHeight = uint32_t(texels);
                BakeTerrainChunkPatches(*asset, origin, description, cx, cz, data.patches);
                std::string fault;
                // Checked before anything is written from the data, so a refused system stops here
                // with the kit's own reason.
                if (!GIKit::CheckSystem(data, fault))
                    terrainPlace.Fail("bakes into a system the GI kit refuses: " + fault);
                GIKit::InputWorkspace workspace;
                // A single instance that starts at patch 0 and spans all the chunk's patches.
                workspace.instances.push_back(
                    {{instance.hashData.u64[0], instance.hashData.u64[1]}, 0, uint32_t(data.patches.size())});
                baked.inputSystemHash = HashText("chunk " + std::to_string(cx) + " " + std::to_string(cz), terrainHash);
                WriteBakedSystemFiles(data, workspace, occluders, baked);
                gi.baked.push_back(std::move(baked));
            }
        gi.atlases.push_back(atlas);
        terrain->realtimeLightmapIndex = atlasIndex;
        // The part of the square atlas that the chunks fill: 4 x 2 chunks of 8 texels in an atlas
        // of 32 give shares of 1 and 0.5.
        const float shareX = float(chunksX * texels) / float(atlas.size);
        const float shareZ = float(chunksZ * texels) / float(atlas.size);
        const float scaleOffset[4] = {shareX, shareZ, 0.0f, 0.0f};
        std::copy(scaleOffset, scaleOffset + 4, terrain->realtimeLightmapScaleOffset);
    }
}
} // namespace

// Checks only what the JSON alone can show; whether the named objects exist and fit is settled in
// the bake. Entries are appended to gi, so it should come in with empty lists.
void ReadSceneRealtimeGI(const json& given, const Place& scenePlace, SceneRealtimeGIDescription& gi)
{
    const Place place = scenePlace.Inside("'realtimeGI'");
    RequireObject(given, scenePlace, "'realtimeGI'");
    CheckKeys(given, place, KeyTables::kRealtimeGI);
    gi.indirectScale = ReadFloat(given, "indirectScale", place, 1.0f, 0.0, 100.0);
    gi.bounceScale = ReadFloat(given, "bounceScale", place, 1.0f, 0.0, 100.0);
    gi.cpuUsage = int32_t(ReadInteger(given, "cpuUsage", place, 25, 0, 100));
    const json* systems = Find(given, "systems");
    const json* terrains = Find(given, "terrains");
    if (terrains != nullptr && !terrains->is_array())
        place.FailField("terrains", "must be an array of terrains");
    const bool anyTerrain = terrains != nullptr && !terrains->empty();
    // "systems" may be left out only when there is at least one terrain. If it is given it must
    // hold something, so an empty array is refused even beside terrains.
    if ((systems == nullptr && !anyTerrain) || (systems != nullptr && (!systems->is_array() || systems->empty())))
        place.FailField("systems", "must be a non-empty array of systems");
    // anyTerrain also guards the pointer, which is null when the key is missing.
    for (size_t t = 0; anyTerrain && t < terrains->size(); ++t)
    {
        const json& terrain = (*terrains)[t];
        const Place terrainPlace = place.Inside("terrain " + std::to_string(t));
        RequireObject(terrain, place, "terrain " + std::to_string(t));
        CheckKeys(terrain, terrainPlace, KeyTables::kRealtimeGITerrain);
        RealtimeGITerrainDescription description;
        description.objectName = ReadString(terrain, "object", terrainPlace, true);
        description.texels = int32_t(ReadInteger(terrain, "texels", terrainPlace, 8, 1, kMaxGITexels));
        if (const json* chunks = Find(terrain, "chunks"))
        {
            // Type and count are tested before any value is read, and the range is tested in 64
            // bits, so a huge number is refused rather than cut down to 32 bits. Without the key
            // the description keeps its 1 x 1 default.
            if (!chunks->is_array() || chunks->size() != 2 || !(*chunks)[0].is_number_integer() ||
                !(*chunks)[1].is_number_integer() || (*chunks)[0].get<int64_t>() < 1 ||
                (*chunks)[0].get<int64_t>() > kMaxGITerrainChunks || (*chunks)[1].get<int64_t>() < 1 ||
                (*chunks)[1].get<int64_t>() > kMaxGITerrainChunks)
                terrainPlace.FailField("chunks", "must be two integers from 1 to " +
                                                     std::to_string(kMaxGITerrainChunks) + " (along x, along z)");
            description.chunks[0] = int32_t((*chunks)[0].get<int64_t>());
            description.chunks[1] = int32_t((*chunks)[1].get<int64_t>());
        }
        gi.terrains.push_back(description);
    }
    for (size_t s = 0; systems != nullptr && s < systems->size(); ++s)
    {
        const json& system = (*systems)[s];
        const Place systemPlace = place.Inside("system " + std::to_string(s));
        RequireObject(system, place, "system " + std::to_string(s));
        CheckKeys(system, systemPlace, KeyTables::kRealtimeGISystem);
        RealtimeGISystemDescription description;
        description.texels = int32_t(ReadInteger(system, "texels", systemPlace, 8, 1, kMaxGITexels));
        const json* objects = Find(system, "objects");
        if (objects == nullptr || !objects->is_array() || objects->empty())
            systemPlace.FailField("objects", "must be a non-empty array of object names");
        for (const json& name : *objects)
        {
            if (!name.is_string())
                systemPlace.FailField("objects", "must hold object names (strings)");
            // Repeated names pass here; ResolveSystemObjects refuses them when the second one
            // finds its object taken.
            description.objectNames.push_back(name.get<std::string>());
        }
        gi.systems.push_back(description);
    }
}

namespace
{
// What stands between two patches: the surfaces the bake covers (the systems' objects and the
// terrains), the scene's static part; objects outside realtime GI move or stay out of it.
std::vector<size_t> CoveredObjects(const SceneDescription& scene)
{
    // Goes by names because it runs before the bake has resolved the objects to indices.
    const SceneRealtimeGIDescription& gi = scene.realtimeGI;
    std::vector<size_t> covered;
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        // One flag for all lists, so an object named more than once is still returned once, and
        // the indices come out in scene order.
        bool named = false;
        for (const RealtimeGISystemDescription& system : gi.systems)
            for (const std::string& name : system.objectNames)
                named = named || name == scene.objects[i].name;
        for (const RealtimeGITerrainDescription& terrain : gi.terrains)
            named = named || terrain.objectName == scene.objects[i].name;
        if (named)
            covered.push_back(i);
    }
    return covered;
}

// The system's objects by their names: each one of the scene, in no other system, with a mesh
// renderer and a mesh whose second UV set lies inside 0..1.
void ResolveSystemObjects(const GameDescription& game, const SceneDescription& scene, const Place& systemPlace,
                          std::vector<bool>& taken, RealtimeGISystemDescription& system)
{
    // Cleared so that baking the same scene again does not double the list.
    system.objects.clear();
    for (const std::string& name : system.objectNames)
    {
        const Place objectPlace = systemPlace.Inside("object '" + name + "'");
        size_t found = scene.objects.size();
        for (size_t i = 0; i < scene.objects.size(); ++i)
            if (scene.objects[i].name == name)
            {
                found = i;
                break;
            }
        if (found == scene.objects.size())
            objectPlace.Fail("no object of the scene has this name");
        // taken is shared by all systems and the terrains, and it is marked at the end of each
        // pass, so a name repeated within this system fails here as well.
        if (taken[found])
            objectPlace.Fail("the object is in a realtime GI system already");
        const GameObjectDescription& object = scene.objects[found];
        if (FindComponent<MeshRendererDescription>(object) == nullptr)
            objectPlace.Fail("needs a MeshRenderer component");
        const MeshDescription* mesh = ObjectMesh(game, object);
        if (mesh == nullptr)
            objectPlace.Inside("component MeshFilter").FailField("mesh", "must name one of the game's meshes");
        // BakeObjectPatches indexes both arrays with vertex indices, so a shorter one would be
        // read past its end.
        if (mesh->extraUv[0].size() != mesh->vertices.size() || mesh->normals.size() != mesh->vertices.size())
            objectPlace.Inside("mesh '" + mesh->path + "'")
                .Fail("needs a normal and a second UV set (\"uv2\") for every vertex");
        // Written as a negated range test so that NaN coordinates are refused too.
        for (const std::array<float, 2>& uv : mesh->extraUv[0])
            if (!(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f))
                objectPlace.Inside("mesh '" + mesh->path + "'").FailField("uv2", "must lie inside 0..1");
        taken[found] = true;
        // Kept in the order of the names; the position in this list becomes the object's column of
        // texels in BakeSystem.
        system.objects.push_back(found);
    }
}

// The system's patches, files and atlas; its renderers are pointed at the atlas.
void BakeSystem(const GameDescription& game, SceneDescription& scene, size_t s, const Place& systemPlace,
                const TriangleBoxTree& occluders)
{
    // Expects ResolveSystemObjects to have filled system.objects and checked the meshes and
    // renderers, which are dereferenced here directly.
    SceneRealtimeGIDescription& gi = scene.realtimeGI;
    const RealtimeGISystemDescription& system = gi.systems[s];
    BakedGISystem baked;
    const int32_t texels = system.texels;
    // At most 64 texels a side: the product fits 32 bits for any object count the kit's atlas
    // may hold, and a wider atlas is refused before anything is baked.
    if (system.objects.size() > size_t(kMaxGIAtlasSide / texels))
        systemPlace.Fail("needs an atlas " + std::to_string(uint64_t(texels) * system.objects.size()) +
                         " texels wide, more than the " + std::to_string(kMaxGIAtlasSide) +
                         " the GI kit reads (use fewer objects or texels)");
    // One square per object in a single row: three objects at 8 texels make an image 24 wide and 8
    // high. The atlas that holds it is square, 24 x 24.
    const int32_t width = texels * int32_t(system.objects.size());
    baked.atlasSize = width;
    baked.objects = system.objects;
    GIKit::SystemData data;
    data.atlasWidth = uint32_t(width);
    data.atlasHeight = uint32_t(texels);
    GIKit::InputWorkspace workspace;
    for (size_t k = 0; k < system.objects.size(); ++k)
    {
        const GameObjectDescription& object = scene.objects[system.objects[k]];
        // The count before and after baking the object gives its run of patches. An object that
        // covers no texel centre still gets an instance, with a run of zero, so instances keep
        // matching the objects.
        const size_t firstPatch = data.patches.size();
        BakeObjectPatches(*ObjectMesh(game, object), SceneObjectToWorld(scene, system.objects[k]),
                          RendererAlbedo(game, object), texels, uint32_t(k) * uint32_t(texels), data.patches);
        const Hash128 instance = RealtimeGIInstanceHash(scene.name, object.name);
        workspace.instances.push_back({{instance.hashData.u64[0], instance.hashData.u64[1]},
                                       uint32_t(firstPatch),
                                       uint32_t(data.patches.size() - firstPatch)});
        // Checked object by object, so a system far too large stops early.
        if (data.patches.size() > GIKit::kMaxPatchesPerSystem)
            break;
        // Within the system's rectangle (the atlas's top row of squares).
        const float count = float(system.objects.size());
        // Relative to the system's own image, which is one square high, hence the full scale in y.
        // Object 2 of 4 gets {0.25, 1, 0.5, 0}.
        baked.scaleOffsets.push_back({1.0f / count, 1.0f, float(k) / count, 0.0f});
        baked.instanceHashes.push_back(RealtimeGIInstanceHash(scene.name, object.name));
    }
    // Leaving the loop early skips the scale-offsets and hashes of the remaining objects, so the
    // half-filled result must be refused here before it is used.
    if (data.patches.size() > GIKit::kMaxPatchesPerSystem)
        systemPlace.Fail("bakes into more than the " + std::to_string(GIKit::kMaxPatchesPerSystem) +
                         " patches a system may have (use fewer objects or texels)");
    std::string fault;
    if (!GIKit::CheckSystem(data, fault))
        systemPlace.Fail("bakes into a system the GI kit refuses: " + fault);
    // Both hashes come from the scene's name and the system's position in the list, and the input
    // hash must be set before WriteBakedSystemFiles puts it into the core file.
    baked.inputSystemHash = HashText(scene.name + "/realtime GI system " + std::to_string(s));
    baked.atlasHash = HashText("atlas", baked.inputSystemHash);
    // The index the atlas gets when it is appended below; nothing may be added to gi.atlases in
    // between.
    baked.atlasIndex = int32_t(gi.atlases.size());
    WriteBakedSystemFiles(data, workspace, occluders, baked);
    BakedGIAtlas atlas;
    atlas.hash = baked.atlasHash;
    atlas.size = baked.atlasSize;
    atlas.firstSystem = int32_t(gi.baked.size());
    gi.atlases.push_back(atlas);
    for (size_t k = 0; k < system.objects.size(); ++k)
    {
        MeshRendererDescription& renderer = *FindComponent<MeshRendererDescription>(scene.objects[system.objects[k]]);
        renderer.realtimeLightmapIndex = baked.atlasIndex;
        // The atlas is square: the system's row of squares at its top.
        const float share = float(texels) / float(width);
        // Relative to the whole square atlas, so y is scaled as well, unlike the scale-offset kept
        // in baked. With 4 objects at 8 texels the share is 8 / 32, and object 2 gets {0.25, 0.25,
        // 0.5, 0}.
        const float scaleOffset[4] = {share, share, float(k) * share, 0.0f};
        std::copy(scaleOffset, scaleOffset + 4, renderer.realtimeLightmapScaleOffset);
    }
    // Moved out last, because the loop above still reads atlasIndex from it.
    gi.baked.push_back(std::move(baked));
}

// The scene's light probes take realtime GI's bounce as one probe set.
void BakeSceneProbeSet(SceneDescription& scene)
{
    SceneRealtimeGIDescription& gi = scene.realtimeGI;
    if (scene.hasLightProbes && !scene.lightProbes.positions.empty())
    {
        // Hashes the raw position bytes, three floats a probe (10 probes are 120 bytes), seeded
        // with the scene's name. Moving a probe or changing the order gives the set a new hash.
        scene.lightProbes.realtimeProbeSet =
            SpookyHash128(scene.lightProbes.positions.data(), scene.lightProbes.positions.size() * sizeof(float) * 3,
                          HashText(scene.name + "/realtime GI probes"));
        GIKit::ProbeSetCore core;
        const Hash128& hash = scene.lightProbes.realtimeProbeSet;
        core.guid = {hash.hashData.u64[0], hash.hashData.u64[1]};
        for (const auto& p : scene.lightProbes.positions)
            core.positions.push_back({p[0], p[1], p[2]});
        // The same hash goes into the core's guid, the probes' record and the file's name, which
        // ties the three together.
        gi.probeSetHash = hash;
        gi.probeSetCoreFile = GIKit::WriteProbeSetCoreFile(core);
    }
}

} // namespace

void BakeSceneRealtimeGI(const GameDescription& game, SceneDescription& scene, const Place& scenePlace)
{
    SceneRealtimeGIDescription& gi = scene.realtimeGI;
    const Place place = scenePlace.Inside("'realtimeGI'");
    // One flag per scene object, by index, so the bake must not add or remove objects while it
    // runs.
    std::vector<bool> taken(scene.objects.size(), false);
    // Both lists are emptied together because they refer to each other by index; leftovers of an
    // earlier bake would shift the new indices.
    gi.baked.clear();
    gi.atlases.clear();
    // Built once from all covered objects, so a surface of one system also blocks light between
    // the patches of another.
    const TriangleBoxTree occluders = SceneOccluders(game, scene, CoveredObjects(scene));
    // Mesh systems come first and terrain chunks after them, the order in which gi.baked is
    // documented and the mapping numbers its systems. Each system is resolved just before it is
    // baked.
    for (size_t s = 0; s < gi.systems.size(); ++s)
    {
        const Place systemPlace = place.Inside("system " + std::to_string(s));
        ResolveSystemObjects(game, scene, systemPlace, taken, gi.systems[s]);
        BakeSystem(game, scene, s, systemPlace, occluders);
    }
    BakeSceneTerrains(game, scene, place, occluders, taken);
    BakeSceneProbeSet(scene);
}

// Depends on the two names alone, so "Level" and "Wall" give the hash of "Level/Wall" wherever it
// is asked for. Objects of one scene that share a name share the hash too.
Hash128 RealtimeGIInstanceHash(const std::string& sceneName, const std::string& objectName)
{
    return HashText(sceneName + "/" + objectName);
}

bool WriteGIDataFile(const Hash128& hash, const KavriStr& extension, const std::vector<uint8_t>& bytes,
                     const std::string& dataFolder, std::string& error)
{
    const fs::path path = fs::path(dataFolder) / "Lightmaps" / GetGIDataFilePath(hash, extension).c_str();
    std::error_code failure;
    // The error code keeps this from throwing. A folder that could not be made shows up below,
    // when the file fails to open.
    fs::create_directories(path.parent_path(), failure);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the last bytes, so a full disk can first show here; the stream is tested
    // after it for that reason.
    out.close();
    if (!out)
    {
        error = "cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

// Needs a finished bake, as names and contents both come from its results. It stops at the first
// file that fails, leaving the ones before it on disk.
bool WriteRealtimeGIFiles(const SceneRealtimeGIDescription& gi, const std::string& dataFolder, std::string& error)
{
    struct GIFile
    {
        Hash128 hash;
        KavriStr extension;
        // A reference, so the file contents are not copied; gi must stay unchanged while the list
        // is in use.
        const std::vector<uint8_t>& bytes;
    };
    std::vector<GIFile> files;
    for (const BakedGISystem& baked : gi.baked)
    {
        // The system's six files share this hash and differ by extension.
        const Hash128& hash = baked.radiositySystemHash;
        files.push_back({hash, GetGIPlatformExtension("iws"), baked.inputWorkspaceFile});
        files.push_back({hash, "vis", baked.visibilityFile});
        files.push_back({hash, GetGIPlatformExtension("rsc"), baked.coreFile});
        files.push_back({hash, "taw", baked.albedoMaterialFile});
        files.push_back({hash, "rnt", baked.directionalityFile});
        files.push_back({hash, "ecm", baked.ecmFile});
    }
    // The contents stay empty when the scene has no light probes, and then there is no file to
    // write.
    if (!gi.probeSetCoreFile.empty())
        files.push_back({gi.probeSetHash, GetGIPlatformExtension("rpc"), gi.probeSetCoreFile});
    for (const GIFile& file : files)
        if (!WriteGIDataFile(file.hash, file.extension, file.bytes, dataFolder, error))
            return false;
    return true;
}

// rendererPathIDs must hold one ID for each object of each baked system, in the bake's order, and
// a terrain's ID once per chunk. With a system of two meshes and a terrain of two chunks that is
// four IDs, the last two equal. With gi null, just the extra entries are stored and the other
// arrays are empty.
void WriteGISceneMapping(const SceneRealtimeGIDescription* gi, const std::vector<int64_t>& rendererPathIDs,
                         const std::vector<GISceneMappingExtraEntry>& extraEntries, ObjectDataBuilder& out)
{
    static const char* const kXYZW[4] = {"x", "y", "z", "w"};
    struct RendererRecord
    {
        int64_t pathID;
        float scaleOffset[4];
        int32_t system;
        Hash128 instanceHash;
    };
    std::vector<RendererRecord> renderers;
    std::vector<uint32_t> firstRenderer;
    if (gi != nullptr)
        for (size_t s = 0; s < gi->baked.size(); ++s)
        {
            // Together with the object count this marks the system's run in the flat renderer
            // list. In the example of two meshes and two chunks the runs start at 0, 2 and 3.
            firstRenderer.push_back(uint32_t(renderers.size()));
            for (size_t k = 0; k < gi->baked[s].objects.size(); ++k)
            {
                // The list's current size is the index of the record about to be added, so it also
                // picks the matching path ID.
                RendererRecord record{
                    rendererPathIDs[renderers.size()], {}, int32_t(s), gi->baked[s].instanceHashes[k]};
                const std::vector<float>& st = gi->baked[s].scaleOffsets[k];
                // The record has room for four floats, and the bake stores exactly four per
                // object.
                std::copy(st.begin(), st.end(), record.scaleOffset);
                renderers.push_back(record);
            }
        }
    // Outside every system: the whole of no atlas (the identity scale-offset, as a renderer without
    // a record shows).
    for (const GISceneMappingExtraEntry& extra : extraEntries)
        renderers.push_back({extra.pathID, {1, 1, 0, 0}, -1, extra.instanceHash});
    const size_t systemCount = gi != nullptr ? gi->baked.size() : 0;
    out.Begin("GISceneMapping", "m_GISceneMapping");
    out.Array("vector", "m_Renderers", renderers.size(), [&](size_t i) {
        // kDescribeElement is a marker and not a position in the list, so a default record stands
        // in for it; indexing with it would read outside the array. The arrays below do the same.
        static const RendererRecord kDescribed{0, {}, 0, Hash128()};
        const RendererRecord& r = i == ObjectDataBuilder::kDescribeElement ? kDescribed : renderers[i];
        out.Begin("GIRendererInformation", "data");
        out.PPtr("Object", "renderer", 0, r.pathID);
        out.Floats("Vector4f", "dynamicLightmapSTInSystem", kXYZW, r.scaleOffset, 4);
        out.Int("systemId", r.system);
        PutHash(out, "instanceHash", r.instanceHash);
        out.End();
    });
    out.Array("vector", "m_Systems", systemCount, [&](size_t i) {
        static const BakedGISystem kDescribed;
        const bool describe = i == ObjectDataBuilder::kDescribeElement;
        const BakedGISystem& system = describe ? kDescribed : gi->baked[i];
        out.Begin("GISystemInformation", "data");
        // firstRenderer has entries for real systems only, so the marker index must not reach it.
        out.UInt("rendererIndex", describe ? 0 : firstRenderer[i]);
        out.UInt("rendererSize", uint32_t(system.objects.size()));
        out.Int("atlasIndex", system.atlasIndex);
        out.Int("atlasOffsetX", system.atlasOffsetX);
        out.Int("atlasOffsetY", system.atlasOffsetY);
        PutHash(out, "inputSystemHash", system.inputSystemHash);
        PutHash(out, "radiositySystemHash", system.radiositySystemHash);
        out.End();
    });
    // Static, so the reference below has something lasting to bind to when gi is null.
    static const std::vector<BakedGIAtlas> kNoAtlases;
    const std::vector<BakedGIAtlas>& atlases = gi != nullptr ? gi->atlases : kNoAtlases;
    out.Array("vector", "m_SystemAtlases", atlases.size(), [&](size_t i) {
        static const BakedGIAtlas kDescribed;
        const BakedGIAtlas& atlas = i == ObjectDataBuilder::kDescribeElement ? kDescribed : atlases[i];
        out.Begin("GISystemAtlasInformation", "data");
        out.Int("atlasSize", atlas.size);
        PutHash(out, "atlasHash", atlas.hash);
        out.Int("firstSystemId", atlas.firstSystem);
        out.End();
    });
    // Holds pointers into the atlas list, which does not change while the mapping is written.
    std::vector<const BakedGIAtlas*> terrains;
    // Chunk counts start at 0 and are set only for terrains, so a positive count is what tells a
    // terrain's atlas from a mesh system's.
    for (const BakedGIAtlas& atlas : atlases)
        if (atlas.chunks[0] > 0)
            terrains.push_back(&atlas);
    out.Array("vector", "m_TerrainChunks", terrains.size(), [&](size_t i) {
        static const BakedGIAtlas kDescribed;
        const BakedGIAtlas& atlas = i == ObjectDataBuilder::kDescribeElement ? kDescribed : *terrains[i];
        out.Begin("GITerrainChunksInformation", "data");
        out.Int("firstSystemId", atlas.firstSystem);
        out.Int("numChunksInX", atlas.chunks[0]);
        // The second count runs along the terrain's z, although the stored field is called Y.
        out.Int("numChunksInY", atlas.chunks[1]);
        out.End();
    });
    out.End();
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// The limits in these texts are typed by hand. They must follow the ranges in ReadSceneRealtimeGI
// and the constants at the top when those change, or the descriptions will mislead.
constexpr KeyInfo kRealtimeGIList[] = {
    {"systems", "array", "the GI systems, each a set of objects that bounce light among each other"},
    {"terrains", "array", "terrains, each split into chunks that are GI systems of their own"},
    {"indirectScale", "number", "0-100: scale of the bounced light"},
    {"bounceScale", "number", "0-100: scale of each bounce"},
    {"cpuUsage", "integer", "0-100: percentage of the processors the GI workers use"},
};
constexpr KeyInfo kRealtimeGISystemList[] = {
    {"objects", "array", "names of the scene's objects in the system (each a MeshRenderer of a mesh with \"uv2\")"},
    {"texels", "integer", "1-64: texels along each side of an object's square of the atlas"},
};
constexpr KeyInfo kRealtimeGITerrainList[] = {
    {"object", "string", "name of the scene's object with the Terrain (its asset's \"heights\")"},
    {"chunks", "array", "two integers 1-8: chunks along x and z, each a GI system (1, 1 by default)"},
    {"texels", "integer", "1-64: texels along each side of a chunk"},
};
} // namespace
// ReadSceneRealtimeGI passes these tables to CheckKeys, so a new key needs an entry in its list as
// well as the code that reads it. The counts come from std::size and follow the lists by
// themselves.
const KeyTable KeyTables::kRealtimeGI = {"realtime GI", "a scene's \"realtimeGI\"", kRealtimeGIList,
                                         std::size(kRealtimeGIList)};
const KeyTable KeyTables::kRealtimeGISystem = {"realtime GI system", "an entry of \"systems\"", kRealtimeGISystemList,
                                               std::size(kRealtimeGISystemList)};
const KeyTable KeyTables::kRealtimeGITerrain = {"realtime GI terrain", "an entry of \"terrains\"",
                                                kRealtimeGITerrainList, std::size(kRealtimeGITerrainList)};
