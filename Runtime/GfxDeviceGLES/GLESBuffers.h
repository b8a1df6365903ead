#pragma once
// Vertex, index and transform-feedback data in ES buffer objects. A buffer object that a draw of
// the current or the previous frame may still read is never written: the engine's buffer hands it
// to the process-wide manager and takes a fresh or pooled one instead. The manager keeps free
// buffer objects per binding and size and deletes those unused for a while (sooner when large).
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

class BufferManagerGLES;

enum DataBufferBindingGLES
{
    kGLESBindingStaticVertex = 0,
    kGLESBindingDynamicVertex = 1,
    kGLESBindingTransformFeedback = 2,
    kGLESBindingStaticIndex = 3,
    kGLESBindingDynamicIndex = 4,
    kGLESBindingStaticUniform = 5,
    kGLESBindingDynamicUniform = 6,
    kGLESBindingCount = 7
};

// One API buffer object.
class DataBufferGLES
{
public:
    DataBufferGLES(BufferManagerGLES& manager, size_t size, int binding);

    void Upload(size_t size, const void* data);
    void Reallocate(size_t size);
    void EnsureStorage(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t length, GLbitfield access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void RecordRender();

    GLuint GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    int GetBinding() const { return m_Binding; }
    bool HasStorage() const { return m_HasStorage; }
    // Used by a draw in the current or the previous frame.
    bool IsInFlight() const;
    uint32_t GetLastRenderFrame() const { return m_RenderFrame; }

private:
    void Bind();
    void UnbindWhenAsked();

    BufferManagerGLES& m_Manager;
    GLuint m_Name = 0;
    size_t m_Size;
    int m_Binding;
    GLenum m_Target;
    GLenum m_Usage;
    bool m_HasStorage = false;
    uint32_t m_AllocateFrame = 0, m_UploadFrame = 0, m_RenderFrame = 0;
};

class BufferManagerGLES
{
public:
    // The process-wide manager, made on first use.
    static BufferManagerGLES& Get();

    // The smallest pooled buffer of the binding that holds size bytes and is smaller than twice
    // size; else a new one.
    DataBufferGLES* AcquireBuffer(size_t size, int binding);
    // In flight: kept until two frames passed since its last draw; else pooled at once.
    void ReleaseBuffer(DataBufferGLES* buffer);
    // The end of a frame: pending buffers that are no longer in flight go to their pools; every
    // tenth frame the pools are collected.
    void AdvanceFrame();
    // Deletes every pending and pooled buffer (the frame counter stays).
    void ReleaseAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPooledCount(int binding) const;
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    void Collect();
    void Delete(DataBufferGLES* buffer);

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<size_t, DataBufferGLES*> m_Pools[kGLESBindingCount];
};

// What the engine's vertex and index buffers hold on this device.
struct BufferStateGLES
{
    int bindingForIndices = 0; // 0 vertex buffer, 1 index buffer
    int binding = 0;
    size_t size = 0;
    DataBufferGLES* buffer = nullptr;
    std::vector<uint8_t> staging;
    bool mapped = false;
    size_t writeOffset = 0;

    int BindingForMode(int mode) const;
    void EnsureBufferObject(size_t bytes);
    void ReleaseBufferObject();
    void Update(int& currentMode, int mode, size_t bytes, const void* data);
    void* BeginWrite(size_t offset, size_t bytes);
    void EndWrite(int mode, size_t writtenBytes);
};

class VertexBufferGLES final : public VertexBuffer
{
public:
    VertexBufferGLES() { m_State.binding = m_State.BindingForMode(0); }
    ~VertexBufferGLES() override { m_State.ReleaseBufferObject(); }
    void ReleaseStorage() override { m_State.ReleaseBufferObject(); }
    bool IsStorageLost() const override { return m_State.buffer == nullptr; }
    BufferStateGLES& State() { return m_State; }
    int& Mode() { return m_Mode; }
    size_t& Capacity() { return m_Capacity; }

private:
    BufferStateGLES m_State;
};

class IndexBufferGLES final : public IndexBuffer
{
public:
    IndexBufferGLES()
    {
        m_State.bindingForIndices = 1;
        m_State.binding = m_State.BindingForMode(0);
    }
    ~IndexBufferGLES() override { m_State.ReleaseBufferObject(); }
    void ReleaseStorage() override { m_State.ReleaseBufferObject(); }
    bool IsStorageLost() const override { return m_State.buffer == nullptr; }
    BufferStateGLES& State() { return m_State; }
    int& Mode() { return m_Mode; }
    size_t& Capacity() { return m_Capacity; }

private:
    BufferStateGLES m_State;
};
