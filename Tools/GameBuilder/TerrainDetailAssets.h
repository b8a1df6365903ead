#pragma once
// The detail layers of a terrain in a game description, and the heights of a terrain read from a
// PNG image:
//
//   "detailResolution": 64, "detailResolutionPerPatch": 8,
//   "details": [{"texture": "Art/Grass", "renderMode": "billboard", "minWidth": 1, "maxWidth": 2,
//                "minHeight": 1, "maxHeight": 2, "noiseSpread": 0.1, "healthyColor": [r, g, b, a],
//                "dryColor": [r, g, b, a], "density": "Art/grass-density.png"},
//               {"prefab": "Stone", "renderMode": "vertexLit", ..., "density": "Art/stones.png"}, ...],
//   "wavingGrass": {"strength": 0.5, "amount": 0.5, "speed": 0.5, "tint": [0.7, 0.6, 0.5, 0]}
//
// The detail grid has "detailResolution" samples a side (a multiple of
// "detailResolutionPerPatch", 8 .. 128), across the whole terrain. Each detail layer is grass: a
// readable texture of the game (its pixels are packed into the detail atlas) drawn as quads turned
// to the camera ("billboard"), as standing quads that wave ("grass") or that stand still
// ("vertexLit"), sized between the widths and heights and coloured between the dry and healthy
// colours by a noise of "noiseSpread". A layer with "prefab" instead (a root object of the game's
// "treePrefabs" with a mesh filter and a renderer of exactly one material, whose "_MainTex" goes
// into the atlas) places that mesh, turned about the vertical, "vertexLit" (the default) or
// waving ("grass"). An all-grass terrain lists its textures for the loading thread's atlas. "density" is a PNG of
// detailResolution pixels a side whose red channel is the number of objects on each sample (its bottom row is the
// terrain's z = 0). A fault names the description, the terrain, the detail layer and the field.
#include <filesystem>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/TerrainRecords.h"

struct GameDescription;
class PlaceholderReferences;
class TerrainData;

void ReadTerrainDetails(const DescriptionReading::json& given, const DescriptionReading::Place& place,
                        const GameDescription& game, TerrainAssetDescription& terrain);
// Once the tree prefabs are read: each mesh layer's "prefab" names a root object of them.
void ResolveTerrainDetailPrefabs(const GameDescription& game, const DescriptionReading::Place& place,
                                 TerrainAssetDescription& terrain);
// Decodes the density images; false with the description's place ("<file>: terrain #1 (...)"),
// the field and the reason.
bool ReadTerrainDetailFiles(const std::filesystem::path& folder, const std::string& place,
                            TerrainAssetDescription& terrain, std::string& error);
// The detail grid, prototypes, counts and waving-grass values into the asset; prefabPathIDs holds
// per layer the path ID of its prefab's game object (mesh layers) in the resources.
void WriteTerrainDetails(const GameDescription& game, const TerrainAssetDescription& terrain,
                         const std::vector<int64_t>& prefabPathIDs, PlaceholderReferences& references,
                         TerrainData& data);

// Heights from a PNG of resolution pixels a side, 8 or 16 bits of grey (0 .. the largest value
// for 0 .. 1), its bottom row the terrain's z = 0; rows of the result run along z, each along x.
// False with the reason.
bool DecodeTerrainHeightsPNG(const std::vector<uint8_t>& bytes, int resolution, std::vector<float>& heights,
                             std::string& reason);
bool IsPNGFile(const std::vector<uint8_t>& bytes);
