#pragma once
// What a game's description allows but a game maker most likely did not mean: the builder prints
// these as warnings and writes the game all the same.
#include <string>
#include <vector>

struct GameDescription;

// One line per finding, naming the scene and what to change.
std::vector<std::string> FindGameWarnings(const GameDescription& game);
