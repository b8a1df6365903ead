#pragma once
// The light probes a terrain bakes for its trees: with "bakeLightProbesForTrees", every tree of
// the terrain's asset gets one probe of its own, at its foot where the player plants it (the
// terrain object's world position plus the tree's normalised position times the terrain's size),
// lighting the tree's renderers that use light probes instead of the scene's blended probes:
//
//   {"type": "Terrain", "terrainData": "Terrains/Hill", "bakeLightProbesForTrees": true,
//    "treeProbeCoefficients": [1, 0, 0, 0, 0, 0, 0, 0, 0,  0, ...]}
//
// The builder bakes no light, so a probe's coefficients (27 numbers: the nine spherical-harmonics
// coefficients of red, then green, then blue, in linear space; a channel's first coefficient is
// its light from every direction) are, in this order of choice:
//   - "treeProbeCoefficients": one record for every tree, or one record per tree in the
//     terrain's tree order;
//   - the scene's "lightProbes" interpolated at the tree, as the player blends them;
//   - the scene's ambient light, as the player makes it from the render settings.
// The probes are stored after the scene's own probes, outside their tetrahedralisation, as a
// probe set under the terrain's hash; the terrain's scene mapping entry carries the hash (the
// entries of a realtime GI terrain already do; other terrains get one outside every system).
// Each set's positions are also written as a probe set core for realtime GI, which lights every
// probe set of the scene.
// A terrain among an asset bundle's prefabs cannot bake them (it has no scene to store them in).
// A fault names the file, the scene, the object, the component and the field.
#include <string>
#include <vector>
#include "Tools/GameBuilder/LightRecords.h"

struct GameDescription;
struct SceneDescription;

// After the terrains' trees are read: checks each baking terrain's coefficient count against its
// trees and marks the scenes that have tree probe sets.
void CheckTreeProbeSets(GameDescription& game);
// The scene's tree probe sets, one per terrain that bakes them and has trees, in object order.
std::vector<TreeProbeSetDescription> BakeTreeProbeSets(const GameDescription& game, const SceneDescription& scene);
// Writes the probe set core of each of the scene's tree probe sets below dataFolder/Lightmaps;
// false with the error.
bool WriteTreeProbeSetFiles(const GameDescription& game, const SceneDescription& scene, const std::string& dataFolder,
                            std::string& error);
