#pragma once
// A game's tags and sorting layers by name, as the player numbers them: the reader checks the
// names objects and renderers give, the writers store the numbers.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"

// The tag number the player uses for a tag name: the built-in tags, else 20000 + the position in
// the game's own tag list; -1 for an unknown name.
int TagNumberForName(const GameDescription& game, const std::string& tag);
// The sorting layers in drawing order ("Default" alone when the game names none).
std::vector<std::string> SortingLayerNames(const GameDescription& game);
// The unique ID of a sorting layer ("Default" 0, the game's own 1, 2, ... as listed); -1 when
// the game has no layer of that name.
int32_t SortingLayerUniqueID(const GameDescription& game, const std::string& name);
