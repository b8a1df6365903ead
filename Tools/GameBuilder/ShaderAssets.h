#pragma once
// Shaders of a game description, placed among the game's resources after the meshes
// ("resources.assets"): scripts and materials find them by the name their text gives.
//
//   "shaders": [
//     {"path": "Shaders/Glow", "file": "Shaders/glow.shader"},
//     {"path": "Shaders/Plain", "builtin": "Unlit-Color"}
//   ]
//
// A shader is a file of shader-language text (relative to the description's folder) or one of
// the engine's built-in shaders by its file name without ".shader" (Runtime/Shaders/Builtin).
// Its text is compiled when the description's files are read; a text with errors is a fault
// naming the description, the shader, the field and the shader's own errors with their lines.
// A shader is written through the engine's own shader class, whose stored form it is.
#include <cstdint>
#include <string>
#include <nlohmann/json_fwd.hpp>
#include "Tools/GameBuilder/ShaderRecords.h"

struct GameDescription;
class SerializedFileWriter;

// Reads the "shaders" array (resource paths must differ from every other resource's).
void ReadShaderAssets(const nlohmann::ordered_json& shaders, GameDescription& game);
// Reads each shader's text and compiles it; false with a one-line error naming the place.
bool ReadShaderAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
// Compiles one text; false with the shader's errors ("line 3: ...", joined by "; ").
bool CompileShaderAssetText(const std::string& text, std::string& shaderName, std::string& errors);

// The shaders at their path IDs.
void WriteShaderAssets(const GameDescription& game, SerializedFileWriter& file);
// One shader object of that text at the path ID (through the engine's shader class); false when
// that class is not the one registered.
bool WriteShaderObject(const std::string& name, const std::string& text, const std::string& pathName, int64_t pathID,
                       SerializedFileWriter& file);
