#pragma once
// Helpers that prepare texture levels for upload when the source cannot go to the API as it is:
// level sizes, stepping through mip levels, and decoding block-compressed (DXT) levels into
// 32-bit RGBA. The device layer sits below the texture layer, so it carries these few decoders
// itself.
#include <cstdint>
#include <vector>

// Bytes of one level of the format (block formats round up to whole 4 x 4 blocks); 0 for a
// format the GL devices do not upload.
int GLTextureLevelSize(int format, int width, int height);
bool IsGLCompressedTextureFormat(int format);
// The current level's size; width and height are halved for the next level, each at least 1.
int AdvanceMipLevelSize(int format, int& width, int& height);

// Decodes one DXT1, DXT3 or DXT5 level into RGBA32 rows of the real width (outRowBytes) in
// `buffer`, which is sized for at least 4 x 4 pixels, as a level's blocks cover. False for
// another format.
bool PrepareTextureConversionBuffer(int width, int height, int sourceFormat, const uint8_t* source,
                                    std::vector<uint8_t>& buffer, int& outRowBytes);
// Decodes the 4 x 4 block of the format at `block` into 16 RGBA32 pixels, rows top first.
void DecodeDXTBlock(int format, const uint8_t* block, uint8_t (&pixels)[16][4]);
