#pragma once
// Reading and checking a game's JSON description (see Samples/Orbit/game.json for a complete
// one). Every fault is reported with the file, the place inside it and the field, as in
//     sample.json: scene 'Menu', object 'Player', component Transform: field 'position' must be
//     an array of 3 numbers
// Unknown keys are faults too, so that a misspelt setting is not silently left at its default.
#include <string>
#include "Tools/GameBuilder/GameDescription.h"

// Parses the text of a description; fileLabel names it in messages. On failure returns false and
// sets error (one line, no trailing newline).
bool ReadGameDescription(const std::string& text, const std::string& fileLabel, GameDescription& game,
                         std::string& error);

// Reads the file at path (named by that path in messages).
bool ReadGameDescriptionFile(const std::string& path, GameDescription& game, std::string& error);

// The tag number the player uses for a tag name: the built-in tags, else 20000 + the position in
// the game's own tag list; -1 for an unknown name.
int TagNumberForName(const GameDescription& game, const std::string& tag);
// The sorting layers in drawing order ("Default" alone when the game names none).
std::vector<std::string> SortingLayerNames(const GameDescription& game);
// The unique ID of a sorting layer ("Default" 0, the game's own 1, 2, ... as listed); -1 when
// the game has no layer of that name.
int32_t SortingLayerUniqueID(const GameDescription& game, const std::string& name);
