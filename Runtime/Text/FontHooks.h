#pragma once
// What a font needs from the layers above it, filled in by them at start-up (main thread):
// the texture layer's texel width of a stored texture, and the scripting layer's notice to
// managed code that a font's glyph texture was rebuilt. Unfilled, a legacy grid font converts
// as one without texture (pixel scale 1) and no notice is sent.
class Font;

struct FontHooks
{
    int (*textureDataWidth)(int textureInstanceID);
    void (*textureRebuilt)(Font& font);
};

FontHooks& GetFontHooks();
