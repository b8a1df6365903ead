#pragma once
// Vertex and index buffer objects. Back-ends create them; each links itself into its device's
// list of live buffers so that a device reset can release their API storage.
#include <cstddef>
#include <cstdint>

class GfxBufferBase
{
public:
    virtual ~GfxBufferBase();
    // Releases the API storage (device reset); the owner re-creates it on next use.
    virtual void ReleaseStorage() = 0;
    // True when the storage was lost and must be filled again.
    virtual bool IsStorageLost() const = 0;

    int32_t GetMode() const { return m_Mode; }
    size_t GetCapacity() const { return m_Capacity; }

    // Intrusive links of the device's list (null when not listed).
    GfxBufferBase* m_ListPrev = nullptr;
    GfxBufferBase* m_ListNext = nullptr;

protected:
    int32_t m_Mode = 0;    // GfxBufferMode
    size_t m_Capacity = 0; // bytes
};

class VertexBuffer : public GfxBufferBase
{
};
class IndexBuffer : public GfxBufferBase
{
};

// A doubly linked list of buffers, newest first.
struct GfxBufferList
{
    GfxBufferBase* head = nullptr;

    // Links at the head, unlinking first when the buffer is in this list already.
    void Insert(GfxBufferBase* buffer);
    void Remove(GfxBufferBase* buffer);
};
