#pragma once
// The built-in GUI skin the player's GUI falls back to when a game sets none of its own: the
// skin asset "GameSkin/GameSkin.guiskin" (a KavriEngine.GUISkin script object) with styles for
// box, button, toggle, label, text field, text area and window, and the small textures its
// styles' backgrounds name, drawn here pixel by pixel.
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileWriter;

// The skin's objects' identifiers in the built-in resources.
constexpr int64_t kBuiltinGUISkinID = 11000;
constexpr int64_t kBuiltinGUISkinScriptID = 12001;

// One texture of the skin: its built-in name, identifier and RGBA32 pixels (bottom row first).
struct BuiltinSkinTexture
{
    std::string name;
    int64_t localIdentifier = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The skin's textures in the order they are written.
const std::vector<BuiltinSkinTexture>& BuiltinSkinTextures();

// Adds the textures, the skin's script asset and the skin to the built-in resources file.
void AddBuiltinGUISkin(SerializedFileWriter& file);
