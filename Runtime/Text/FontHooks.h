#pragma once
// What a font needs from the layers above it, filled in by the player at start-up (main
// thread): the texel width of a stored texture, which converts the glyphs of a legacy grid font.
// Unfilled, such a font converts as one without texture (pixel scale 1).
struct FontHooks
{
    int (*textureDataWidth)(int textureInstanceID);
};

FontHooks& GetFontHooks();
