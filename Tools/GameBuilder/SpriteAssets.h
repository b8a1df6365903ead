#pragma once
// Sprites of a game description, placed among the game's resources after the meshes
// ("resources.assets", loaded by scripts with Resources.Load(path)):
//
//   "sprites": [
//     {"path": "Sprites/Hero", "texture": "Art/Hero", "rect": [0, 0, 64, 64], "pivot": [0.5, 0],
//      "pixelsPerUnit": 32, "extrude": 1, "meshType": "tight", "border": [0, 0, 0, 0]}
//   ]
//
// A sprite names a texture of the description ("textures") by its resource path and a rectangle
// of its pixels (x, y from the bottom-left corner, width, height; the whole texture when not
// given), with a pivot normalised over the rectangle (the centre by default), the pixels per
// world unit (100), the outline extrusion (0 to 32 pixels), the mesh type ("tight", the default:
// a mesh over the opaque pixels, generated here by the engine's outline generator, for
// rectangles of at least 32 x 32; "fullRect": a quad) and the nine-slice borders (left, bottom,
// right, top). The sprite is built by the engine's own sprite class and stored in its layout,
// pointing at its texture in the same file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "Tools/GameBuilder/SpriteRecords.h"

struct GameDescription;
class SerializedFileWriter;

// Reads the "sprites" array (after "textures", which the sprites name); a fault names the sprite
// and the field.
void ReadSpriteDescriptions(const nlohmann::ordered_json& sprites, GameDescription& game);
// Checks each sprite's rectangle against its texture's size once the texture files are read;
// false with the description, the sprite, the field and the reason.
bool CheckSpriteRectangles(const std::string& descriptionPath, GameDescription& game, std::string& error);

// The outline paths of sprite `spriteIndex` as a new 2D polygon collider takes them (the engine's
// outline generator over the sprite's pixels), in the sprite's space; none for an index out of
// range or when the engine's classes are not registered.
std::vector<std::vector<std::array<float, 2>>> SpriteColliderOutline(const GameDescription& game, size_t spriteIndex);

// The sprites at their path IDs.
void WriteSpriteAssets(const GameDescription& game, SerializedFileWriter& file);
