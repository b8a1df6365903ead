#pragma once
// The records of a scene's navigation mesh and of the navigation components (agent, obstacle,
// off-mesh link). The navigation mesh's record: the walkable geometry (boxes and the scene's
// objects named for it), the agent and bake settings, the baked links, and the baked result
// (filled once the scene and the terrains' height files are read). Plain data the
// description's reader fills and the writers read (NavMeshWriters.h); it is part of the game
// description (GameDescription.h), which includes it.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/TriangleBoxTree.h"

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
    // A scene object whose terrain, mesh collider, mesh or box collider is baked.
    struct SourceObject
    {
        std::string object;
        uint8_t area = 0;
        bool walkable = true; // false: it only blocks
        DescriptionReading::Place place;
    };
    // A terrain the agents' heights follow: where it lies and the game terrain it shows.
    struct Heightmap
    {
        float position[3] = {0, 0, 0};
        int terrainIndex = -1;
    };
    // Walkable triangles the agents' heights follow (world space), with their box tree, and the
    // bounds of them all.
    struct HeightMesh : TriangleBoxTree
    {
        float center[3] = {0, 0, 0};
        float extent[3] = {0, 0, 0};
    };
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float cellSize = 1.0f / 6.0f;
    float cellHeight = 0.1f;
    int32_t tileSize = 48; // cells per tile side
    bool heightMesh = false;
    std::vector<Box> boxes;
    std::vector<SourceObject> objects;
    std::vector<Link> links;

    // The baked result: tileSize (metres), agent height, radius, climb, cell size; the blobs; the
    // terrains and height meshes the agents' heights follow.
    bool baked = false;
    float bakedParams[5] = {};
    std::vector<std::vector<uint8_t>> bakedTiles;
    std::vector<Heightmap> bakedHeightmaps;
    std::vector<HeightMesh> bakedHeightMeshes;
};

struct NavMeshAgentDescription
{
    bool enabled = true;
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;
    float speed = 3.5f;
    float angularSpeed = 120.0f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoTraverseOffMeshLink = true;
    bool autoBraking = true;
    bool autoRepath = true;
    uint32_t areaMask = 0xFFFFFFFFu;
    int32_t obstacleAvoidanceType = 4;
    int32_t avoidancePriority = 50;
};

struct NavMeshObstacleDescription
{
    bool enabled = true;
    int32_t shape = 1; // 0 capsule, 1 box
    float center[3] = {0, 0, 0};
    float size[3] = {1, 2, 1};
    bool carve = false;
    bool carveOnlyStationary = true;
    float moveThreshold = 0.1f;
    float timeToStationary = 0.5f;
};

struct OffMeshLinkDescription
{
    DescriptionReading::Place place; // for faults found when the scene is written
    bool enabled = true;
    std::string start; // game objects' names, empty for none
    std::string end;
    int32_t area = 0;
    float costOverride = -1.0f;
    bool biDirectional = true;
    bool activated = true;
    bool autoUpdatePositions = false;
};
