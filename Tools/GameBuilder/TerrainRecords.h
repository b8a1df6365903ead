#pragma once
// The records of terrain assets and of the Terrain and TerrainCollider components: plain data the
// description's reader fills and the writers read (TerrainAssets.h: the JSON form, the reading
// and the stored layout). Part of the game description (GameDescription.h); includes no reader or
// writer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Terrain/SpeedTreeWindParams.h"

// One splat layer: a texture of the game tiled over the terrain.
struct TerrainLayerDescription
{
    std::string texture; // a texture's resource path
    int textureIndex = -1;
    float tileSize[2] = {15, 15};
    float tileOffset[2] = {0, 0};
};

// A tree wind asset: the wind parameter block of a tree model, under a resource path.
struct TreeWindAssetDescription
{
    std::string path; // its last part names the asset
    SpeedTreeWindParams params;
};

// A kind of tree: a root object of the game's "treePrefabs", bent by the wind zones this much.
struct TreePrototypeDescription
{
    std::string prefab;
    int prefabIndex = -1; // the root object's index among the tree prefabs' objects
    float bendFactor = 1;
};

// One tree: its foot in terrain-normalised coordinates (x and z 0 to 1; y is re-seated on the
// ground by the player only when asked, so it is written as given) and its looks.
struct TreeInstanceDescription
{
    float position[3] = {0, 0, 0}; // the stored form: 0 .. 1 across the terrain and its height range
    bool onGround = false;         // given without a height: position[1] is the ground's, once read
    float widthScale = 1;
    float heightScale = 1;
    float rotation = 0;
    unsigned char color[4] = {255, 255, 255, 255};
    unsigned char lightmapColor[4] = {255, 255, 255, 255};
    int prototype = 0;
};

// One detail layer: grass drawn from a texture of the game, or a small mesh taken from a prefab,
// its counts from a density image.
struct TerrainDetailDescription
{
    std::string texture; // a texture's resource path (grass)
    int textureIndex = -1;
    std::string prefab; // or a root object of the game's "treePrefabs" (a mesh)
    int prefabIndex = -1;
    int32_t renderMode = 0; // 0 billboard grass, 1 vertex-lit, 2 waving grass
    float minWidth = 1, maxWidth = 2, minHeight = 1, maxHeight = 2;
    float noiseSpread = 10;
    float healthyColor[4] = {67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1};
    float dryColor[4] = {205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1};
    // A PNG of detailResolution pixels a side whose red channel is the count of each sample;
    // decoded after the description into counts, row after row along z from the image's bottom.
    std::string densityFile;
    std::vector<unsigned char> counts;
};

struct TerrainAssetDescription
{
    std::string path;    // the resource path; its last part names the asset
    int resolution = 33; // samples per side: 16 x 2^L + 1, L >= 1
    float size[3] = {64, 10, 64};
    // Normalized heights (0 .. 1), resolution x resolution, row after row along z, each row
    // along x; from "heights" or from "heightsFile" (read after the description).
    std::vector<float> heights;
    std::string heightsFile;
    std::vector<TerrainLayerDescription> layers;
    int alphamapResolution = 16;
    int baseMapResolution = 64;
    // PNG files, one per four layers (red: layer 4i, green 4i + 1, blue 4i + 2, alpha 4i + 3),
    // decoded after the description into ARGB32 texels, bottom row first.
    std::vector<std::string> alphamapFiles;
    std::vector<std::vector<unsigned char>> alphamaps;
    std::vector<TreePrototypeDescription> treePrototypes; // read after the tree prefabs
    std::vector<TreeInstanceDescription> trees;
    // The detail grid: detailResolution samples a side in patches of detailResolutionPerPatch.
    int detailResolution = 0;
    int detailResolutionPerPatch = 8;
    std::vector<TerrainDetailDescription> details;
    float wavingGrassStrength = 0.5f, wavingGrassAmount = 0.5f, wavingGrassSpeed = 0.5f;
    float wavingGrassTint[4] = {0.7f, 0.6f, 0.5f, 0};
};

struct TerrainComponentDescription
{
    bool enabled = true;
    std::string terrainData; // a terrain asset's resource path, or empty
    float pixelError = 5;
    float basemapDistance = 1000;
    int32_t materialType = 0; // 0 standard, 1 legacy diffuse, 2 legacy specular
    bool castShadows = true;
    float detailObjectDistance = 80;
    float detailObjectDensity = 1;
    bool drawTreesAndFoliage = true;
    // The terrain's trees are lit by a probe set of their own, one probe a tree (TreeProbeSets.h).
    bool bakeLightProbesForTrees = false;
    // The probes' coefficients as given: none (taken from the scene), one record for every tree,
    // or one record per tree in the terrain's order.
    std::vector<std::array<float, 27>> treeProbeCoefficients;
    // Set by the realtime GI bake: the terrain's atlas and where it lies in it.
    int32_t realtimeLightmapIndex = -1;
    float realtimeLightmapScaleOffset[4] = {1, 1, 0, 0};
};

struct TerrainColliderDescription
{
    bool enabled = true;
    std::string terrainData;
};
