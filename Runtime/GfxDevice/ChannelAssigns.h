#pragma once
// Which mesh vertex channel feeds which input slot of a GPU program. Setting a material pass
// returns one; every draw passes it down to the device.
#include <cstdint>

// Mesh vertex channels; -1 = none.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8
};

class ChannelAssigns // 36 bytes
{
public:
    enum
    {
        kInputSlotCount = 28
    };

    ChannelAssigns();

    // Binds the source to the input slot (a slot of -1 binds nothing) and always marks the
    // source channel as used.
    void Bind(ShaderChannel source, int inputSlot);
    void Unbind(int inputSlot);

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    // The channel feeding the slot, or kShaderChannelNone.
    ShaderChannel GetSourceForTarget(int inputSlot) const { return ShaderChannel(int8_t(m_Channels[inputSlot])); }

    bool operator==(const ChannelAssigns& other) const;

private:
    uint32_t m_TargetMap;                // bit t: input slot t is bound
    uint32_t m_SourceMap;                // bit c: mesh channel c is used
    uint8_t m_Channels[kInputSlotCount]; // 255 = unbound
};
