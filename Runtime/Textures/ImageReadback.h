#pragma once
#include <cstdint>
// What the texture layer does for the devices below it: reading a device's target back into an
// image, and decoding compressed levels a driver cannot take (the hooks GfxDeviceHooks::
// readPixelsIntoImage and decompressTextureLevel, which RegisterTextureClasses installs).
class ImageReference;

// Asks `read` for the rectangle (floats for an image of a float or half format, else bytes, or
// bytes when floats are refused) and converts the pixels into the image at (destX, destY),
// clipped to it. False when the image holds no pixels, the rectangle is empty or nothing was read.
bool ReadPixelsIntoImage(ImageReference& image, int destX, int destY, int width, int height, void* context,
                         bool (*read)(void* context, int format, void* pixels));

// Decodes one level of a block-compressed format into width x height RGBA bytes (the texture
// layer's decoders: DXT and ETC, ETC1 as the ETC2 colour blocks it is a subset of); false for a
// format it cannot decode. The hook GfxDeviceHooks::decompressTextureLevel.
bool DecompressTextureLevelToRGBA32(int format, int width, int height, const uint8_t* source, uint8_t* rgba32);
