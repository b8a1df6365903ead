#include "Runtime/Rendering/Drawing/GUITextureScale.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// Usage mode of textures padded on purpose, whose users allow for the padding themselves.
const int kUsageModeAlwaysPadded = 6;

// The part of a padded side that the image covers at the mip level: 1 when the stored side
// vanishes at that level.
float PaddedFraction(int imageSize, int storedSize, int mipLimit)
{
    const int stored = storedSize >> mipLimit;
    return stored < 1 ? 1.0f : float(imageSize >> mipLimit) / float(stored);
}
} // namespace

int GetGUITextureMipLimit(const Texture& texture)
{
    return texture.HasMipMap() ? (Texture::GetMasterTextureLimit() & 31) : 0;
}

bool GetPaddedImageFraction(Texture& texture, Vector2f& fraction)
{
    if (dynamic_pptr_cast<Texture2D>(&texture) == nullptr || texture.GetDimension() != kTexDim2D ||
        texture.IsNPOTAllowed() || texture.GetUsageMode() == kUsageModeAlwaysPadded)
        return false;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height))
        return false;
    const int mipLimit = GetGUITextureMipLimit(texture);
    fraction = Vector2f(PaddedFraction(width, texture.GetGLWidth(), mipLimit),
                        PaddedFraction(height, texture.GetGLHeight(), mipLimit));
    return true;
}

Vector2f GetGUITextureScale(Texture& texture)
{
    Vector2f fraction(1.0f, 1.0f);
    GetPaddedImageFraction(texture, fraction);
    return Vector2f(texture.GetUVScaleX() * fraction.x, texture.GetUVScaleY() * fraction.y);
}
