/*
 * Backs the dynamic buffer with plain memory: the constructor creates both buffers and passes them
 * to the base class, the overrides resize and map them, and the destructor deletes them.
 */
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"

NullDynamicVBO::NullDynamicVBO(GfxDevice& device)
    : DynamicVBO(device, kGfxBufferModeDynamic, KAVRI_NEW(MemoryVertexBuffer, kMemGfxDevice)(),
                 KAVRI_NEW(MemoryIndexBuffer, kMemGfxDevice)())
{
}

NullDynamicVBO::~NullDynamicVBO()
{
    // Cast back to the types the constructor created, so that the matching destructors run. The
    // pointers are nulled afterwards because the base destructor runs next and must not see freed
    // buffers.
    KAVRI_DELETE(static_cast<MemoryVertexBuffer*>(m_VertexBuffer), kMemGfxDevice);
    KAVRI_DELETE(static_cast<MemoryIndexBuffer*>(m_IndexBuffer), kMemGfxDevice);
    m_VertexBuffer = nullptr;
    m_IndexBuffer = nullptr;
}

void NullDynamicVBO::ResizeVertexStorage(size_t bytes)
{
    static_cast<MemoryVertexBuffer*>(m_VertexBuffer)->Resize(m_Mode, bytes, nullptr);
}

void NullDynamicVBO::ResizeIndexStorage(size_t bytes)
{
    static_cast<MemoryIndexBuffer*>(m_IndexBuffer)->Resize(m_Mode, bytes, nullptr);
}

void* NullDynamicVBO::MapVertices(size_t offset, size_t bytes)
{
    return static_cast<MemoryVertexBuffer*>(m_VertexBuffer)->Map(offset, bytes);
}

void* NullDynamicVBO::MapIndices(size_t offset, size_t bytes)
{
    return static_cast<MemoryIndexBuffer*>(m_IndexBuffer)->Map(offset, bytes);
}
