#pragma once
// The paths of a game's resources (text assets, textures, meshes, render textures, shaders), which
// scripts load them by.
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

// Checks the path of a resource being read: non-empty parts without backslashes, joined by
// single slashes, and no resource read before it with the same path as the player looks it up
// (ASCII letters in lower case). kind names the resource's own kind ("text asset", "texture",
// "mesh") for the message. Fails at the place's field "path".
void CheckResourcePath(const GameDescription& game, const std::string& path, const std::string& kind,
                       const DescriptionReading::Place& place);

// True when the game has any resource, so a "resources.assets" file is written.
bool HasResourceAssets(const GameDescription& game);
