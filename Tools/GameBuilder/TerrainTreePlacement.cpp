/*
 * Turns the place given for a tree into coordinates normalised over the terrain, starting from
 * either world coordinates or values already normalised. TerrainCorner finds the world position of
 * the terrain, and ReadTreePlace subtracts that corner and divides by the terrain's size. A tree
 * given without a height is stored at height 0 and flagged, and PutTreesOnTheGround later replaces
 * that 0, so it must run once the terrain's heights are filled. Faults go through the Place
 * object, and the code after such a call relies on it not returning.
 */
#include "Tools/GameBuilder/TerrainTreePlacement.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/GameDescription.h"

using namespace DescriptionReading;

namespace
{
std::string Number(float value)
{
    // A stream drops trailing zeros, so a bound of 64 reads "64" in the message, where
    // std::to_string would give "64.000000".
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Range(float from, float size) { return "from " + Number(from) + " to " + Number(from + size); }

void ReadWorldPlace(const json& given, const Place& place, const TerrainAssetDescription& terrain,
                    const float corner[3], TreeInstanceDescription& tree)
{
    const float* size = terrain.size;
    const std::string rule = "must be [x, z] (the tree stands on the ground) or [x, y, z], in world coordinates on "
                             "the terrain: x " +
                             Range(corner[0], size[0]) + ", y " + Range(corner[1], size[1]) + ", z " +
                             Range(corner[2], size[2]);
    if (!given.is_array() || (given.size() != 2 && given.size() != 3))
        place.FailField("at", rule);
    float values[3] = {0, 0, 0};
    // Reads as many numbers as were given, so for [x, z] the z lands in values[1] and values[2]
    // stays 0.
    ReadNumbers(given, "at", place, values, given.size());
    const bool onGround = given.size() == 2;
    const float x = (values[0] - corner[0]) / size[0];
    const float y = onGround ? 0.0f : (values[1] - corner[1]) / size[1];
    // With a corner at z = 10 and a length of 64, "at": [x, 42] gives (42 - 10) / 64 = 0.5.
    const float z = ((onGround ? values[1] : values[2]) - corner[2]) / size[2];
    // Written as a negated "inside" test so that a NaN, which fails every comparison, is refused
    // too. Both edges of the terrain count as inside.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1 && z >= 0 && z <= 1))
        place.FailField("at", rule);
    tree.position[0] = x;
    tree.position[1] = y;
    tree.position[2] = z;
    tree.onGround = onGround;
}

// The object's position in the world: its own moved, turned and scaled by each parent's.
void WorldPosition(const SceneDescription& scene, size_t index, float out[3])
{
    const GameObjectDescription& object = scene.objects[index];
    float p[3] = {object.position[0], object.position[1], object.position[2]};
    // Each step carries the point from one parent's space into the space that parent lies in,
    // until a negative index marks a root.
    for (int parent = object.parent; parent >= 0; parent = scene.objects[size_t(parent)].parent)
    {
        const GameObjectDescription& up = scene.objects[size_t(parent)];
        // Scale comes first, then the turn, then the parent's position; another order would give a
        // different point under a scaled or turned parent.
        const float v[3] = {p[0] * up.scale[0], p[1] * up.scale[1], p[2] * up.scale[2]};
        // The formula holds for a unit quaternion. A quarter turn about y, (0, 0.7071, 0, 0.7071),
        // takes v = (1, 0, 0) to t = (0, 0, -1.4142) and so to (0, 0, -1).
        const float* q = up.rotation; // x, y, z, w
        // v + 2 w (q x v) + 2 q x (q x v)
        const float t[3] = {2 * (q[1] * v[2] - q[2] * v[1]), 2 * (q[2] * v[0] - q[0] * v[2]),
                            2 * (q[0] * v[1] - q[1] * v[0])};
        p[0] = v[0] + q[3] * t[0] + (q[1] * t[2] - q[2] * t[1]) + up.position[0];
        p[1] = v[1] + q[3] * t[1] + (q[2] * t[0] - q[0] * t[2]) + up.position[1];
        p[2] = v[2] + q[3] * t[2] + (q[0] * t[1] - q[1] * t[0]) + up.position[2];
    }
    std::copy(p, p + 3, out);
}
} // namespace

void TerrainCorner(const GameDescription& game, const std::string& path, const Place& place, float corner[3])
{
    // Both paths are lowered before comparing, so a component may name the asset in different
    // letter case.
    const std::string key = StringToLower(path);
    bool found = false;
    std::string first;
    for (const SceneDescription& scene : game.scenes)
        for (size_t i = 0; i < scene.objects.size() && !scene.prefabs; ++i) // a prefab has no place yet
        {
            const TerrainComponentDescription* component = FindComponent<TerrainComponentDescription>(scene.objects[i]);
            if (component == nullptr || StringToLower(component->terrainData) != key)
                continue;
            float at[3];
            WorldPosition(scene, i, at);
            const std::string where = "object '" + scene.objects[i].name + "' of scene '" + scene.name + "'";
            // The first match sets the corner; later ones must equal it exactly, without
            // tolerance.
            if (!found)
            {
                std::copy(at, at + 3, corner);
                first = where;
                found = true;
            }
            else if (at[0] != corner[0] || at[1] != corner[1] || at[2] != corner[2])
                place.Fail("is placed by " + first + " and elsewhere by " + where +
                           ", so its trees' world coordinates ('at') name two places: give those trees 'position'");
        }
    if (!found)
        std::fill(corner, corner + 3, 0.0f);
}

void ReadTreePlace(const json& entry, const Place& place, const TerrainAssetDescription& terrain, const float corner[3],
                   TreeInstanceDescription& tree)
{
    const json* at = Find(entry, "at");
    const json* position = Find(entry, "position");
    if (at != nullptr && position != nullptr)
        place.FailField("position", "cannot be given together with 'at'");
    if (at != nullptr)
        return ReadWorldPlace(*at, place, terrain, corner, tree);
    if (position == nullptr)
        place.FailField("at", "is required: [x, z] in world coordinates (the tree stands on the ground) or [x, y, z]; "
                              "or 'position': [x, y, z], each from 0 to 1 across the terrain");
    // The onGround flag is not touched here, so a tree that still has its default of false keeps
    // the given y.
    ReadNumbers(*position, "position", place, tree.position, 3);
    for (float component : tree.position)
        if (!(component >= 0 && component <= 1))
            place.FailField("position", "must be three numbers from 0 to 1 (normalised over the terrain; 'at' "
                                        "takes world coordinates)");
}

float InterpolatedTerrainHeight(const TerrainAssetDescription& terrain, float x, float z)
{
    const int resolution = terrain.resolution;
    // Fewer than two samples a side leave no cell to interpolate in, and a short array would be
    // read past its end.
    if (resolution < 2 || terrain.heights.size() < size_t(resolution) * size_t(resolution))
        return 0;
    const float gx = std::clamp(x, 0.0f, 1.0f) * float(resolution - 1);
    const float gz = std::clamp(z, 0.0f, 1.0f) * float(resolution - 1);
    // Keeps x0 + 1 on the grid at the far edge: with 33 samples, x = 1 gives gx = 32, x0 = 31 and
    // fx = 1, which yields the last sample.
    const int x0 = std::min(int(gx), resolution - 2);
    const int z0 = std::min(int(gz), resolution - 2);
    const float fx = gx - float(x0);
    const float fz = gz - float(z0);
    const auto at = [&](int sx, int sz) { return terrain.heights[size_t(sz) * size_t(resolution) + size_t(sx)]; };
    // Blends along x on two rows, then between them along z: rows of 0.2, 0.4 and 0.6, 0.6 at fx =
    // fz = 0.5 give 0.3 and 0.6, hence 0.45.
    const float near = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * fx;
    const float far = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * fx;
    return near + (far - near) * fz;
}

void PutTreesOnTheGround(TerrainAssetDescription& terrain)
{
    // The flag stays set, so a second call after the heights change seats the same trees anew.
    for (TreeInstanceDescription& tree : terrain.trees)
        if (tree.onGround)
            tree.position[1] = InterpolatedTerrainHeight(terrain, tree.position[0], tree.position[2]);
}
