#pragma once
// The records of flare assets and lens flare and halo components: plain data the description's
// reader fills and the writers read (FlareWriters.h: the JSON form, the reading and the stored
// layout). They are part of the game description (GameDescription.h), which includes them; the
// header includes no reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>

struct FlareElementDescription
{
    uint32_t image = 0;
    float position = 0.0f;
    float size = 0.5f;
    float color[4] = {1, 1, 1, 0};
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = true;
    bool fade = true;
};

struct FlareAssetDescription
{
    std::string name;
    std::string texture;       // a game texture's resource path, empty for none
    int32_t textureIndex = -1; // its index among the game's textures
    int32_t textureLayout = 0;
    bool useFog = true;
    std::vector<FlareElementDescription> elements{FlareElementDescription()};
};

struct LensFlareDescription
{
    bool enabled = true;
    std::string flare; // the name of a flare of the scene; empty: none
    float color[4] = {1, 1, 1, 0};
    float brightness = 1.0f;
    float fadeSpeed = 3.0f;
    uint32_t ignoreLayers = 6;
    bool directional = false;
};

struct HaloDescription
{
    bool enabled = true;
    uint8_t color[4] = {128, 128, 128, 255};
    float size = 5.0f;
};
