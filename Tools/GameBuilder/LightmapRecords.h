#pragma once
// The records of a scene's lightmaps: plain data the description's reader fills and the writers
// read (LightmapWriters.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h) and include no reader or writer.
#include <cstdint>
#include <string>
#include <vector>

struct LightmapMapDescription
{
    int32_t lightmapTexture = -1; // index into the game's textures
    int32_t indirectTexture = -1; // -1: none
};

struct SceneLightmapsDescription
{
    int32_t mode = 0;
    std::vector<LightmapMapDescription> maps;
};
