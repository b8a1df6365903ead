#pragma once
// The game's textures: PNG and JPEG files named in the description ("textures"), decoded when
// the description is read and stored as 2D textures in "resources.assets" (after the text
// assets), so that scripts load them with Resources.Load and read their pixels; and its render
// textures ("renderTextures": size, colour format, depth buffer, anti-aliasing), stored after the
// meshes.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

class SerializedFileWriter;

// Reads the "textures" array (settings checked, each fault naming the texture and the field).
void ReadTextureAssets(const DescriptionReading::json& textures, GameDescription& game);
// Decodes the textures' files; false with the description, the texture, the field and the reason.
bool ReadTextureAssetFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
void WriteTextureAssets(const GameDescription& game, SerializedFileWriter& file);
// One texture object of the given name (its pixels already in the format) under that path ID.
void WriteTexture2DObject(const TextureAssetDescription& texture, const std::string& name, int64_t pathID,
                          SerializedFileWriter& file);
// Reads the "renderTextures" array (each fault naming the render texture and the field).
void ReadRenderTextureAssets(const DescriptionReading::json& renderTextures, GameDescription& game);
void WriteRenderTextureAssets(const GameDescription& game, SerializedFileWriter& file);
// The resource path's last part (the asset's name).
std::string ResourceAssetName(const std::string& path);
