#pragma once
// The packed vertex layout of a channel mask: the channels present, in channel order, at their
// standard sizes (position 12, normal 12, colour 4, four texture coordinates 8 each, tangent
// 16 bytes).
#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssigns.h"

uint32_t GetVertexChannelSize(ShaderChannel channel);
// Byte offset of the channel in a vertex of the mask (the channel itself need not be present).
uint32_t GetVertexChannelOffset(uint32_t channelMask, ShaderChannel channel);
uint32_t GetVertexStride(uint32_t channelMask);
