#pragma once
// Materials of a game description, placed among the game's resources after the sprites
// ("resources.assets"):
//
//   "materials": [
//     {"path": "Materials/Brick", "shader": "Kavri/Diffuse",
//      "colors": {"_Color": [1, 0.5, 0.5, 1]}, "floats": {"_Shininess": 0.2},
//      "vectors": {"_Wind": [1, 0, 0, 0]},
//      "textures": {"_MainTex": {"texture": "Art/Bricks", "scale": [2, 2], "offset": [0, 0.5]}},
//      "keywords": ["BRICK_WORN"], "renderQueue": 2100}
//   ]
//
// The shader is named as its text names it: one of the engine's built-in shaders
// (Runtime/Shaders/Builtin, stored in the built-in resources) or one of the game's "shaders".
// Every property must be one the shader declares, of the kind given (a colour or vector, a float
// or range, a texture); a texture names one of the game's textures by resource path (or null),
// with its scale and offset. Keywords are names; the render queue is -1 (the shader's) or 0 to
// 5000. A fault names the description, the material, the field and what is wrong.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json_fwd.hpp>
#include "Tools/GameBuilder/MaterialRecords.h"

struct GameDescription;
class ObjectDataBuilder;
class SerializedFileWriter;

// Reads the "materials" array (resource paths must differ from every other resource's).
void ReadMaterialAssets(const nlohmann::ordered_json& materials, GameDescription& game);
// Checks every material against its shader's declared properties and the game's textures (after
// the shaders' files are read); false with a one-line error naming the place.
bool CheckMaterialAssets(const std::string& descriptionPath, const GameDescription& game, std::string& error);

// Checks one material against its shader as CheckMaterialAssets does; `place` begins the error
// and ends in "field '" (the field's name and the rule follow).
bool CheckMaterialAgainstShader(const std::string& place, const MaterialAssetDescription& material,
                                const GameDescription& game, std::string& error);

// Where a material's shader is stored: one of the game's shaders (by the name its text gives), else
// a built-in one (in builtinResourcesFile); 0, 0 when neither has it.
void FindMaterialShader(const GameDescription& game, const std::string& shader, int32_t builtinResourcesFile,
                        int32_t& file, int64_t& pathID);

// The materials at their path IDs; builtinResourcesFile is the resources file's external index
// of the built-in resources (for materials of built-in shaders).
void WriteMaterialAssets(const GameDescription& game, int32_t builtinResourcesFile, SerializedFileWriter& file);

// A game's material by resource path (letter case aside) or a built-in material by name
// ("Default-Diffuse", "Sprites-Default"); false when neither has it.
bool ResolveMaterialReference(const GameDescription& game, const std::string& reference, MaterialReference& out);

// The stored fields of one material: the shader pointer, keywords, queue and saved properties
// (floats, colours and vectors, textures with file index and path ID; 0, 0 for none).
struct MaterialObjectFields
{
    std::string name;
    int32_t shaderFile = 0;
    int64_t shaderPathID = 0;
    std::string keywords;
    int renderQueue = -1;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, std::array<float, 4>>> colors;
    struct Texture
    {
        std::string name;
        int32_t file = 0;
        int64_t pathID = 0;
        float scale[2] = {1.0f, 1.0f};
        float offset[2] = {0.0f, 0.0f};
    };
    std::vector<Texture> textures;
};
void WriteMaterialFields(const MaterialObjectFields& fields, ObjectDataBuilder& out);
