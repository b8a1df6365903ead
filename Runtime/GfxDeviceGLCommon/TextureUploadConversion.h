#pragma once
// Helpers that prepare texture levels for upload when the source cannot go to the API as it is:
// level sizes, stepping through mip levels, decoding block-compressed (DXT) levels into 32-bit
// RGBA, and converting a level for its usage mode (RGBM decoded, or the RGBA32 layout). The device layer sits below the
// texture layer, so it carries these few decoders itself.
#include <cstdint>
#include <vector>

// Bytes of one level of the format (block formats round up to whole 4 x 4 blocks); 0 for a
// format the GL devices do not upload.
int GLTextureLevelSize(int format, int width, int height);
bool IsGLCompressedTextureFormat(int format);
// The current level's size; width and height are halved for the next level, each at least 1.
int AdvanceMipLevelSize(int format, int& width, int& height);

// Texture usage modes the uploads treat apart: 2 is RGBM-encoded colour, decoded to double-LDR
// with a range of 5 before upload; 1, 4 and 7 go up as RGBA32.
enum
{
    kTextureUsageRGBM = 2,
    kRGBMRange = 5
};
inline bool IsRGBA32UploadUsage(int usageMode) { return usageMode == 1 || usageMode == 4 || usageMode == 7; }

// Decodes one DXT1, DXT3 or DXT5 level into RGBA32 rows of the real width (outRowBytes) in
// `buffer`, which is sized for at least 4 x 4 pixels, as a level's blocks cover; with usage mode
// 2 the RGBM colour is decoded too. False for another format.
bool PrepareTextureConversionBuffer(int width, int height, int sourceFormat, const uint8_t* source,
                                    std::vector<uint8_t>& buffer, int& outRowBytes, int usageMode);
// In place over RGBA32 rows: each colour channel c becomes min(255, c x alpha x range / 510)
// (integer division) and alpha 255.
void DecodeRGBMToDoubleLDRInRGBA32(int width, int height, uint8_t* rgba32, int rowBytes, int range);
// Converts one uncompressed level (rows packed) into the destination format for upload, through
// RGBA32, with usage mode 2's RGBM decoded. Declines (false, nothing written) for usage mode 0
// outside colour space 2, where the level goes up as it is, and for a format without a packed
// layout here (block-compressed, half and float formats).
// Whether ConvertTextureImageForDevice reads the format.
bool CanConvertTextureFormatForUpload(int format);
bool ConvertTextureImageForDevice(const uint8_t* source, int sourceFormat, int width, int height, int destinationFormat,
                                  int usageMode, int colorSpace, std::vector<uint8_t>& destination, int& outRowBytes);
// The same conversion for every usage mode and colour space (a device whose storage format
// differs from the source's converts even plain levels); false for a format without a packed
// layout here.
bool ConvertPackedTextureImage(const uint8_t* source, int sourceFormat, int width, int height, int destinationFormat,
                               int usageMode, std::vector<uint8_t>& destination, int& outRowBytes);
// Decodes the 4 x 4 block of the format at `block` into 16 RGBA32 pixels, rows top first.
void DecodeDXTBlock(int format, const uint8_t* block, uint8_t (&pixels)[16][4]);
