#pragma once
// The records of occlusion portal components and a scene's occlusion settings: plain data the
// description's reader fills and the writers read (OcclusionWriters.h: the JSON form, the reading
// and the stored layout). They are part of the game description (GameDescription.h), which includes
// them; the header includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct OcclusionPortalDescription
{
    bool open = true;
    float center[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
};

struct SceneOcclusionDescription
{
    struct Sight
    {
        int32_t cell = 0;
        std::vector<std::string> through; // portal object names
    };
    struct Cell
    {
        float min[3] = {};
        float max[3] = {};
        std::vector<Sight> sees;
    };
    struct Portal
    {
        std::string object;
        int32_t cells[2] = {0, 0};
    };
    struct Renderer
    {
        std::string object; // empty: no renderer component
        int32_t cell = 0;
        float min[3] = {};
        float max[3] = {};
    };
    bool hasGrid = false;
    int32_t columns = 0, rows = 0, reach = 1;
    float cellSize = 10, height = 10;
    float origin[3] = {0, 0, 0};
    std::vector<Cell> cells;
    std::vector<Portal> portals;
    std::vector<Renderer> renderers;
};
