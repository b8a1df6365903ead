/*
 * Carries engine vertex and index data into GL buffer objects and recycles those objects between
 * frames. A write goes through Update or a BeginWrite and EndWrite pair; both ask
 * EnsureBufferObject for an object large enough that no recent draw uses, then fill it by upload
 * or by mapping. The manager's frame counter is the shared clock: RecordRender stamps a buffer
 * with it, IsInFlight compares against it, and AdvanceFrame moves it on. Draws therefore have to
 * call RecordRender, and the frame end AdvanceFrame, for reuse to be timed correctly.
 */
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

namespace
{
// A pooled buffer goes once frames without a draw plus its size bonus reach this score; the
// bonus grows with size up to 50, so a buffer of 300000 bytes or more goes after 9 frames.
constexpr float kCollectScore = 59.0f;
constexpr float kSizeBonusPerByte = 50.0f / 300000.0f;
constexpr uint32_t kCollectEveryFrames = 10;
}

// Only the GL name is made here; storage comes with the first upload, mapping or EnsureStorage.
// The subtraction may wrap: at frame 0 the stamp is 0xFFFFFFFE, and 0 minus that in 32 bits is 2,
// so IsInFlight still answers false.
DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, size_t size, int binding)
    : m_Manager(manager), m_Size(size), m_Binding(binding),
      // A buffer no draw has used yet is not in flight.
      m_RenderFrame(manager.GetFrame() - 2)
{
    switch (binding)
    {
        case kGLESBindingStaticVertex:
        case kGLESBindingDynamicVertex: m_Target = GL_ARRAY_BUFFER; break;
        case kGLESBindingTransformFeedback: m_Target = kGLES_TRANSFORM_FEEDBACK_BUFFER; break;
        case kGLESBindingStaticIndex:
        case kGLESBindingDynamicIndex: m_Target = GL_ELEMENT_ARRAY_BUFFER; break;
        case kGLESBindingStaticUniform:
        case kGLESBindingDynamicUniform: m_Target = kGLES_UNIFORM_BUFFER; break;
        default:
            printf_console("ERROR: Invalid DataBufferGLES binding: %d", binding);
            printf_console("ERROR: Invalid DataBufferGLES usage: %d", binding);
            m_Target = kGLES_COPY_WRITE_BUFFER;
            break;
    }
    switch (binding)
    {
        case kGLESBindingStaticVertex:
        case kGLESBindingStaticIndex:
        case kGLESBindingStaticUniform: m_Usage = GL_STATIC_DRAW; break;
        case kGLESBindingTransformFeedback: m_Usage = 0x88E6; break; // GL_STATIC_COPY
        default: m_Usage = GL_DYNAMIC_DRAW; break;
    }
    GetGLESFunctions().GenBuffers(1, &m_Name);
}

void DataBufferGLES::Bind() { GetGLESFunctions().BindBuffer(m_Target, m_Name); }

void DataBufferGLES::UnbindWhenAsked()
{
    if (GetGraphicsCapsGLES().unbindBuffersAfterUse)
        GetGLESFunctions().BindBuffer(m_Target, 0);
}

// BufferData replaces the whole storage, so earlier contents are gone and m_Size becomes the new
// size. Null data allocates without filling, which is how Reallocate uses it.
void DataBufferGLES::Upload(size_t size, const void* data)
{
    Bind();
    GetGLESFunctions().BufferData(m_Target, GLsizeiptr(size), data, m_Usage);
    UnbindWhenAsked();
    m_Size = size;
    m_AllocateFrame = m_Manager.GetFrame();
    m_HasStorage = true;
}

void DataBufferGLES::Reallocate(size_t size) { Upload(size, nullptr); }

void DataBufferGLES::EnsureStorage(size_t size)
{
    if (m_HasStorage && m_Size >= size)
        return;
    Reallocate(size);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    // The first write to a buffer without storage. A write covering the full size allocates and
    // fills in one BufferData call; a partial one must allocate m_Size first, because
    // BufferSubData can only write into existing storage.
    if (!m_HasStorage)
    {
        if (offset == 0 && size == m_Size)
        {
            Upload(size, data);
            m_UploadFrame = m_Manager.GetFrame();
            return;
        }
        Reallocate(m_Size);
    }
    if (data)
    {
        Bind();
        GetGLESFunctions().BufferSubData(m_Target, GLintptr(offset), GLsizeiptr(size), data);
        UnbindWhenAsked();
    }
    m_UploadFrame = m_Manager.GetFrame();
}

// Returns null when the entry is missing or the driver refuses. The buffer stays bound while
// mapped; FlushMapped and Unmap bind it again themselves, since other binds may come in between.
void* DataBufferGLES::Map(size_t offset, size_t length, GLbitfield access)
{
    if (!m_HasStorage)
        Reallocate(m_Size);
    Bind();
    KAVRI_GLES_CALLS;
    return gles.MapBufferRange ? gles.MapBufferRange(m_Target, GLintptr(offset), GLsizeiptr(length), access) : nullptr;
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length)
{
    if (!GetGraphicsCapsGLES().hasMapBufferRange)
        return;
    Bind();
    GetGLESFunctions().FlushMappedBufferRange(m_Target, GLintptr(offset), GLsizeiptr(length));
    UnbindWhenAsked();
}

void DataBufferGLES::Unmap()
{
    Bind();
    if (GetGLESFunctions().UnmapBuffer)
        GetGLESFunctions().UnmapBuffer(m_Target);
    UnbindWhenAsked();
    m_UploadFrame = m_Manager.GetFrame();
}

void DataBufferGLES::RecordRender() { m_RenderFrame = m_Manager.GetFrame(); }

// The unsigned difference stays right when the counter wraps. A buffer drawn in frame 5 is in
// flight in frames 5 and 6 and free from frame 7, where 7 - 5 = 2.
bool DataBufferGLES::IsInFlight() const { return uint32_t(m_Manager.GetFrame() - m_RenderFrame) < 2; }

BufferManagerGLES& BufferManagerGLES::Get()
{
    static BufferManagerGLES* s_Manager = KAVRI_NEW(BufferManagerGLES, kMemGfxDevice)();
    return *s_Manager;
}

DataBufferGLES* BufferManagerGLES::AcquireBuffer(size_t size, int binding)
{
    if (binding >= 0 && binding < kGLESBindingCount)
    {
        auto& pool = m_Pools[binding];
        auto found = pool.lower_bound(size);
        // lower_bound gives the smallest pooled size that fits, and the limit keeps small requests
        // from holding large buffers: a request for 1000 bytes takes 1000 to 1999. A request for 0
        // bytes finds nothing below 0 and gets a new buffer.
        if (found != pool.end() && found->first < 2 * size)
        {
            DataBufferGLES* buffer = found->second;
            // Leaving the pool passes ownership to the caller, who gives it back through
            // ReleaseBuffer. The pool key is the size at release, so a buffer must not be resized
            // while pooled.
            pool.erase(found);
            return buffer;
        }
    }
    return KAVRI_NEW(DataBufferGLES, kMemGfxDevice)(*this, size, binding);
}

void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else if (buffer->GetBinding() >= 0 && buffer->GetBinding() < kGLESBindingCount)
        m_Pools[buffer->GetBinding()].emplace(buffer->GetSize(), buffer);
    else
        Delete(buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is examined next.
        // Removal comes before ReleaseBuffer, which cannot append the buffer to m_Pending again
        // because it is no longer in flight.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        ReleaseBuffer(buffer);
    }
    if (m_Frame % kCollectEveryFrames == 0)
        Collect();
}

void BufferManagerGLES::Collect()
{
    for (auto& pool : m_Pools)
        for (auto it = pool.begin(); it != pool.end();)
        {
            DataBufferGLES* buffer = it->second;
            // Example: 60000 bytes earn a bonus of 10, so the buffer goes at the first collection
            // with at least 49 idle frames. For a buffer never drawn, idle time counts from two
            // frames before its creation.
            const float idleFrames = float(uint32_t(m_Frame - buffer->GetLastRenderFrame()));
            const float score = idleFrames + std::min(float(buffer->GetSize()) * kSizeBonusPerByte, 50.0f);
            if (score >= kCollectScore)
            {
                Delete(buffer);
                it = pool.erase(it);
            }
            else
                ++it;
        }
}

void BufferManagerGLES::Delete(DataBufferGLES* buffer)
{
    const GLuint name = buffer->GetName();
    if (name != 0 && GetGLESFunctions().DeleteBuffers)
        GetGLESFunctions().DeleteBuffers(1, &name);
    KAVRI_DELETE(buffer, kMemGfxDevice);
}

// Covers only buffers the manager owns at this moment; those still held by a BufferStateGLES are
// untouched. Pending buffers are deleted without waiting for their frames to pass.
void BufferManagerGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        Delete(buffer);
    m_Pending.clear();
    for (auto& pool : m_Pools)
    {
        for (auto& entry : pool)
            Delete(entry.second);
        pool.clear();
    }
}

size_t BufferManagerGLES::GetPooledCount(int binding) const
{
    return binding >= 0 && binding < kGLESBindingCount ? m_Pools[binding].size() : 0;
}

int BufferStateGLES::BindingForMode(int mode) const
{
    if (bindingForIndices)
        return mode == kGfxBufferModeStatic ? kGLESBindingStaticIndex : kGLESBindingDynamicIndex;
    if (mode == kGfxBufferModeStatic)
        return kGLESBindingStaticVertex;
    // Mode 3 selects transform feedback for vertex buffers only; an index buffer with mode 3 gets
    // the dynamic index binding above.
    return mode == 3 ? kGLESBindingTransformFeedback : kGLESBindingDynamicVertex;
}

void BufferStateGLES::ReleaseBufferObject()
{
    if (buffer)
        BufferManagerGLES::Get().ReleaseBuffer(buffer);
    buffer = nullptr;
}

void BufferStateGLES::EnsureBufferObject(size_t bytes)
{
    // The old contents are not copied into the replacement, so the caller has to write whatever
    // the next draw reads.
    if (buffer && (buffer->GetSize() < bytes || buffer->IsInFlight()))
        ReleaseBufferObject();
    if (!buffer)
        buffer = BufferManagerGLES::Get().AcquireBuffer(bytes, binding);
    // Other bindings get their storage lazily in Upload or Map; a transform-feedback buffer has it
    // as soon as this returns.
    if (binding == kGLESBindingTransformFeedback)
        buffer->EnsureStorage(bytes);
}

void BufferStateGLES::Update(int& currentMode, int mode, size_t bytes, const void* data)
{
    // Pools are kept per binding and a buffer's target and usage are fixed at creation, so a new
    // mode needs another object. The old one returns to the pool of its own binding, not of the
    // new one.
    if (mode != currentMode)
    {
        currentMode = mode;
        binding = BindingForMode(mode);
        ReleaseBufferObject();
    }
    size = bytes;
    EnsureBufferObject(bytes);
    buffer->Upload(0, bytes, data);
}

// Returns where the caller writes, either in mapped memory or in the staging array, and must be
// followed by EndWrite. Zero bytes means the size given to the last Update.
void* BufferStateGLES::BeginWrite(size_t offset, size_t bytes)
{
    if (bytes == 0)
        bytes = size;
    if (GetGraphicsCapsGLES().hasMapBufferRange)
    {
        // A write behind others (the dynamic buffer's ring) needs the storage up to its end.
        EnsureBufferObject(offset + bytes);
        // The unsynchronized flag tells the driver not to wait for the GPU, which relies on
        // EnsureBufferObject having just swapped out a buffer in flight. With explicit flushing,
        // only the range EndWrite flushes is guaranteed to arrive.
        void* pointer = buffer->Map(offset, bytes,
                                    kGLES_MAP_WRITE_BIT | kGLES_MAP_INVALIDATE_BUFFER_BIT |
                                        kGLES_MAP_FLUSH_EXPLICIT_BIT | kGLES_MAP_UNSYNCHRONIZED_BIT);
        // A driver that refuses the mapping gets the data through the staging array instead.
        mapped = pointer != nullptr;
        if (mapped)
            return pointer;
    }
    mapped = false;
    staging.resize(std::max(size, offset + bytes));
    // EndWrite is told only the byte count, so the start of the write is remembered here.
    writeOffset = offset;
    return staging.data() + offset;
}

void BufferStateGLES::EndWrite(int mode, size_t writtenBytes)
{
    if (mapped)
    {
        // The flush offset counts from the start of the mapped range, not of the buffer, hence 0
        // even for a write at a later offset.
        buffer->FlushMapped(0, writtenBytes);
        buffer->Unmap();
        mapped = false;
        return;
    }
    EnsureBufferObject(writeOffset + writtenBytes);
    buffer->Upload(writeOffset, writtenBytes, staging.data() + writeOffset);
    // Swapping with an empty vector frees the memory, which clear would keep. Other modes keep the
    // array for their next write.
    if (mode == kGfxBufferModeStatic)
        std::vector<uint8_t>().swap(staging);
}
