#pragma once
// The record of a scene's navigation mesh: the walkable geometry as boxes, the agent and bake
// settings, the baked links, and the baked result (filled once the scene is read). Plain data the
// description's reader fills and the writers read (NavMeshWriters.h); it is part of the game
// description (GameDescription.h), which includes it.
#include <cstdint>
#include <vector>

struct SceneNavMeshDescription
{
    struct Box
    {
        float min[3] = {0, 0, 0};
        float max[3] = {1, 1, 1};
        uint8_t area = 0;
        bool walkable = true; // the top is walkable; the sides never are
    };
    struct Link
    {
        float start[3] = {0, 0, 0};
        float end[3] = {0, 0, 0};
        bool bidirectional = true;
        uint8_t area = 2;
    };
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 1.0f / 6.0f;
    float cellHeight = 0.1f;
    int32_t tileSize = 48; // cells per tile side
    std::vector<Box> boxes;
    std::vector<Link> links;

    // The baked result: tileSize (metres), agent height, radius, climb, cell size; the blobs.
    float bakedParams[5] = {};
    std::vector<std::vector<uint8_t>> bakedTiles;
};
