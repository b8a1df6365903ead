#pragma once
// A dynamic font's stored glyph texture and material. The texture is a Texture2D in Alpha8 that
// holds the same texels as the font's atlas; the material draws with the built-in "Font.shader"
// (the texture's alpha times the vertex colour) and has the texture as "_MainTex". Renderers
// that draw with the font's material (text meshes) therefore show the glyphs the atlas holds.
// Main thread only.
class Font;
class Texture2D;

// A font texture whose device keeps texture images as the copy to upload stays readable (its
// glyphs are written into its image and re-applied); on any other device its glyphs go straight
// to the device, so the texture class cannot reload it and it is marked unreloadable.
void ApplyFontTextureUploadFlags(Texture2D& texture);

// Makes the texture and material of a dynamic font that lacks them (or whose references do not
// resolve to a texture and a material) and copies the atlas into the texture when the atlas
// changed since the last copy. Fonts that are not dynamic or have no atlas are left alone. A
// font's atlas reset (Font::ResetCachedTexture) runs it, so a dynamic font has both objects from
// its creation or loading on, sized as its atlas. The objects it makes take the font's name and
// hide flags and belong to the font (Font::m_OwnedObjectIDs). Without the texture class
// registered (a program without the texture layer) nothing is made and the atlas serves alone.
void UpdateFontTextureObjects(Font& font);

// Destroys the objects the font made for itself that still exist, and forgets them.
void DestroyOwnedFontObjects(Font& font);
