#pragma once
// Reading a device's target back into an image: the texture layer's side of the device hook
// GfxDeviceHooks::readPixelsIntoImage (RegisterTextureClasses installs it).
class ImageReference;

// Asks `read` for the rectangle (floats for an image of a float or half format, else bytes, or
// bytes when floats are refused) and converts the pixels into the image at (destX, destY),
// clipped to it. False when the image holds no pixels, the rectangle is empty or nothing was read.
bool ReadPixelsIntoImage(ImageReference& image, int destX, int destY, int width, int height, void* context,
                         bool (*read)(void* context, int format, void* pixels));
