#pragma once
// Fonts among the game's resources: each TrueType or OpenType file named in the description
// becomes a dynamic font (its glyphs rendered by the player as texts need them).
//   "fonts": [{"file": "Fonts/Sans.ttf", "path": "Fonts/Sans", "size": 32, "style": "bold",
//              "lineSpacing": 40, "fallbackNames": ["DejaVu Sans"], "characters": "dynamic"}]
// The file is read and opened with FreeType when the description is read: a file that is
// missing or that FreeType cannot open is a fault naming the description, the font, its path and
// the file. The ascent, and the line spacing when not given, come from the face at the size.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/FontRecords.h"

struct GameDescription;
class SerializedFileWriter;

void ReadFontAssets(const DescriptionReading::json& given, GameDescription& game);
bool ReadFontFiles(const std::string& descriptionPath, GameDescription& game, std::string& error);
// The resource path's font, or -1.
int FontAssetIndex(const GameDescription& game, const std::string& path);
// A text component's "font": the resource path of one of the game's fonts (empty, and fontIndex
// left, for the default font); a path no font has is a fault naming the field.
void ReadFontReference(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                       const GameDescription& game, std::string& font, int& fontIndex);
void WriteFontAssets(const GameDescription& game, SerializedFileWriter& file);
