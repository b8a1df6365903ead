/*
 * Keeps a table from input slot to mesh channel with two bit masks beside it; Bind and Unbind
 * change the table and the target mask together, and equality compares all three.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include <cstring>

// 0xFF in a slot reads back as -1, kShaderChannelNone.
ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0) { std::memset(m_Channels, 0xFF, sizeof(m_Channels)); }

void ChannelAssigns::Bind(ShaderChannel source, int inputSlot)
{
    if (inputSlot >= 0 && inputSlot < kInputSlotCount)
    {
        m_Channels[inputSlot] = uint8_t(source);
        m_TargetMap |= 1u << inputSlot;
    }
    if (source >= 0 && source < kShaderChannelCount)
        m_SourceMap |= 1u << source;
}

void ChannelAssigns::Unbind(int inputSlot)
{
    if (inputSlot < 0 || inputSlot >= kInputSlotCount)
        return;
    // The source map keeps its bit, as another slot may still read that channel.
    m_TargetMap &= ~(1u << inputSlot);
    m_Channels[inputSlot] = 0xFF;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}
