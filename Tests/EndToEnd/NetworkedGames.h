#pragma once
// What the end-to-end tests of networked games share: a game of Games/ installed under a player
// of its own name, and the check that a player's output holds every expected line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include "Tests/EndToEnd/PlayerProcess.h"

// Installs the player as "<folder>/<name>" and builds Games/<name>.json into its data folder;
// the player's path, or empty (with the builder's output in `output`).
inline std::string InstallNetworkedGame(const std::filesystem::path& folder, const std::string& name,
                                        std::string& output)
{
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), name);
    if (player.empty() ||
        !BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, std::string(KAVRI_END_TO_END_GAMES) + "/" + name + ".json",
                       (folder / (name + "_Data")).string(), output))
        return std::string();
    return player;
}

// Expects each line in the output, and none of the absent texts.
inline void ExpectNetworkedOutput(const std::string& output, std::initializer_list<const char*> lines,
                                  std::initializer_list<const char*> absent)
{
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, output.find(line)) << line << "\n" << output;
    for (const char* text : absent)
        EXPECT_EQ(std::string::npos, output.find(text)) << text << "\n" << output;
}
