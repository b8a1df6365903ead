/*
 * Creates zeroed textures and converts colours to and from RGBM texels. Both creators keep one
 * order: initialise the storage, unshare the pixel data, clear it, then upload, so the zeros are
 * what gets uploaded. The two converters use the same range, so a colour survives the round trip,
 * to 8-bit precision, when both get the same alpha exponent.
 */
#include "Runtime/GI/GITextures.h"
#include "External/GIKit/GIKitOutputs.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kGIHideFlags = 61;
} // namespace

Texture2D* CreateGITexture2D(int width, int height, int format, int usageMode, const char* name)
{
    Texture2D* texture = NewTexture2DObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(kGIHideFlags);
    texture->InitTexture(width, height, format, 0, 1);
    texture->SetName(name);
    texture->SetUsageMode(usageMode);
    texture->UnshareTextureData();
    // The clear counts four bytes a pixel (4 x 2 pixels take 32 bytes), so the format must be a
    // four-byte one.
    if (uint8_t* data = texture->GetWriteTextureData())
        std::memset(data, 0, size_t(width) * size_t(height) * 4);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Cubemap* CreateGICubemap(int size, int format, int usageMode, bool mipmaps)
{
    Cubemap* cube = NewCubemapObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    cube->SetHideFlags(kGIHideFlags);
    cube->InitTexture(size, size, format, mipmaps ? kTextureInitMipMap : 0, 6);
    cube->SetFilterMode(2);
    cube->SetName("Kavri GI cubemap");
    cube->SetUsageMode(usageMode);
    cube->UnshareTextureData();
    // Each level is cleared through its own image reference, which carries that level's size; a
    // level that gives no image is skipped.
    for (int face = 0; face < 6; ++face)
        for (int mip = 0; mip < cube->CountDataMipmaps(); ++mip)
        {
            ImageReference image;
            if (cube->GetWriteImageReference(&image, face, mip))
                image.ClearImage(ColorRGBA32(0, 0, 0, 0));
        }
    cube->UpdateImageDataDontTouchMipmap();
    return cube;
}

uint32_t EncodeGIRGBM(const GIKit::Rgb& color, float alphaExponent)
{
    return GIKit::EncodeRgbm8(color, kGIRGBMRange, alphaExponent);
}

GIKit::Rgb DecodeGIRGBM(uint32_t texel, float alphaExponent)
{
    return GIKit::DecodeRgbm8(texel, kGIRGBMRange, alphaExponent);
}
