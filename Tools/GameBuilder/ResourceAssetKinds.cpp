/*
 * Gives the assets of a game description their path IDs in the resources file and finds those IDs
 * again by asset path. The IDs are not stored anywhere: each is worked out from the sizes of the
 * lists that come before the asset's own, so the numbering functions together form one sequence
 * that starts at 1. ResourceAssetKinds ties a kind's list to its numbering function, and the
 * lookups walk that table, taking an index from paths and handing it to pathID. A change in a
 * list's length shifts the IDs behind it, so the lists must be complete before IDs are asked for.
 */
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Tools/GameBuilder/DescriptionReading.h"

namespace
{
// Keeps the order of the list, so position i in the result is the index the kind's pathID function
// expects.
template<class Assets> std::vector<std::string> Paths(const Assets& assets)
{
    std::vector<std::string> paths;
    for (const auto& asset : assets)
        paths.push_back(asset.path);
    return paths;
}
} // namespace

// Indices start at 0 but path IDs at 1, which leaves 0 free to mean "not found" in the lookups
// below.
int64_t TextAssetPathID(const GameDescription&, size_t index) { return int64_t(index) + 1; }

const std::vector<ResourceAssetKind>& ResourceAssetKinds()
{
    // Built on the first call and constant afterwards, so pointers to its entries stay valid. Both
    // functions of a row must refer to the same list, or an index found in one would be numbered
    // in another. The lambdas capture nothing, which lets them convert to plain function pointers.
    static const std::vector<ResourceAssetKind> kKinds = {
        {"TextAsset", [](const GameDescription& game) { return Paths(game.textAssets); }, &TextAssetPathID},
        {"Texture2D", [](const GameDescription& game) { return Paths(game.textures); }, &TextureAssetPathID},
        {"Mesh", [](const GameDescription& game) { return Paths(game.meshes); }, &MeshAssetPathID},
        {"RenderTexture", [](const GameDescription& game) { return Paths(game.renderTextures); },
         &RenderTextureAssetPathID},
        {"Shader", [](const GameDescription& game) { return Paths(game.shaders); }, &ShaderAssetPathID},
        {"Sprite", [](const GameDescription& game) { return Paths(game.sprites); }, &SpriteAssetPathID},
        {"Material", [](const GameDescription& game) { return Paths(game.materials); }, &MaterialAssetPathID},
        {"BillboardAsset", [](const GameDescription& game) { return Paths(game.billboards); }, &BillboardAssetPathID},
        {"PhysicMaterial", [](const GameDescription& game) { return Paths(game.physicMaterials); },
         &PhysicMaterialAssetPathID},
        {"AnimationClip", [](const GameDescription& game) { return Paths(game.animationClips); },
         &AnimationClipAssetPathID},
        {"AudioClip", [](const GameDescription& game) { return Paths(game.audioClips); }, &AudioClipAssetPathID},
        {"Font", [](const GameDescription& game) { return Paths(game.fonts); }, &FontAssetPathID},
        {"AudioMixer", [](const GameDescription& game) { return Paths(game.audioMixers); }, &AudioMixerAssetPathID},
        {"MovieTexture", [](const GameDescription& game) { return Paths(game.movieTextures); },
         &MovieTextureAssetPathID},
        {"PhysicsMaterial2D", [](const GameDescription& game) { return Paths(game.physicsMaterials2D); },
         &PhysicsMaterial2DAssetPathID},
    };
    return kKinds;
}

const ResourceAssetKind* FindResourceAssetKind(const std::string& type)
{
    for (const ResourceAssetKind& kind : ResourceAssetKinds())
    {
        if (type == kind.type)
            return &kind;
    }
    return nullptr;
}

// Letter case counts here, so path must have the stored spelling; FindResourceAssetPath returns
// that spelling for a path in any case.
int64_t ResourceAssetPathID(const GameDescription& game, const ResourceAssetKind& kind, const std::string& path)
{
    const std::vector<std::string> paths = kind.paths(game);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i] == path)
            return kind.pathID(game, i);
    }
    return 0;
}

std::string FindResourceAssetPath(const GameDescription& game, const ResourceAssetKind& kind, const std::string& path,
                                  const std::string& field, const DescriptionReading::Place& place)
{
    const std::string wanted = StringToLower(path);
    const std::vector<std::string> paths = kind.paths(game);
    for (const std::string& candidate : paths)
    {
        if (StringToLower(candidate) == wanted)
            return candidate;
    }
    // FailField must not return, as no value follows it. The message quotes the path as given, not
    // its lower-case key.
    place.FailField(field, "names '" + path + "', which is no " + kind.type + " of the game's resources" +
                               DescriptionReading::DidYouMean(path, paths));
}

int64_t FindAnyResourceAssetPathID(const GameDescription& game, const std::string& path)
{
    const std::string wanted = StringToLower(path);
    for (const ResourceAssetKind& kind : ResourceAssetKinds())
    {
        const std::vector<std::string> paths = kind.paths(game);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            if (StringToLower(paths[i]) == wanted)
                return kind.pathID(game, i);
        }
    }
    return 0;
}

// With 2 text assets, texture 0 gets 2 + 0 + 1 = 3, right after the last text asset's 2.
int64_t TextureAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size()) + int64_t(index) + 1;
}

int64_t MeshAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size() + game.textures.size() + index) + 1;
}

int64_t RenderTextureAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size() + game.textures.size() + game.meshes.size() + index) + 1;
}

int64_t ShaderAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size() + game.textures.size() + game.meshes.size() + game.renderTextures.size() +
                   index) +
           1;
}

int64_t SpriteAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size() + game.textures.size() + game.meshes.size() + game.renderTextures.size() +
                   game.shaders.size() + index) +
           1;
}

// The last function that adds up the list sizes itself; the kinds after it start from its result.
int64_t MaterialAssetPathID(const GameDescription& game, size_t index)
{
    return int64_t(game.textAssets.size() + game.textures.size() + game.meshes.size() + game.renderTextures.size() +
                   game.shaders.size() + game.sprites.size() + index) +
           1;
}

// An index equal to the list's size gives the ID just past its last asset, which is where the next
// kind starts. With 5 assets before the materials and 4 materials, billboard 0 gets 5 + 4 + 1 =
// 10. The functions below chain in the same way, so the order of the calls is the order of the
// file.
int64_t BillboardAssetPathID(const GameDescription& game, size_t index)
{
    return MaterialAssetPathID(game, game.materials.size()) + int64_t(index);
}

int64_t PhysicMaterialAssetPathID(const GameDescription& game, size_t index)
{
    return BillboardAssetPathID(game, game.billboards.size()) + int64_t(index);
}

int64_t AnimationClipAssetPathID(const GameDescription& game, size_t index)
{
    return PhysicMaterialAssetPathID(game, game.physicMaterials.size()) + int64_t(index);
}

int64_t AudioClipAssetPathID(const GameDescription& game, size_t index)
{
    return AnimationClipAssetPathID(game, game.animationClips.size()) + int64_t(index);
}

int64_t FontAssetPathID(const GameDescription& game, size_t index)
{
    return AudioClipAssetPathID(game, game.audioClips.size()) + int64_t(index);
}

// A mixer takes ObjectCount() IDs rather than one, so the counts of the mixers before it are added
// up. If the mixers start at 10 and count 4 and 3 objects, mixer 1 gets 14, and index 2, the
// list's size, gives 17 for the first movie texture.
int64_t AudioMixerAssetPathID(const GameDescription& game, size_t index)
{
    int64_t pathID = FontAssetPathID(game, game.fonts.size());
    for (size_t i = 0; i < index && i < game.audioMixers.size(); ++i)
        pathID += int64_t(game.audioMixers[i].ObjectCount());
    return pathID;
}

int64_t AudioMixerGroupPathID(const GameDescription& game, const std::string& groupPath)
{
    for (size_t i = 0; i < game.audioMixers.size(); ++i)
    {
        const AudioMixerAssetDescription& mixer = game.audioMixers[i];
        for (size_t g = 0; g < mixer.groupNames.size(); ++g)
            if (groupPath == mixer.path + "/" + mixer.groupNames[g])
                return AudioMixerAssetPathID(game, i) + 1 + int64_t(g);
    }
    return 0;
}

int64_t MovieTextureAssetPathID(const GameDescription& game, size_t index)
{
    return AudioMixerAssetPathID(game, game.audioMixers.size()) + int64_t(index);
}

// Returns -1 for a missing texture because 0 is a valid index, unlike the path ID lookups.
int FindTextureIndex(const GameDescription& game, const std::string& path)
{
    const std::string key = StringToLower(path);
    for (size_t i = 0; i < game.textures.size(); ++i)
        if (StringToLower(game.textures[i].path) == key)
            return int(i);
    return -1;
}

int64_t MovieSoundClipPathID(const GameDescription& game, size_t index)
{
    return MovieTextureAssetPathID(game, game.movieTextures.size()) + int64_t(index);
}

// One ID is set aside for each movie's sound clip, whether or not the movie has sound. With 2
// movies at 17 and 18, the clips have 19 and 20, and 2D physics material 0 gets 21.
int64_t PhysicsMaterial2DAssetPathID(const GameDescription& game, size_t index)
{
    return MovieSoundClipPathID(game, game.movieTextures.size()) + int64_t(index);
}

int64_t AnimatorControllerAssetPathID(const GameDescription& game, size_t index)
{
    return PhysicsMaterial2DAssetPathID(game, game.physicsMaterials2D.size()) + int64_t(index);
}
