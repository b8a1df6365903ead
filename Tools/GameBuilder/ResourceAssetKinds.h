#pragma once
// The kinds of asset the resources file ("resources.assets") stores, each named by its class (the
// C# type a script field referencing one is declared with): the game's assets of the kind, named
// by their resource paths, and their path IDs in the file. The resource manager's container and
// scripts' asset fields both find assets through it.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/GameDescription.h"

namespace DescriptionReading
{
class Place;
}

struct ResourceAssetKind
{
    const char* type;                                               // the class, also the C# type
    std::vector<std::string> (*paths)(const GameDescription& game); // the kind's assets, in stored order
    int64_t (*pathID)(const GameDescription& game, size_t index);   // their path IDs in the resources file
};

// Every kind, in the file's order.
const std::vector<ResourceAssetKind>& ResourceAssetKinds();

// The kind whose class is type, or null.
const ResourceAssetKind* FindResourceAssetKind(const std::string& type);

// The path ID of the asset of the kind with the path; 0 when the game has none.
int64_t ResourceAssetPathID(const GameDescription& game, const ResourceAssetKind& kind, const std::string& path);

// The path of the kind's asset with the path, letter case aside (as resources are found); a fault
// naming the field of place, with the closest paths, when the game has none.
std::string FindResourceAssetPath(const GameDescription& game, const ResourceAssetKind& kind, const std::string& path,
                                  const std::string& field, const DescriptionReading::Place& place);

// The path ID of the asset of any kind with the path, letter case aside (resource paths are the
// game's across kinds); 0 when the game has none.
int64_t FindAnyResourceAssetPathID(const GameDescription& game, const std::string& path);

// The path ID of the i-th text asset (text assets come first in the file).
int64_t TextAssetPathID(const GameDescription& game, size_t index);

// The path IDs of each kind's assets in the resources file, kind after kind in the file's order.
// The textures at the path IDs that follow the text assets', in the description's order.
int64_t TextureAssetPathID(const GameDescription& game, size_t index);
// The index among the game's textures of the one with that path (letter case ignored); -1: none.
int FindTextureIndex(const GameDescription& game, const std::string& path);
// The path ID of the i-th mesh in the resources file (after the text assets).
int64_t MeshAssetPathID(const GameDescription& game, size_t index);
// The render textures at the path IDs that follow the meshes', in the description's order.
int64_t RenderTextureAssetPathID(const GameDescription& game, size_t index);
// The path ID of the i-th shader in the resources file (after the meshes).
int64_t ShaderAssetPathID(const GameDescription& game, size_t index);
// The path ID of the i-th sprite in the resources file (after the meshes).
int64_t SpriteAssetPathID(const GameDescription& game, size_t index);
// The path ID of the i-th material in the resources file (after the sprites).
int64_t MaterialAssetPathID(const GameDescription& game, size_t index);
// The path ID of the i-th billboard in the resources file (after the materials).
int64_t BillboardAssetPathID(const GameDescription& game, size_t index);
int64_t PhysicMaterialAssetPathID(const GameDescription& game, size_t index);
int64_t AnimationClipAssetPathID(const GameDescription& game, size_t index);
int64_t AudioClipAssetPathID(const GameDescription& game, size_t index);
int64_t FontAssetPathID(const GameDescription& game, size_t index);
// The mixer object's path ID; its groups follow it, then its snapshots.
int64_t AudioMixerAssetPathID(const GameDescription& game, size_t index);
// The path ID of "<mixer path>/<group name>", 0 when there is none.
int64_t AudioMixerGroupPathID(const GameDescription& game, const std::string& groupPath);
int64_t MovieTextureAssetPathID(const GameDescription& game, size_t index);
// The path ID of the sound clip of movie texture `index` (after every movie texture; only movies
// with Vorbis sound have one).
int64_t MovieSoundClipPathID(const GameDescription& game, size_t index);
// After the movies' sound clips.
int64_t PhysicsMaterial2DAssetPathID(const GameDescription& game, size_t index);
// The path ID of the i-th animator controller (after every 2D physics material). Not a
// kind of the list: scripts have no class for it; Animators refer to it.
int64_t AnimatorControllerAssetPathID(const GameDescription& game, size_t index);
