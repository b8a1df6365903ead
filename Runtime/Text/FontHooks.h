#pragma once
// What a font needs from the layers above it, filled in by the player at start-up (main
// thread): the scripts' word that a dynamic font's texture was rebuilt (the managed
// `Font.textureRebuilt` event), given once per outermost rebuild after every text mesh was
// refilled (unfilled, nothing is told).
class Font;
struct FontHooks
{
    void (*textureRebuilt)(Font& font);
};

FontHooks& GetFontHooks();
