#pragma once
// The records of a scene's lightmaps: plain data the description's reader fills and the writers
// read (LightmapWriters.h: the JSON form, the reading and the stored layout). They are part of the
// game description (GameDescription.h), which includes them; the header includes no reader or
// writer, so the description never reaches one.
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
