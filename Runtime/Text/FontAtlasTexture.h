#pragma once
// The device copy of a dynamic font's glyph atlas: an Alpha8 texture that follows the atlas.
// Drawers (the immediate-mode GUI, text meshes) call UpdateFontAtlasTexture before they draw
// with a font; it uploads the whole atlas after a reset or growth, and otherwise only the
// rectangle of the glyphs added since the last upload. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct FontAtlasImage;

struct FontAtlasTexture
{
    TextureID texture = 0; // made on the first upload
    int width = 0;
    int height = 0;
};

// Brings the texture up to date with the image; returns its ID (0 for an atlas without texels).
TextureID UpdateFontAtlasTexture(GfxDevice& device, FontAtlasImage& image, FontAtlasTexture& target);
void DeleteFontAtlasTexture(GfxDevice& device, FontAtlasTexture& target);
