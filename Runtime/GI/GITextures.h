#pragma once
// The textures realtime GI writes into: each atlas's irradiance as RGBM in an RGBA32 texture
// (the render loops bind it as "kavri_DynamicLightmap" and decode it with
// "kavri_DynamicLightmap_HDR" = (5, y): value = 5 x alpha^y x rgb, y being 1 in linear space and
// 0.45454547 in gamma space).
#include <cstdint>
#include "External/GIKit/GIKitTypes.h"

class Cubemap;
class Texture2D;

// The RGBM range the decode vector's x gives.
constexpr float kGIRGBMRange = 5.0f;

// A readable width x height texture of the format (4: RGBA32), no mip chain, cleared to zero and
// uploaded, hidden (flags 61), named, of the usage mode; the caller owns it.
Texture2D* CreateGITexture2D(int width, int height, int format, int usageMode, const char* name);

// A readable size x size cube of the format (a mip chain when asked), each level of its six faces
// cleared to zero and uploaded, hidden (flags 61), trilinear (filter mode 2), named "Kavri GI
// cubemap", of the usage mode; the caller owns it. Realtime GI makes no realtime cube maps: it
// serves a kit that asks for one (format 4, usage mode 2, mipmaps).
Cubemap* CreateGICubemap(int size, int format, int usageMode, bool mipmaps);

// The RGBA32 texel (R in the low byte) whose decode with (5, alphaExponent) is the colour as
// nearly as 8 bits allow: the kit's RGBM8 (GIKitOutputs.h) of range 5, which the kit writes
// into the atlases itself.
uint32_t EncodeGIRGBM(const GIKit::Rgb& color, float alphaExponent);
// The colour the render loops' decode gives for an encoded texel.
GIKit::Rgb DecodeGIRGBM(uint32_t texel, float alphaExponent);
