#include "Runtime/GI/GITextures.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int kGIHideFlags = 61;

float Channel(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
} // namespace

Texture2D* CreateGITexture2D(int width, int height, int format, int usageMode, const char* name)
{
    Texture2D* texture = NewTexture2DObject(kCreatedFromCodeAwakeFromLoad, kMemBaseObject);
    texture->SetHideFlags(kGIHideFlags);
    texture->InitTexture(width, height, format, 0, 1);
    texture->SetName(name);
    texture->SetUsageMode(usageMode);
    texture->UnshareTextureData();
    if (uint8_t* data = texture->GetWriteTextureData())
        std::memset(data, 0, size_t(width) * size_t(height) * 4);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

uint32_t EncodeGIRGBM(const GIKit::Rgb& color, float alphaExponent)
{
    const float r = Channel(color.r), g = Channel(color.g), b = Channel(color.b);
    const float largest = std::max(r, std::max(g, b));
    if (largest <= 0.0f)
        return 0;
    // The multiplier the alpha byte stores, as the decode reads it back.
    const float wanted = std::min(1.0f, largest / kGIRGBMRange);
    int alpha = int(std::ceil(std::pow(wanted, 1.0f / alphaExponent) * 255.0f));
    alpha = std::clamp(alpha, 1, 255);
    const float multiplier = kGIRGBMRange * std::pow(float(alpha) / 255.0f, alphaExponent);
    auto byte = [multiplier](float v) {
        return uint32_t(std::clamp(int(std::lround(v / multiplier * 255.0f)), 0, 255));
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | uint32_t(alpha) << 24;
}

GIKit::Rgb DecodeGIRGBM(uint32_t texel, float alphaExponent)
{
    const float multiplier = kGIRGBMRange * std::pow(float(texel >> 24) / 255.0f, alphaExponent);
    return {multiplier * float(texel & 0xFF) / 255.0f, multiplier * float((texel >> 8) & 0xFF) / 255.0f,
            multiplier * float((texel >> 16) & 0xFF) / 255.0f};
}
