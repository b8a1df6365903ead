/*
 * Turns tag and sorting layer names into the player's numbers by searching the game's lists in
 * order; an unknown name gives -1.
 */
#include "Tools/GameBuilder/GameTagsAndLayers.h"
#include <utility>

std::vector<std::string> SortingLayerNames(const GameDescription& game)
{
    return game.sortingLayers.empty() ? std::vector<std::string>{"Default"} : game.sortingLayers;
}

int32_t SortingLayerUniqueID(const GameDescription& game, const std::string& name)
{
    if (name == "Default")
        return 0;
    int32_t id = 0;
    for (const std::string& layer : game.sortingLayers)
    {
        // Skipped without using up a number: with {"Back", "Default", "Front"}, Back gets 1 and
        // Front 2, so an ID is not a list position.
        if (layer == "Default")
            continue;
        ++id;
        if (layer == name)
            return id;
    }
    return -1;
}

int TagNumberForName(const GameDescription& game, const std::string& tag)
{
    static const std::pair<const char*, int> kBuiltin[] = {
        {"Untagged", 0},   {"Respawn", 1}, {"Finish", 2},         {"EditorOnly", 3},
        {"MainCamera", 5}, {"Player", 6},  {"GameController", 7},
    };
    // Searched first, so a game tag that repeats a built-in name keeps the built-in number.
    for (const auto& [name, number] : kBuiltin)
    {
        if (tag == name)
            return number;
    }
    for (size_t i = 0; i < game.tags.size(); ++i)
    {
        if (game.tags[i] == tag)
            return 20000 + int(i);
    }
    return -1;
}
