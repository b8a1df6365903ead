#pragma once
// Game data built once for every test that runs the same game: the frame table runs each game on
// several devices, in processes of their own, and building a game (its scripts compiled by the
// C# compiler) costs a good part of a run.
#include <string>
#include <vector>

// Fills dataFolder with what kavri-game-builder writes for the description, building it only when
// no earlier build of the same content is kept in cacheFolder. The content is the builder program,
// every file of the description's folder and of the builder's other inputs (files or folders:
// the engine assembly, the built-in shaders...), so an edited script or shader builds again.
// False, with the builder's output in output, when the build fails.
bool BuildGameDataOnce(const std::string& gameBuilder, const std::string& description,
                       const std::vector<std::string>& inputs, const std::string& cacheFolder,
                       const std::string& dataFolder, std::string& output);
