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

// What the bake makes of one system: its GI data files and where its objects lie in its atlas.
struct BakedGISystem
{
    Hash128 inputSystemHash, radiositySystemHash, atlasHash;
    int32_t atlasSize = 0;
    std::vector<size_t> objects;
    std::vector<Hash128> instanceHashes;
    std::vector<std::vector<float>> scaleOffsets; // per object: its second UV set within the system
    std::vector<uint8_t> coreFile, directionalityFile, ecmFile;
    // The kit's further files: input workspace (each object an instance of its run of patches),
    // visibility and albedo material data.
    std::vector<uint8_t> inputWorkspaceFile, visibilityFile, albedoMaterialFile;
};

struct SceneRealtimeGIDescription
{
    std::vector<RealtimeGISystemDescription> systems;
    float indirectScale = 1.0f;
    float bounceScale = 1.0f;
    int32_t cpuUsage = 25;
    std::vector<BakedGISystem> baked; // one per system, in order: system i has atlas i
    // The scene's light probes as the kit's probe set core (its "rpc" file), when it has probes.
    Hash128 probeSetHash;
    std::vector<uint8_t> probeSetCoreFile;
};
