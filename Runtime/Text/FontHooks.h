#pragma once
// What a font needs from the layers above it, filled in by the player at start-up (main
// thread): the texel width of a stored texture, which converts the glyphs of a legacy grid font
// (unfilled, such a font converts as one without texture: pixel scale 1); and the scripts' word
// that a dynamic font's texture was rebuilt (the managed `Font.textureRebuilt` event), given
// once per outermost rebuild after every text mesh was refilled (unfilled, nothing is told).
class Font;
struct FontHooks
{
    int (*textureDataWidth)(int textureInstanceID);
    void (*textureRebuilt)(Font& font);
};

FontHooks& GetFontHooks();
