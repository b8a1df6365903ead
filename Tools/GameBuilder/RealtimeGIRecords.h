#pragma once
// The records of a scene's realtime GI: plain data the description's reader fills (and the bake
// completes) and the writers read (RealtimeGIWriters.h: the JSON form, the bake and the stored
// layout). Part of the game description (GameDescription.h); includes no reader or writer.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/Hash128.h"

struct RealtimeGISystemDescription
{
    std::vector<std::string> objectNames; // as named
    std::vector<size_t> objects;          // the scene's objects, resolved
    int32_t texels = 8;                   // texels along each side of an object's square of the atlas
};

// A terrain split into chunks x chunks systems of texels x texels, side by side in an atlas of
// its own.
struct RealtimeGITerrainDescription
{
    std::string objectName;     // as named
    size_t object = 0;          // the scene's object, resolved
    int32_t chunks[2] = {1, 1}; // along x, along z
    int32_t texels = 8;         // texels along each side of a chunk
};

// What the bake makes of one system: its GI data files and where its objects lie in its atlas.
struct BakedGISystem
{
    Hash128 inputSystemHash, radiositySystemHash, atlasHash;
    int32_t atlasSize = 0;
    int32_t atlasIndex = 0, atlasOffsetX = 0, atlasOffsetY = 0;
    bool terrain = false; // a terrain's chunk: its one object is the terrain
    std::vector<size_t> objects;
    std::vector<Hash128> instanceHashes;
    std::vector<std::vector<float>> scaleOffsets; // per object: its second UV set within the system
    std::vector<uint8_t> coreFile, directionalityFile, ecmFile;
    // The kit's further files: input workspace (each object an instance of its run of patches),
    // visibility and albedo material data.
    std::vector<uint8_t> inputWorkspaceFile, visibilityFile, albedoMaterialFile;
};

// An atlas of the baked systems: its first system and, for a terrain's, the chunk counts.
struct BakedGIAtlas
{
    Hash128 hash;
    int32_t size = 0;
    int32_t firstSystem = 0;
    int32_t chunks[2] = {0, 0}; // a terrain's chunks along x and z; 0 for a system of meshes
};

struct SceneRealtimeGIDescription
{
    std::vector<RealtimeGISystemDescription> systems;
    std::vector<RealtimeGITerrainDescription> terrains;
    float indirectScale = 1.0f;
    float bounceScale = 1.0f;
    int32_t cpuUsage = 25;
    // One per system, in order (the systems of meshes, then each terrain's chunks, row by row),
    // and their atlases (each system of meshes one, each terrain one).
    std::vector<BakedGISystem> baked;
    std::vector<BakedGIAtlas> atlases;
    // The scene's light probes as the kit's probe set core (its "rpc" file), when it has probes.
    Hash128 probeSetHash;
    std::vector<uint8_t> probeSetCoreFile;
};

// An entry of the scene mapping outside every system: a terrain whose trees' probe set the
// player finds under the entry's hash.
struct GISceneMappingExtraEntry
{
    int64_t pathID = 0; // the terrain component in the scene's file
    Hash128 instanceHash;
};
