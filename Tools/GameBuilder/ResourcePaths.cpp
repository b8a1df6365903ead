/*
 * Refuses malformed or already used resource paths and tells whether a game has anything to store
 * as a resource. A path is checked for its form first, then its lower-case key is compared with
 * the paths of each resource list in turn. The resource being checked must not be in its list yet,
 * or it would clash with itself. Because two paths may not differ in letter case alone, lookups
 * that ignore case have at most one match.
 */
#include "Tools/GameBuilder/ResourcePaths.h"
#include <algorithm>
#include "Runtime/Foundation/Strings/WordUtilities.h"

namespace
{
// A template because the lists hold different types that share only a path member. The key must
// already be in lower case, as only the other side is lowered here.
template<class Resources>
void CheckNotTaken(const Resources& resources, const std::string& key, const std::string& path,
                   const std::string& takenBy, const DescriptionReading::Place& place)
{
    for (const auto& other : resources)
    {
        if (StringToLower(other.path) == key)
            place.FailField("path", "names '" + path + "', which " + takenBy + " has already");
    }
}
} // namespace

void CheckResourcePath(const GameDescription& game, const std::string& path, const std::string& kind,
                       const DescriptionReading::Place& place)
{
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
    // otherwise be negative and count as control characters.
    const bool control =
        std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // The test for an empty path must come first, since front() and back() need at least one
    // character.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos ||
        path.find('\\') != std::string::npos || control)
        place.FailField("path", "must be a resource path like \"Folder/Name\" (parts joined by single '/', no '\\' "
                                "and no control characters)");
    const std::string key = StringToLower(path);
    // Picks the article for the message: for a mesh, the other kinds give "another mesh", "an
    // audio clip" or "a texture". The word "another" needs kind to be spelled exactly as in the
    // calls below.
    auto takenBy = [&kind](const std::string& otherKind) {
        const bool vowel = std::string("aeiou").find(otherKind[0]) != std::string::npos;
        return (otherKind == kind ? "another " : vowel ? "an " : "a ") + otherKind;
    };
    CheckNotTaken(game.textAssets, key, path, takenBy("text asset"), place);
    CheckNotTaken(game.textures, key, path, takenBy("texture"), place);
    CheckNotTaken(game.meshes, key, path, takenBy("mesh"), place);
    CheckNotTaken(game.renderTextures, key, path, takenBy("render texture"), place);
    CheckNotTaken(game.shaders, key, path, takenBy("shader"), place);
    CheckNotTaken(game.sprites, key, path, takenBy("sprite"), place);
    CheckNotTaken(game.materials, key, path, takenBy("material"), place);
    CheckNotTaken(game.billboards, key, path, takenBy("billboard"), place);
    CheckNotTaken(game.physicMaterials, key, path, takenBy("physic material"), place);
    CheckNotTaken(game.animationClips, key, path, takenBy("animation clip"), place);
    CheckNotTaken(game.audioClips, key, path, takenBy("audio clip"), place);
    CheckNotTaken(game.fonts, key, path, takenBy("font"), place);
    CheckNotTaken(game.audioMixers, key, path, takenBy("audio mixer"), place);
    CheckNotTaken(game.movieTextures, key, path, takenBy("movie texture"), place);
    CheckNotTaken(game.physicsMaterials2D, key, path, takenBy("2D physics material"), place);
    CheckNotTaken(game.animatorControllers, key, path, takenBy("animator controller"), place);
    CheckNotTaken(game.animatorOverrideControllers, key, path, takenBy("animator override controller"), place);
    CheckNotTaken(game.avatars, key, path, takenBy("avatar"), place);
    CheckNotTaken(game.treeWinds, key, path, takenBy("tree wind"), place);
    CheckNotTaken(game.terrains, key, path, takenBy("terrain"), place);
}

// Network prefabs count too, even when the lists are all empty.
bool HasResourceAssets(const GameDescription& game)
{
    return !game.textAssets.empty() || !game.textures.empty() || !game.meshes.empty() || !game.renderTextures.empty() ||
           !game.shaders.empty() || !game.sprites.empty() || !game.materials.empty() || !game.billboards.empty() ||
           !game.physicMaterials.empty() || !game.animationClips.empty() || !game.audioClips.empty() ||
           !game.fonts.empty() || !game.audioMixers.empty() || !game.movieTextures.empty() ||
           !game.physicsMaterials2D.empty() || !game.animatorControllers.empty() || !game.avatars.empty() ||
           !game.treeWinds.empty() || !game.terrains.empty() || game.hasNetworkPrefabs;
}
