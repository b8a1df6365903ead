#pragma once
// The records of mesh filter and mesh renderer components, the renderer base every renderer
// component's record derives from, and the meshes they name: plain data the description's reader
// fills and the writers read (RendererWriters.h: the JSON form, the reading and the stored layout).
// They are part of the game description (GameDescription.h), which includes them; the header
// includes no reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/MaterialRecords.h"

// The fields every renderer stores (the renderer base). Each renderer component's record derives
// from it, so the rows the renderers share (RendererFields.h) read into any of them.
struct RendererDescription
{
    bool enabled = true;
    int32_t castShadows = 1;
    bool receiveShadows = true;
    bool useLightProbes = true;
    int32_t reflectionProbeUsage = 1;
    std::string sortingLayer;   // as named; empty for "Default"
    int32_t sortingLayerID = 0; // its unique ID among the game's sorting layers
    int16_t sortingOrder = 0;
    int32_t lightmapIndex = -1;
    float lightmapScaleOffset[4] = {1, 1, 0, 0};
    // Set by the realtime GI bake (RealtimeGIWriters.h): the renderer's atlas and its place there.
    int32_t realtimeLightmapIndex = -1;
    float realtimeLightmapScaleOffset[4] = {1, 1, 0, 0};
    std::vector<std::string> materials;             // as named; empty for a null slot
    std::vector<MaterialReference> materialTargets; // resolved against the game's materials
};

// A mesh renderer stores the renderer base alone.
struct MeshRendererDescription : RendererDescription
{
};

// Where a mesh reference points: a file of the scene's file (0: none) and a path ID there.
struct StoredMeshReference
{
    bool builtin = false; // the engine's built-in resources, else the game's resources file
    int64_t pathID = 0;   // 0: no mesh
};

struct MeshFilterDescription
{
    std::string mesh;           // a primitive's name, a mesh resource path, or empty
    StoredMeshReference target; // resolved against the game's meshes when read
};
