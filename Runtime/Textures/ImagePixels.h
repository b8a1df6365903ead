#pragma once
// Reading and writing single pixels and rectangles of raw image data (rows of
// RowBytesForFormat bytes) as float or 32-bit colours, and bilinear sampling. wrapMode 0
// repeats coordinates outside the image, any other value clamps them. Failures log an error and
// answer false (or white for the single-pixel readers); nothing here throws.
//
// Of the block-compressed formats, the ones CanDecompressTextureFormat names are read through
// the software decoder (TextureDecompression.h); the others log the unsupported-format error.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"

class ImageReference;

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y);
void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& colour);
// u, v in texture space (0..1 covers the image, no half-texel offset).
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, int wrapMode, float u,
                                 float v);
// Read the blockWidth x blockHeight rectangle at (x, y), row by row, into a packed array.
bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out);
bool GetImagePixels32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                      int blockHeight, ColorRGBA32* out);
// Writes the rectangle from `colours`, which holds at least blockWidth x blockHeight entries.
bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight,
                    int arraySize, const ColorRGBAf* colours);

// Decodes the block-aligned area covering the rectangle into a new RGBA32 buffer from
// kMemTempAlloc (the caller frees it) and reports its size; null when the format cannot be
// decoded.
ColorRGBA32* DecompressImageRect(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                                 int blockHeight, int& outWidth, int& outHeight);
