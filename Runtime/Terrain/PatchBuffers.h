#pragma once
// The device buffers of one terrain renderer's patches. A drawn patch holds a vertex buffer of
// its 289 vertices (PatchVertex.h) while it stays drawn; a patch that stops being drawn gives its
// buffer back to a free list, from which the next patch that needs one takes it, so buffers are
// recycled rather than deleted and made as patches change level. The sixteen index layouts
// (PatchIndexLayouts.h) are uploaded once each, on first use. A buffer whose contents the device
// lost (a device reset) is refilled on its next draw.
#include <array>
#include <cstdint>
#include <vector>

class GfxDevice;
class IndexBuffer;
class VertexBuffer;
struct VertexDeclaration;

class PatchBuffers
{
public:
    PatchBuffers() = default;
    ~PatchBuffers();
    PatchBuffers(const PatchBuffers&) = delete;
    PatchBuffers& operator=(const PatchBuffers&) = delete;

    // A buffer from the free list, or a new one.
    VertexBuffer* TakeVertexBuffer(GfxDevice& device);
    void GiveBackVertexBuffer(VertexBuffer* buffer);
    // The index buffer of an edge mask, uploaded on first use; its index count in count.
    IndexBuffer* GetIndexBuffer(GfxDevice& device, int edgeMask, uint32_t& count);
    // The vertex declaration for the channels a shader pass reads (a mask of ShaderChannel bits).
    VertexDeclaration* GetDeclaration(GfxDevice& device, uint32_t channelMask) const;
    // Deletes every buffer not held by a patch and every index buffer.
    void Release();

    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }

private:
    GfxDevice* m_Device = nullptr; // the device the buffers were made on
    std::vector<VertexBuffer*> m_FreeVertexBuffers;
    std::array<IndexBuffer*, 16> m_IndexBuffers = {};
    std::array<uint32_t, 16> m_IndexCounts = {};
};
