#pragma once
// The built-in materials of the GUI's textured quads and the 16 x 16 clip texture through which
// immediate-mode drawing is cut to the current clip rectangle: each material is made on first use
// from its built-in shader (hidden, never saved) and kept. Making any of the clipping materials
// makes the clip texture too and publishes it as the global "_GUIClipTexture". Null while a
// shader is missing (the player without its built-in resources).
namespace Kavri
{
class Material;
}
class Texture2D;

// Styles' backgrounds, images, cursors and selections: the texture times the vertex colour,
// times the clip texture's alpha.
Kavri::Material* GetGUIClipMaterial();
// GUI text: the font texture's alpha times the vertex colour, clipped the same way.
Kavri::Material* GetGUIClipTextMaterial();
// Copies without blending ("KavriEngine.GUI::get_blitMaterial").
Kavri::Material* GetGUIBlitMaterial();
// The clip texture: Alpha8, 255 inside, 0 on its one-texel border, clamped; made once.
Texture2D* InitGUIClipTexture();
// The clip texture's alpha at a texel as it is made (tests and the independent checks).
inline int GUIClipTextureAlpha(int x, int y) { return x > 0 && y > 0 && x < 15 && y < 15 ? 255 : 0; }
