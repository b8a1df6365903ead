/*
 * Supplies what drawing a patch needs from the device: a vertex buffer on loan, a shared index
 * buffer chosen by edge mask, and a vertex declaration matching the pass. Taking a vertex buffer
 * or asking for an index buffer records the device, and Release relies on that record to decide
 * whether the buffers can still be deleted. Vertex buffers out on loan are not tracked here, so
 * their holders must give them back before Release for them to be deleted.
 */
#include "Runtime/Terrain/PatchBuffers.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Terrain/PatchIndexLayouts.h"

PatchBuffers::~PatchBuffers() { Release(); }

VertexBuffer* PatchBuffers::TakeVertexBuffer(GfxDevice& device)
{
    m_Device = &device;
    if (m_FreeVertexBuffers.empty())
        return device.CreateVertexBuffer();
    // The buffer returned last goes out first, with its contents untouched here, so the taker has
    // to fill it with its own patch.
    VertexBuffer* buffer = m_FreeVertexBuffers.back();
    m_FreeVertexBuffers.pop_back();
    return buffer;
}

void PatchBuffers::GiveBackVertexBuffer(VertexBuffer* buffer)
{
    if (buffer != nullptr)
        m_FreeVertexBuffers.push_back(buffer);
}

IndexBuffer* PatchBuffers::GetIndexBuffer(GfxDevice& device, int edgeMask, uint32_t& count)
{
    m_Device = &device;
    // Dropping other bits keeps the mask a valid index into the sixteen-entry tables.
    const int mask = edgeMask & TerrainPatches::kPatchEdgesPlain;
    const std::vector<uint16_t>& indices = TerrainPatches::GetPatchTriangles(mask);
    // A reference to the table slot, so a buffer created below is remembered for later calls.
    IndexBuffer*& buffer = m_IndexBuffers[mask];
    if (buffer == nullptr || buffer->IsStorageLost())
    {
        if (buffer == nullptr)
            buffer = device.CreateIndexBuffer();
        // If creation failed, the slot stays null, null is returned and the next call tries again;
        // count is set regardless, so callers must check the pointer.
        if (buffer != nullptr)
            device.UpdateIndexBuffer(*buffer, kGfxBufferModeStatic, indices.size() * sizeof(uint16_t), indices.data());
        m_IndexCounts[mask] = static_cast<uint32_t>(indices.size());
    }
    count = m_IndexCounts[mask];
    return buffer;
}

VertexDeclaration* PatchBuffers::GetDeclaration(GfxDevice& device, uint32_t channelMask) const
{
    VertexChannelsLayout layout;
    // Stream 0 holds position in bytes 0 to 11, normal in 12 to 23 and uv in 24 to 31; both
    // texture channels read that one uv. These offsets must match PatchVertex.
    const auto set = [&](ShaderChannel channel, uint8_t offset, uint8_t dimension) {
        if ((channelMask & (1u << channel)) != 0)
            layout.channels[channel] = {0, offset, kChannelFormatFloat, dimension};
    };
    set(kShaderChannelVertex, 0, 3);
    set(kShaderChannelNormal, 12, 3);
    set(kShaderChannelTexCoord0, 24, 2);
    set(kShaderChannelTexCoord1, 24, 2);
    // Colours, when a pass reads them, come from the device's white stream.
    if ((channelMask & (1u << kShaderChannelColor)) != 0)
        layout.channels[kShaderChannelColor] = {1, 0, kChannelFormatColor, 4};
    return device.GetVertexDeclaration(layout);
}

void PatchBuffers::Release()
{
    // Buffers of a device that is no longer the current one went with it.
    if (m_Device != nullptr && IsGfxDevice() && &GetGfxDevice() == m_Device)
    {
        for (VertexBuffer* buffer : m_FreeVertexBuffers)
            m_Device->DeleteVertexBuffer(buffer);
        for (IndexBuffer*& buffer : m_IndexBuffers)
            if (buffer != nullptr)
                m_Device->DeleteIndexBuffer(buffer);
    }
    // Also done when the device is gone: the pointers are then dropped without a delete. Emptying
    // the tables makes a repeated Release harmless.
    m_FreeVertexBuffers.clear();
    m_IndexBuffers.fill(nullptr);
    m_IndexCounts.fill(0);
}
