#pragma once
// Turns graph images into the bytes of a built output: its four channels gathered through the
// channel descriptor into RGBA8 (a value v becomes the byte of clamp(v, 0, 1) x 255 + 0.5,
// truncated), each mip level a 2 x 2 box of the level above (odd sides repeat their last
// row or column), then each level kept as RGBA8 or encoded into S3TC blocks by stb_dxt.
// Levels follow each other from level 0; rows run from y = 0.
#include <cstdint>
#include <functional>
#include <vector>
#include "External/ProceduralKit/GeneratorNodes.h"
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKit
{
// floor(log2(max(width, height))) + 1.
int FullMipCount(int width, int height);
// Bytes of one level and of a chain of `mipCount` levels (0: the full chain) in `format`.
size_t LevelSize(uint8_t format, int width, int height);
size_t ChainSize(uint8_t format, int width, int height, int mipCount);

using GraphImageLookup = std::function<const FloatImage*(uint32_t graphOutputUid)>;
// Level 0 of a built output in RGBA8; every source the descriptor names must be found.
std::vector<uint8_t> GatherChannels(const ChannelDescriptor& channels, const GraphImageLookup& lookup, int width,
                                    int height);
// Writes the whole chain (ChainSize bytes) into `destination`.
void EncodeChain(uint8_t format, const std::vector<uint8_t>& level0, int width, int height, int mipCount,
                 uint8_t* destination);
} // namespace ProceduralKit
