#pragma once
// Where a terrain's tree stands. A description places it in world coordinates, "at": [x, z] on the
// ground or [x, y, z] at a height of its own, or in the stored form, "position": [x, y, z], each
// 0 to 1 across the terrain and over its height range. The asset keeps the stored form: the
// builder converts, from where the scenes place the terrain (the game object whose Terrain
// component names the asset; the origin when none does), and puts trees on the ground from the
// terrain's heights.
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/TerrainRecords.h"

struct GameDescription;

// Where the scenes put the terrain asset's corner: the world position of the game objects whose
// Terrain component names it (all of them at one place; an asset bundle's prefabs, placed only
// when instantiated, aside), or the origin when none does. A fault when two objects place it
// apart, as world coordinates would then name two places.
void TerrainCorner(const GameDescription& game, const std::string& path, const DescriptionReading::Place& place,
                   float corner[3]);
// Reads "at" or "position" of one entry of "trees" into the tree; a fault names the tree and the
// field, with the range the terrain's size and corner allow.
void ReadTreePlace(const DescriptionReading::json& entry, const DescriptionReading::Place& place,
                   const TerrainAssetDescription& terrain, const float corner[3], TreeInstanceDescription& tree);
// Gives the trees read as standing on the ground the terrain's height at their foot (0 .. 1).
void PutTreesOnTheGround(TerrainAssetDescription& terrain);
// The normalised height (0 .. 1) at a point given as shares (0 .. 1) of the terrain's width and
// length, interpolated between the four nearest samples; 0 for a terrain without heights.
float InterpolatedTerrainHeight(const TerrainAssetDescription& terrain, float x, float z);
