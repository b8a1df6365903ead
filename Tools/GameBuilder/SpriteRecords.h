#pragma once
// The records of sprite assets: plain data the description's reader fills and the writers read
// (SpriteAssets.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h), which includes them; the header includes no reader or writer, so
// the description never reaches one.
#include <cstdint>
#include <string>

struct SpriteAssetDescription
{
    std::string path;    // the resource path; its last part names the sprite
    std::string texture; // the resource path of one of the description's textures
    size_t textureIndex = 0;
    bool wholeTexture = true; // no rectangle given
    float rect[4] = {0, 0, 0, 0};
    float pivot[2] = {0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    int extrude = 0;
    int meshType = 1; // 0 full rectangle, 1 tight
    float border[4] = {0, 0, 0, 0};
};
