#pragma once
// The records of billboard assets and billboard renderer components: plain data the description's
// reader fills and the writers read (BillboardAssets.h: the JSON form, the reading and the stored
// layout). They are part of the game description (GameDescription.h), which includes them; the
// header includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/MaterialRecords.h"
#include "Tools/GameBuilder/RendererRecords.h"

struct BillboardAssetDescription
{
    std::string path; // the resource path; its last part names the asset
    float width = 1.0f;
    float bottom = 0.0f;
    float height = 1.0f;
    std::vector<std::array<float, 4>> imageTexCoords; // one atlas rectangle a view
    std::vector<uint8_t> rotated;                     // one flag a view
    std::vector<std::array<float, 2>> vertices;
    std::vector<uint16_t> indices;
    std::string material;             // as named; empty for none
    MaterialReference materialTarget; // resolved against the game's materials
};

// The renderer base (RendererDescription) and the billboard drawn.
struct BillboardRendererDescription : RendererDescription
{
    std::string billboard; // a billboard's resource path, or empty
};
