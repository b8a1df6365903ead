#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/AnimationClipAssets.h"
#include "Tools/GameBuilder/AudioWriters.h"
#include "Tools/GameBuilder/BillboardAssets.h"
#include "Tools/GameBuilder/FontAssets.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/MeshAssets.h"
#include "Tools/GameBuilder/PhysicsWriters.h"
#include "Tools/GameBuilder/ShaderAssets.h"
#include "Tools/GameBuilder/SpriteAssets.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/AudioMixerAssets.h"
#include "Tools/GameBuilder/MovieTextureAssets.h"

namespace
{
template<class Assets> std::vector<std::string> Paths(const Assets& assets)
{
    std::vector<std::string> paths;
    for (const auto& asset : assets)
        paths.push_back(asset.path);
    return paths;
}
} // namespace

int64_t TextAssetPathID(const GameDescription&, size_t index) { return int64_t(index) + 1; }

const std::vector<ResourceAssetKind>& ResourceAssetKinds()
{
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
