/*
 * Derives packed vertex offsets and strides by adding up the sizes of the channels set in a mask.
 */
#include "Runtime/GfxDevice/VertexChannelLayout.h"

namespace
{
const uint32_t kChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 8, 8, 16};
}

uint32_t GetVertexChannelSize(ShaderChannel channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kChannelSizes[channel] : 0;
}

uint32_t GetVertexChannelOffset(uint32_t channelMask, ShaderChannel channel)
{
    uint32_t offset = 0;
    for (int c = 0; c < channel && c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            offset += kChannelSizes[c];
    return offset;
}

// Passing the channel count sums every channel present: position and colour give 12 + 4 = 16.
uint32_t GetVertexStride(uint32_t channelMask) { return GetVertexChannelOffset(channelMask, kShaderChannelCount); }
