#pragma once
// What a font needs from the layers above it, filled in by the player at start-up (main
// thread): the texel width of a stored texture, which converts the glyphs of a legacy grid font
// (unfilled, such a font converts as one without texture: pixel scale 1). (Scripts hear of a
// rebuilt font texture through the scripting host: ScriptingHost::FontTextureRebuilt.)
struct FontHooks
{
    int (*textureDataWidth)(int textureInstanceID);
};

FontHooks& GetFontHooks();
