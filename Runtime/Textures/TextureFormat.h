#pragma once
// Storage sizes and classification of texture formats, image and mip-chain sizes, and the
// rounding of texture dimensions to what the device can hold. Pure integer arithmetic: nothing
// here allocates or keeps state; only the device-size rules read GraphicsCaps.
//
// Sizes are signed 32-bit byte counts. A size that does not fit (a huge or negative dimension)
// answers 0, as does any unassigned or invalid format, so no caller can allocate an overflowed
// size from these figures; callers that must tell "empty" from "too large" check
// IsImageSizeRepresentable first.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// A positive power of two (a texture side that mip maps and wrapping handle natively).
inline bool IsPowerOfTwoSize(int value) { return value > 0 && (value & (value - 1)) == 0; }

int BytesPerPixelForFormat(int format);
int RowBytesForFormat(int width, int format);

bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format); // image code treats exactly these as opaque blocks
bool IsATCTextureFormat(int format);
bool CanDecompressTextureFormat(int format); // S3TC, ETC2 and ASTC: the software decoder's formats
// The side of an ASTC format's square block footprint (4, 5, 6, 8, 10 or 12; the RGB and RGBA
// forms share their blocks); 0 for every other format.
int ASTCBlockSizeForFormat(int format);
bool HasAlphaTextureFormat(int format);
bool IsHalfFloatTextureFormat(int format);
bool IsFloatTextureFormat(int format);
// Takes a RenderTextureFormat: true for the depth (1) and shadow-map (3) formats.
bool IsDepthRenderTextureFormat(int renderTextureFormat);

int TextureSizeAlignmentForFormat(int format); // 4 for 4x4-block formats that need whole blocks
int TextureSizeMultipleForFormat(int format);  // padding granularity of decompression buffers
int TextureDataPaddingForFormat(int format);   // extra bytes every texture data buffer carries

// Bytes of one image (one mip level); 0 for unassigned formats and for sizes beyond 32 bits.
int CalculateImageSize(int width, int height, int format);
// The same in 64 bits, for the size checks (-1 for negative dimensions or invalid formats).
int64_t CalculateImageSize64(int width, int height, int format);
bool IsImageSizeRepresentable(int width, int height, int format);
// Bytes of the levels before `level` (0 for level < 1 or an empty image).
int CalculateMipMapOffset(int width, int height, int format, int level);
// Bytes of the complete mip chain.
int CalculateImageMipMapSize(int width, int height, int format);
// max(HighestBit(w), HighestBit(h), HighestBit(d)) + 1: 256 x 64 has 9 levels, 0 x 0 none.
int CalculateMipMapCount3D(int width, int height, int depth);

// Index of the highest or lowest set bit; -1 for 0.
int HighestBit(uint32_t value);
int LowestBit(uint32_t value);

// Non-power-of-two support read from GraphicsCaps::npot (0 none, 1 restricted, 2 full):
// mipmapped textures need full support, others restricted or full.
bool IsNPOTTextureAllowed(bool hasMipMaps);
// One texture dimension rounded to the format's block alignment and, without NPOT support, up
// to the next power of two (0 stays 0).
int GetNextAllowedTextureSize(int format, int size, bool hasMipMaps);

// x (>= 0) snapped to the nearest integer when it is within 0.00001 of it; other values, and
// values too large or too small to have a fraction, unchanged.
float SnapFloatToNearInteger(float x);
