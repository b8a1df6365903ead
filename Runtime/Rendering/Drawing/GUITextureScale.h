#pragma once
// The texture scale a GUI quad binds with its texture. A 2D texture whose non-power-of-two image a
// device without non-power-of-two support stores padded to a larger size shows its image in only
// part of the stored texels: the scale shrinks the quad's 0..1 coordinates onto that part, at the
// mip level the master texture limit uploads. Other textures keep their own UV scale.
#include "Runtime/Foundation/Math/Vector2.h"

class Texture;

// The master texture limit a texture is uploaded with: the global limit (5 bits) for a texture
// with mipmaps, else 0.
int GetGUITextureMipLimit(const Texture& texture);

// True for such a padded image: fraction receives the part of the stored texels (per side) that
// its image covers.
bool GetPaddedImageFraction(Texture& texture, Vector2f& fraction);

// The texture's UV scale, times the padded image's fraction.
Vector2f GetGUITextureScale(Texture& texture);
