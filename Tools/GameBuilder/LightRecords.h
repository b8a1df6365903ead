#pragma once
// The records of light components and a scene's light probes: plain data the description's reader
// fills and the writers read (LightWriters.h: the JSON form, the reading and the stored layout).
// They are part of the game description (GameDescription.h), which includes them; the header
// includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/Hash128.h"

struct LightComponentDescription
{
    bool enabled = true;
    int32_t type = 2; // 0 spot, 1 directional, 2 point
    float color[4] = {1, 1, 1, 1};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    int32_t renderMode = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t shadows = 0; // 0 none, 1 hard, 2 soft
    int32_t shadowResolution = -1;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    bool drawHalo = false;
    std::string cookie;       // the cookie's resource path as given, empty for none
    int32_t cookieIndex = -1; // the cookie's index among the game's textures, -1 for none
    float cookieSize = 10.0f;
};

// One cell of the stored tetrahedralisation.
struct LightProbeCellDescription
{
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    float matrix[3][4] = {};
};

struct LightProbesDescription
{
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 27>> coefficients;
    std::vector<std::array<int32_t, 4>> tetrahedra;
    // Computed from the above when read.
    std::vector<LightProbeCellDescription> cells;
    std::vector<std::array<float, 3>> hullRays; // one per probe (zero for inner probes)
    // Set by the realtime GI bake (RealtimeGIWriters.h): the probes are one probe set of realtime
    // GI under this hash (zero: none).
    Hash128 realtimeProbeSet;
};

// A terrain's baked probes for its trees (TreeProbeSets.h): one probe a tree, in the terrain's
// tree order, stored after the scene's own probes outside their tetrahedralisation, found by the
// player through the hash that the terrain's scene mapping entry carries.
struct TreeProbeSetDescription
{
    size_t object = 0; // the terrain's object in the scene
    Hash128 hash;
    bool mappedByRealtimeGI = false; // the terrain's realtime GI entries already carry the hash
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 27>> coefficients;
};
