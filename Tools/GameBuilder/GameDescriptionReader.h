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
