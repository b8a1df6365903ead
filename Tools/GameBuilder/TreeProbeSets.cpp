/*
 * Makes one light probe per tree for each terrain that bakes them, and writes the probes'
 * positions to GI data files. CheckTreeProbeSets has to run first: it validates the counts and
 * sets the scene flag without which BakeTreeProbeSets returns nothing. Baking places the probes,
 * then fills their coefficients from the terrain's own records, the scene's light probes or the
 * ambient light. WriteTreeProbeSetFiles bakes again instead of taking the sets, and gets the same
 * hashes because they derive from the scene and object alone.
 */
#include "Tools/GameBuilder/TreeProbeSets.h"
#include <algorithm>
#include "External/GIKit/GIKitDataFiles.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/RealtimeGIWriters.h"
#include "Tools/GameBuilder/SceneObjectPlacement.h"

using namespace DescriptionReading;

namespace
{
using Coefficients = std::array<float, 27>;

// The first match wins, and an empty path matches nothing. The result points into game.terrains,
// so it holds only while that list is unchanged.
const TerrainAssetDescription* FindTerrainAsset(const GameDescription& game, const std::string& path)
{
    // Components name their terrain letter case aside.
    for (const TerrainAssetDescription& asset : game.terrains)
        if (!path.empty() && StringToLower(asset.path) == StringToLower(path))
            return &asset;
    return nullptr;
}

bool IsRealtimeGITerrain(const SceneDescription& scene, size_t object)
{
    return scene.hasRealtimeGI &&
           std::any_of(scene.realtimeGI.terrains.begin(), scene.realtimeGI.terrains.end(),
                       [&](const RealtimeGITerrainDescription& terrain) { return terrain.object == object; });
}

// The terrain's realtime GI entries carry its instance hash already, so its set takes that one;
// any other terrain's set is named by its place in the scene, so terrains of one name differ.
Hash128 TreeProbeSetHash(const SceneDescription& scene, size_t object, bool mappedByRealtimeGI)
{
    // Two terrains of one name in a scene share this hash. Objects 4 and 7 then hash "tree probes
    // of object #4" and "#7" on top of it and come apart. The index is part of the text, so
    // reordering a scene's objects changes these hashes.
    const Hash128 instance = RealtimeGIInstanceHash(scene.name, scene.objects[object].name);
    if (mappedByRealtimeGI)
        return instance;
    const std::string text = "tree probes of object #" + std::to_string(object);
    return SpookyHash128(text.data(), text.size(), instance);
}

Coefficients ToRecord(const SphericalHarmonicsL2& sh)
{
    Coefficients record;
    std::copy(sh.sh, sh.sh + 27, record.begin());
    return record;
}

// The light of the scene's ambient settings as the player builds it in linear space: the probe
// baked from a six-sided sky in the "skybox" mode, else the sky, equator and ground colours (all
// the sky's in the "flat" and "skybox" modes).
Coefficients SceneAmbient(const SceneDescription& scene)
{
    // Stands in for a scene that gives no render settings, so the code below needs no second path.
    static const RenderSettingsDescription kDefaults;
    const RenderSettingsDescription& settings = scene.hasRenderSettings ? scene.renderSettings : kDefaults;
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // A probe of zeros counts as not baked, and the ambient colours are used in its place.
    const bool skyProbe = std::any_of(std::begin(settings.ambientProbe), std::end(settings.ambientProbe),
                                      [](float c) { return c != 0.0f; });
    if (settings.ambientMode == 0 && !settings.skybox.empty() && skyProbe)
    {
        SphericalHarmonicsL2 sky;
        std::copy(std::begin(settings.ambientProbe), std::end(settings.ambientProbe), sky.sh);
        // The probe's coefficients are taken as they are, so only the intensity is converted
        // before it scales them. The colours below are multiplied by the intensity first and the
        // product is converted.
        sh.AddWeighted(sky, GammaToLinearSpace(settings.ambientIntensity));
        return ToRecord(sh);
    }
    const auto linear = [&](const float* color) {
        return ColorRGBAf(GammaToLinearSpace(color[0] * settings.ambientIntensity),
                          GammaToLinearSpace(color[1] * settings.ambientIntensity),
                          GammaToLinearSpace(color[2] * settings.ambientIntensity), 1.0f);
    };
    const ColorRGBAf sky = linear(settings.ambientSkyColor);
    const bool trilight = settings.ambientMode == 1;
    const ColorRGBAf equator = trilight ? linear(settings.ambientEquatorColor) : sky;
    const ColorRGBAf ground = trilight ? linear(settings.ambientGroundColor) : sky;
    // The equator colour lights every direction, and the sky and ground add only their difference
    // from it, from above and from below. With one colour for all three, both differences are zero
    // and the even light alone remains. A ground darker than the equator gives a negative light,
    // which takes light away from below.
    sh.AddAmbient(equator);
    sh.AddDirectionalLight(Vector3f(0, 1, 0), sky - equator);
    sh.AddDirectionalLight(Vector3f(0, -1, 0), ground - equator);
    return ToRecord(sh);
}

// The scene's probes in the player's own form, so they are evaluated by the player's walk.
LightProbeData PlayerProbeData(const LightProbesDescription& probes)
{
    // Positions, hull rays and cells keep their order, since the cells refer to probes and
    // neighbours by index. The coefficients are not copied; InterpolateSceneProbes reads them from
    // the description with the same indices.
    LightProbeData data;
    for (const auto& p : probes.positions)
        data.m_Positions.push_back(Vector3f(p[0], p[1], p[2]));
    for (const auto& r : probes.hullRays)
        data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(r[0], r[1], r[2]));
    for (const LightProbeCellDescription& cell : probes.cells)
    {
        Tetrahedron tetrahedron;
        std::copy(std::begin(cell.indices), std::end(cell.indices), tetrahedron.indices);
        std::copy(std::begin(cell.neighbors), std::end(cell.neighbors), tetrahedron.neighbors);
        for (int row = 0; row < 3; ++row)
            std::copy(std::begin(cell.matrix[row]), std::end(cell.matrix[row]), tetrahedron.matrix.e[row]);
        data.m_Tetrahedralization.m_Tetrahedra.push_back(tetrahedron);
    }
    return data;
}

// The scene's probes blended at position as the player blends them for a renderer (start: the
// cell the walk starts from, kept for the next tree, which usually stands nearby).
Coefficients InterpolateSceneProbes(const LightProbesDescription& probes, const LightProbeData& data,
                                    const Vector3f& position, int& start)
{
    Coefficients record = {};
    Vector4f weights;
    float t = 0.0f;
    // The search changes start to the cell it ends in, and that cell's corners are what the
    // weights belong to.
    data.FindTetrahedron(position, start, weights, t);
    // Without a valid cell the record stays all zero, so the tree gets no light from its probe.
    if (start < 0 || start >= data.GetCellCount())
        return record;
    const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(start)];
    const float cornerWeights[4] = {weights.x, weights.y, weights.z, weights.w};
    // An outer cell lies beyond the hull and has three probes, so its fourth index must not be
    // used to look up coefficients. With weights 0.5, 0.3 and 0.2, each coefficient is half the
    // first probe's plus 0.3 and 0.2 of the others'.
    for (int corner = 0; corner < (cell.IsOuterCell() ? 3 : 4); ++corner)
        for (size_t k = 0; k < record.size(); ++k)
            record[k] += cornerWeights[corner] * probes.coefficients[size_t(cell.indices[corner])][k];
    return record;
}

TreeProbeSetDescription BakeTerrainTreeProbes(const SceneDescription& scene, size_t object,
                                              const TerrainAssetDescription& asset)
{
    // Dereferenced unchecked: BakeTreeProbeSets calls this only for objects that have a Terrain
    // component.
    const TerrainComponentDescription& terrain = *FindComponent<TerrainComponentDescription>(scene.objects[object]);
    TreeProbeSetDescription set;
    set.object = object;
    set.mappedByRealtimeGI = IsRealtimeGITerrain(scene, object);
    set.hash = TreeProbeSetHash(scene, object, set.mappedByRealtimeGI);
    // Only the object's world position counts; its rotation and scale do not move the trees. With
    // the origin at x = 100 and a terrain 200 wide, a tree at 0.25 gets its probe at x = 150.
    const Vector3f origin = SceneObjectToWorld(scene, object).GetPosition();
    for (const TreeInstanceDescription& tree : asset.trees)
        set.positions.push_back({origin.x + tree.position[0] * asset.size[0],
                                 origin.y + tree.position[1] * asset.size[1],
                                 origin.z + tree.position[2] * asset.size[2]});
    // The caller skips terrains without trees, so an empty list cannot match the number of
    // positions here. CheckTreeProbeSets has refused other mismatches, which leaves one record per
    // tree, one for all of them, or none.
    const std::vector<Coefficients>& given = terrain.treeProbeCoefficients;
    if (given.size() == set.positions.size())
        set.coefficients = given;
    else if (given.size() == 1)
        set.coefficients.assign(set.positions.size(), given[0]);
    else if (scene.hasLightProbes && !scene.lightProbes.cells.empty())
    {
        // Converted once per terrain, then shared by its trees. The cell starts at -1, as no
        // earlier tree offers a starting point, and carries over from tree to tree.
        const LightProbeData data = PlayerProbeData(scene.lightProbes);
        int cell = -1;
        for (const auto& p : set.positions)
            set.coefficients.push_back(
                InterpolateSceneProbes(scene.lightProbes, data, Vector3f(p[0], p[1], p[2]), cell));
    }
    else
        set.coefficients.assign(set.positions.size(), SceneAmbient(scene));
    return set;
}
} // namespace

void CheckTreeProbeSets(GameDescription& game)
{
    for (SceneDescription& scene : game.scenes)
        for (const GameObjectDescription& object : scene.objects)
        {
            const TerrainComponentDescription* found = FindComponent<TerrainComponentDescription>(object);
            if (found == nullptr)
                continue;
            const TerrainComponentDescription& terrain = *found;
            const Place place =
                Place("scene '" + scene.name + "'").Inside("object '" + object.name + "'").Inside("component Terrain");
            // A terrain whose asset is not found counts as having no trees, so two or more records
            // for it are a fault.
            const TerrainAssetDescription* asset = FindTerrainAsset(game, terrain.terrainData);
            const size_t trees = asset != nullptr ? asset->trees.size() : 0;
            const size_t given = terrain.treeProbeCoefficients.size();
            if (given > 0 && !terrain.bakeLightProbesForTrees)
                place.FailField("treeProbeCoefficients",
                                "gives the trees' probes, but 'bakeLightProbesForTrees' is not on");
            // For five trees, one record or five pass and three fail. A single record is accepted
            // whatever the number of trees.
            if (given > 1 && given != trees)
                place.FailField("treeProbeCoefficients",
                                "holds " + std::to_string(given) + " records, but terrain '" + terrain.terrainData +
                                    "' has " + std::to_string(trees) +
                                    " trees (give one record for every tree, or one per tree)");
            // A bundle's prefabs are no scene: they have no light probes or lightmap settings to
            // hold the set, and the terrain's place is known only where it is placed.
            if (terrain.bakeLightProbesForTrees && scene.prefabs)
                place.FailField("bakeLightProbesForTrees",
                                "is on, but the terrain is a prefab of an asset bundle, which has no scene to store "
                                "its trees' probes (bake them in a scene)");
            // One baking terrain with trees is enough to mark the scene, and nothing here clears
            // the mark again.
            if (terrain.bakeLightProbesForTrees && trees > 0)
                scene.hasTreeProbeSets = true;
        }
}

std::vector<TreeProbeSetDescription> BakeTreeProbeSets(const GameDescription& game, const SceneDescription& scene)
{
    std::vector<TreeProbeSetDescription> sets;
    // The flag comes from CheckTreeProbeSets; before that has run, a scene may look as if it had
    // no sets.
    if (!scene.hasTreeProbeSets)
        return sets;
    for (size_t object = 0; object < scene.objects.size(); ++object)
    {
        const TerrainComponentDescription* terrain = FindComponent<TerrainComponentDescription>(scene.objects[object]);
        if (terrain == nullptr || !terrain->bakeLightProbesForTrees)
            continue;
        // These are the conditions under which CheckTreeProbeSets marks the scene, so keep the two
        // in step.
        const TerrainAssetDescription* asset = FindTerrainAsset(game, terrain->terrainData);
        if (asset != nullptr && !asset->trees.empty())
            sets.push_back(BakeTerrainTreeProbes(scene, object, *asset));
    }
    return sets;
}

bool WriteTreeProbeSetFiles(const GameDescription& game, const SceneDescription& scene, const std::string& dataFolder,
                            std::string& error)
{
    for (const TreeProbeSetDescription& set : BakeTreeProbeSets(game, scene))
    {
        // The core carries the positions but no coefficients. Its identifier is the two 64-bit
        // halves of the hash the file is written under, which ties the file to its set.
        GIKit::ProbeSetCore core;
        core.guid = {set.hash.hashData.u64[0], set.hash.hashData.u64[1]};
        for (const auto& p : set.positions)
            core.positions.push_back({p[0], p[1], p[2]});
        // The first failure ends the loop, and files written for earlier sets are left in place.
        if (!WriteGIDataFile(set.hash, GetGIPlatformExtension("rpc"), GIKit::WriteProbeSetCoreFile(core), dataFolder,
                             error))
            return false;
    }
    return true;
}
