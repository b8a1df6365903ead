#pragma once
// The records of materials and the material references of components: plain data the description's
// reader fills and the writers read (MaterialAssets.h: the JSON form, the reading and the stored
// layout). They are part of the game description (GameDescription.h), which includes them; the
// header includes no reader or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MaterialTextureDescription
{
    std::string texture; // a texture's resource path, or empty for none
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
};

struct MaterialAssetDescription
{
    std::string path;   // the resource path; its last part names the material
    std::string shader; // the shader's name
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, std::array<float, 4>>> colors, vectors;
    std::vector<std::pair<std::string, MaterialTextureDescription>> textures;
    std::vector<std::string> keywords;
    int renderQueue = -1;
};

// Where a material named in a description lives, for the components that refer to one.
struct MaterialReference
{
    enum File
    {
        kGameResources,    // "resources.assets"
        kBuiltinResources, // "Resources/kavri default resources"
        kBuiltinExtra      // "Resources/kavri_builtin_extra"
    };
    File file = kGameResources;
    int64_t pathID = 0;
};
