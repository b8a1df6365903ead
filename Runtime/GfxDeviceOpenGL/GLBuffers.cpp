// Vertex and index buffers (GL buffer objects, or client memory in mode 4), vertex arrays and
// drawing for the OpenGL device.
#include <algorithm>
#include <bit>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace
{
// Indexed by GfxPrimitiveType, so the order has to follow that enum. DrawBuffers draws a value
// past the end as triangles.
const GLenum kGLTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Indexed by a channel's format in the vertex layout. DrawBuffers reads a format past the end as
// GL_FLOAT.
const GLenum kGLChannelFormats[] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};

// What GL takes as the address of a byte in a buffer: an offset into a bound buffer object, a
// pointer into client memory.
template<class Buffer> const void* BufferAddress(const Buffer& buffer, size_t offset)
{
    // Name 0 means the bytes live in client memory. For offset 12 a buffer object gives the
    // address value 12, client memory gives data() + 12.
    if (buffer.name != 0)
        return reinterpret_cast<const void*>(uintptr_t(offset));
    return buffer.client.data() + offset;
}

GLenum BufferUsage(int mode) { return mode == kGfxBufferModeStatic ? GL_STATIC_DRAW : GL_STREAM_DRAW; }

// Primitives drawn from n indices or vertices.
int PrimitiveCount(GfxPrimitiveType topology, int n)
{
    // Leftover indices that do not complete a primitive are not counted: 7 indices make 2
    // triangles, 1 quad or 3 lines, but 5 strip triangles or 6 strip lines. The strips clamp at 0
    // because a count of 0 or 1 would otherwise go negative.
    switch (topology)
    {
        case kPrimitiveTriangles: return n / 3;
        case kPrimitiveTriangleStrip: return std::max(n - 2, 0);
        case kPrimitiveQuads: return n / 4;
        case kPrimitiveLines: return n / 2;
        case kPrimitiveLineStrip: return std::max(n - 1, 0);
        case kPrimitivePoints: return n;
        default: return 0;
    }
}
}

VertexDeclaration* GfxDeviceGL::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDecl(layout);
}

// Binds only when the name differs from the mirror, the device's record of what is bound to that
// target. Target and mirror must belong together, and code that changes the binding elsewhere has
// to correct the mirror, or a needed bind is skipped. Name 0 unbinds, which client memory pointers
// require.
void GfxDeviceGL::BindBuffer(GLenum target, int& mirror, GLuint name)
{
    if (int(name) != mirror)
    {
        GetGLFunctions().BindBuffer(target, name);
        mirror = int(name);
    }
}

// Gives the buffer its mode, size and contents in one of three ways: refill an object of the same
// mode and size, use client memory for kGfxBufferModeOpenGLDynamic, or create a new object. Null
// data only reserves the storage.
template<class Buffer>
void GfxDeviceGL::UpdateBuffer(Buffer& buffer, GLenum target, int& mirror, int mode, size_t bytes, const void* data)
{
    // A write still open would otherwise outlive the storage it points into.
    if (buffer.mapped)
        EndBufferWrite(buffer, target, mirror);
    // A 4096-byte buffer updated with 4096 bytes in the same mode keeps its object and name, so
    // vertex arrays that point at it stay valid. Another size or mode falls through to new
    // storage.
    if (buffer.name != 0 && mode == buffer.GetMode() && bytes == buffer.GetCapacity())
    {
        // Same storage: fill it through a mapping.
        if (data != nullptr)
            if (void* out = BeginBufferWrite(buffer, target, mirror, 0, 0))
            {
                memcpy(out, data, bytes);
                EndBufferWrite(buffer, target, mirror);
            }
        // With null data the old contents stay as they are.
        return;
    }
    const GLFunctions& gl = GetGLFunctions();
    // Taken before the resize, so that only the grown tail is zeroed when there is no data: going
    // from 64 to 96 bytes clears bytes 64 to 95. It is 0 when the buffer was a GL object, and then
    // the whole array is cleared.
    const size_t oldSize = buffer.client.size();
    buffer.SetModeAndSize(mode, bytes);
    if (buffer.name != 0)
    {
        // Deleting a bound buffer makes GL bind 0. If the mirror kept the old name and the new
        // object received that same name, BindBuffer would skip the bind.
        if (int(buffer.name) == mirror)
            mirror = 0;
        // Needs the old name, so it has to run before the name is set to 0.
        ForgetVertexArraysOf(buffer.name);
        gl.DeleteBuffers(1, &buffer.name);
        buffer.name = 0;
    }
    if (mode == kGfxBufferModeOpenGLDynamic)
    {
        m_LastArrays.valid = false; // the client array may move
        buffer.client.resize_uninitialized(bytes);
        if (data != nullptr)
            memcpy(buffer.client.data(), data, bytes);
        else if (bytes > oldSize)
            memset(buffer.client.data() + oldSize, 0, bytes - oldSize);
        // Flushing concerns GL mappings only; client memory has none.
        buffer.explicitFlush = false;
        return;
    }
    // clear() alone would keep the allocation, and the bytes now live in the GL object.
    buffer.client.clear();
    buffer.client.shrink_to_fit();
    gl.GenBuffers(1, &buffer.name);
    InvalidateBufferBindingsOutsideFrame();
    BindBuffer(target, mirror, buffer.name);
    gl.BufferData(target, GLsizeiptr(bytes), data, BufferUsage(mode));
    // A non-static buffer created without data is expected to be filled by later writes, and those
    // then invalidate and flush explicitly. The choice lasts as long as the object, since a refill
    // of the same size does not come back here.
    buffer.explicitFlush = data == nullptr && mode != kGfxBufferModeStatic;
}

// Opens a range for writing and returns its address, or null when the buffer has no data, the
// range does not fit or the mapping fails. The caller must write the whole range, as its old
// contents may be discarded, must not read from it, and must finish with EndBufferWrite.
template<class Buffer>
void* GfxDeviceGL::BeginBufferWrite(Buffer& buffer, GLenum target, int& mirror, size_t offset, size_t bytes)
{
    if (!buffer.HasData())
    {
        printf_console("GL: attempt to use null buffer\n");
        return nullptr;
    }
    // GL allows one mapping per buffer at a time, so an open write is finished first.
    if (buffer.mapped)
        EndBufferWrite(buffer, target, mirror);
    const size_t capacity = buffer.GetCapacity();
    // Zero bytes stands for "up to the end": offset 64 in 256 bytes gives 192. The min keeps an
    // offset past the end from wrapping round; it yields 0, which is refused below.
    if (bytes == 0)
        bytes = capacity - std::min(offset, capacity);
    // Subtracts instead of adding offset and bytes, because that sum could overflow; the first
    // test ensures that the subtraction cannot. In 256 bytes, 100 bytes at 200 fail since only 56
    // remain.
    if (offset > capacity || bytes > capacity - offset || bytes == 0)
    {
        printf_console("GL: a buffer write of %zu bytes at %zu does not fit the buffer's %zu bytes\n", bytes, offset,
                       capacity);
        return nullptr;
    }
    buffer.mappedOffset = offset;
    buffer.mappedSize = bytes;
    if (buffer.name == 0)
    {
        // No GL call is needed, but the flag keeps the pairing with EndBufferWrite the same for
        // both kinds of storage.
        buffer.mapped = true;
        return buffer.client.data() + offset;
    }
    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    InvalidateBufferBindingsOutsideFrame();
    BindBuffer(target, mirror, buffer.name);
    const bool whole = offset == 0 && bytes == capacity;
    // The explicit-flush access bits below carry no invalidation, so the old bytes are given up
    // here. That lets the driver supply fresh memory instead of waiting for draws that still read
    // the old.
    if (caps.gl.hasInvalidateSubdata && buffer.explicitFlush)
    {
        if (whole)
            gl.InvalidateBufferData(buffer.name);
        else
            gl.InvalidateBufferSubData(buffer.name, GLintptr(offset), GLsizeiptr(bytes));
    }
    void* mapping = nullptr;
    // MapBufferRange returns the address of the range itself. MapBuffer returns the start of the
    // whole buffer, so its branch adds the offset.
    if (caps.gl.hasMapBufferRange)
    {
        // Explicit flushing takes precedence over both invalidations. Without it, a write over all
        // 4096 bytes of a buffer discards the buffer, while 512 bytes at 1024 discard only that
        // range and leave the rest intact.
        const GLbitfield access = GL_MAP_WRITE_BIT | (buffer.explicitFlush ? GL_MAP_FLUSH_EXPLICIT_BIT
                                                      : whole              ? GL_MAP_INVALIDATE_BUFFER_BIT
                                                                           : GL_MAP_INVALIDATE_RANGE_BIT);
        mapping = gl.MapBufferRange(target, GLintptr(offset), GLsizeiptr(bytes), access);
    }
    else if (void* base = gl.MapBuffer(target, GL_WRITE_ONLY))
        mapping = static_cast<uint8_t*>(base) + offset;
    if (mapping == nullptr)
    {
        printf_console("GL: a buffer could not be mapped for writing\n");
        // The mapped flag was never set, so a later EndBufferWrite returns without unmapping.
        buffer.mappedSize = 0;
        return nullptr;
    }
    buffer.mapped = true;
    return mapping;
}

// Finishes the open write, and does nothing when none is open. It binds the buffer again because
// flush and unmap act on whatever the target has bound, which may have changed since the write
// began.
template<class Buffer> void GfxDeviceGL::EndBufferWrite(Buffer& buffer, GLenum target, int& mirror)
{
    if (!buffer.HasData())
    {
        printf_console("OPENGL: attempt to use null buffer\n");
        return;
    }
    if (!buffer.mapped)
        return;
    if (buffer.name != 0)
    {
        const GLFunctions& gl = GetGLFunctions();
        InvalidateBufferBindingsOutsideFrame();
        BindBuffer(target, mirror, buffer.name);
        // The flush offset counts from the start of the mapping, not of the buffer. For 512 bytes
        // mapped at 1024, offset 0 and size 512 cover exactly bytes 1024 to 1535.
        if (buffer.explicitFlush && GetGraphicsCaps().gl.hasMapBufferRange)
            gl.FlushMappedBufferRange(target, 0, GLsizeiptr(buffer.mappedSize));
        gl.UnmapBuffer(target);
    }
    buffer.mapped = false;
    buffer.mappedOffset = buffer.mappedSize = 0;
}

// Frees the GL object and the buffer itself, so the pointer is dead afterwards. The two delete
// methods take the buffer off the live list before they call this.
template<class Buffer> void GfxDeviceGL::DestroyBuffer(Buffer* buffer, GLenum target, int& mirror)
{
    if (buffer->mapped)
        EndBufferWrite(*buffer, target, mirror);
    if (buffer->name != 0)
    {
        if (int(buffer->name) == mirror)
            mirror = 0;
        ForgetVertexArraysOf(buffer->name);
        GetGLFunctions().DeleteBuffers(1, &buffer->name);
    }
    KAVRI_DELETE(buffer, kMemGfxDevice);
}

// The new buffer has no storage yet; UpdateIndexBuffer supplies it, and until then writes are
// refused. Registration is undone by DeleteIndexBuffer.
IndexBuffer* GfxDeviceGL::CreateIndexBuffer()
{
    IndexBufferGL* buffer = KAVRI_NEW(IndexBufferGL, kMemGfxDevice)();
    RegisterIndexBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGL::CreateVertexBuffer()
{
    VertexBufferGL* buffer = KAVRI_NEW(VertexBufferGL, kMemGfxDevice)();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGL::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    // The cast relies on the buffer having come from this device's CreateIndexBuffer. Target and
    // mirror are passed as a pair, here and in the wrappers below.
    UpdateBuffer(static_cast<IndexBufferGL&>(buffer), GL_ELEMENT_ARRAY_BUFFER, m_State.elementArrayBuffer, mode, bytes,
                 data);
}

void GfxDeviceGL::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer(static_cast<VertexBufferGL&>(buffer), GL_ARRAY_BUFFER, m_State.arrayBuffer, mode, bytes, data);
}

void* GfxDeviceGL::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginBufferWrite(static_cast<IndexBufferGL&>(buffer), GL_ELEMENT_ARRAY_BUFFER, m_State.elementArrayBuffer,
                            offset, bytes);
}

void* GfxDeviceGL::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginBufferWrite(static_cast<VertexBufferGL&>(buffer), GL_ARRAY_BUFFER, m_State.arrayBuffer, offset, bytes);
}

// The size argument is not used: the flush covers the whole range opened by BeginWriteIndices,
// however much was written.
void GfxDeviceGL::EndWriteIndices(IndexBuffer& buffer, size_t)
{
    EndBufferWrite(static_cast<IndexBufferGL&>(buffer), GL_ELEMENT_ARRAY_BUFFER, m_State.elementArrayBuffer);
}

void GfxDeviceGL::EndWriteVertices(VertexBuffer& buffer, size_t)
{
    EndBufferWrite(static_cast<VertexBufferGL&>(buffer), GL_ARRAY_BUFFER, m_State.arrayBuffer);
}

void GfxDeviceGL::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked first, because DestroyBuffer frees the object that holds the links.
    m_IndexBuffers.Remove(buffer);
    DestroyBuffer(static_cast<IndexBufferGL*>(buffer), GL_ELEMENT_ARRAY_BUFFER, m_State.elementArrayBuffer);
}

void GfxDeviceGL::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    m_VertexBuffers.Remove(buffer);
    DestroyBuffer(static_cast<VertexBufferGL*>(buffer), GL_ARRAY_BUFFER, m_State.arrayBuffer);
}

void GfxDeviceGL::DeleteLiveBuffers()
{
    // Each deletion removes the head from the list, so the loops end when both lists are empty.
    while (m_IndexBuffers.head != nullptr)
        DeleteIndexBuffer(static_cast<IndexBuffer*>(m_IndexBuffers.head));
    while (m_VertexBuffers.head != nullptr)
        DeleteVertexBuffer(static_cast<VertexBuffer*>(m_VertexBuffers.head));
}

DynamicVBO* GfxDeviceGL::CreateDynamicVBO()
{
    // Client memory: immediate-style geometry is drawn straight from client arrays.
    return KAVRI_NEW(DynamicVBO, kMemGfxDevice)(*this, kGfxBufferModeOpenGLDynamic, size_t(0), size_t(0));
}

// Drops the records that refer to a buffer object about to be deleted. No real stride is -1, so
// the next SetVertexArray for such a target cannot match and issues its pointer call again.
void GfxDeviceGL::ForgetVertexArraysOf(GLuint name)
{
    m_LastArrays.valid = false;
    // A new buffer may get the deleted one's name: the arrays must be pointed again.
    for (DeviceStateGL::VertexArray& array : m_State.arrays)
        if (array.buffer == name)
            array.stride = -1;
}

// Points one vertex array at its data and enables it, calling GL only when something differs from
// the recorded state.
void GfxDeviceGL::SetVertexArray(int target, GLuint buffer, GLint size, GLenum type, GLsizei stride,
                                 const void* pointer)
{
    DeviceStateGL::VertexArray& array = m_State.arrays[target];
    // The enabled flag is not compared, so a record must not go on matching after its array has
    // been disabled.
    if (array.buffer == buffer && array.size == size && array.type == type && array.stride == stride &&
        array.pointer == pointer)
        return;
    if (target == kGLTargetTexCoordUnspecified)
    {
        printf_console("Warning: unspecified texcoord bound\n");
        return;
    }
    array.buffer = buffer;
    array.size = size;
    array.type = type;
    array.stride = stride;
    array.pointer = pointer;
    const GLFunctions& gl = GetGLFunctions();
    // GL ties the pointer to the buffer bound at the time of the pointer call, so the bind must
    // come first. For client memory this binds 0; otherwise GL would read the address as an
    // offset.
    BindBuffer(GL_ARRAY_BUFFER, m_State.arrayBuffer, buffer);
    // Compares with 1 rather than testing for 0, so a state that is not known to be on is enabled
    // too.
    const bool enable = array.enabled != 1;
    array.enabled = 1;
    switch (target)
    {
        case kGLTargetVertex:
            gl.VertexPointer(size, type, stride, pointer);
            if (enable)
                gl.EnableClientState(GL_VERTEX_ARRAY);
            break;
        case kGLTargetColor:
            gl.ColorPointer(size, type, stride, pointer);
            if (enable)
                gl.EnableClientState(GL_COLOR_ARRAY);
            break;
        case kGLTargetNormal:
            gl.NormalPointer(type, stride, pointer);
            if (enable)
                gl.EnableClientState(GL_NORMAL_ARRAY);
            break;
        default:
            if (target < kGLTargetAttrib0)
            {
                // Selects the unit that both the pointer and the enable below act on: the third
                // texture coordinate target selects GL_TEXTURE2.
                gl.ClientActiveTexture(GLenum(GL_TEXTURE0 + target - kGLTargetTexCoord0));
                gl.TexCoordPointer(size, type, stride, pointer);
                if (enable)
                    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            else
            {
                const GLuint index = GLuint(target - kGLTargetAttrib0);
                // GL_TRUE normalizes integer formats, so an unsigned byte of 255 reaches the
                // shader as 1.0. Float data is unaffected.
                gl.VertexAttribPointer(index, size, type, GL_TRUE, stride, pointer);
                if (enable)
                    gl.EnableVertexAttribArray(index);
            }
            break;
    }
}

// Turns off the arrays whose bit is not set in usedTargets, so that a draw does not read through
// pointers left by an earlier layout. Arrays recorded as off cost no GL call.
void GfxDeviceGL::DisableUnusedVertexArrays(uint32_t usedTargets)
{
    const GLFunctions& gl = GetGLFunctions();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Units and attributes beyond the driver's limits are skipped below, since naming them would
    // raise a GL error.
    const int texCoords = std::clamp(caps.maxTexCoords, 0, 8);
    const int attributes = std::clamp(caps.gl.maxVertexAttribs, 0, 16);
    for (int target = 0; target < kGLTargetCount; ++target)
    {
        DeviceStateGL::VertexArray& array = m_State.arrays[target];
        if ((usedTargets & (1u << target)) || array.enabled == 0)
            continue;
        if (target == kGLTargetTexCoordUnspecified)
            continue;
        if (target >= kGLTargetTexCoord0 && target < kGLTargetAttrib0)
        {
            if (target - kGLTargetTexCoord0 >= texCoords)
                continue;
            gl.ClientActiveTexture(GLenum(GL_TEXTURE0 + target - kGLTargetTexCoord0));
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        else if (target >= kGLTargetAttrib0)
        {
            if (target - kGLTargetAttrib0 >= attributes)
                continue;
            gl.DisableVertexAttribArray(GLuint(target - kGLTargetAttrib0));
        }
        else
            gl.DisableClientState(target == kGLTargetVertex  ? GL_VERTEX_ARRAY
                                  : target == kGLTargetColor ? GL_COLOR_ARRAY
                                                             : GL_NORMAL_ARRAY);
        // Clears the recorded pointer along with the array, then marks it as known to be off so
        // the next pass skips it.
        array = DeviceStateGL::VertexArray();
        array.enabled = 0;
    }
}

// Sets the vertex arrays for the layout and streams, then issues one GL draw per range. The set-up
// is skipped when the declaration, channels and streams equal those of the last draw.
void GfxDeviceGL::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                              const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                              const ChannelAssigns& channels)
{
    const GLFunctions& gl = GetGLFunctions();
    // The same layout as the last draw, with nothing changed since: the arrays are set.
    LastArrays& last = m_LastArrays;
    // The valid flag is tested first: it is set only when the streams fitted into last.streams,
    // which keeps the comparison within that array. Buffers are compared by pointer, so a change
    // of their GL object has to clear the flag.
    const bool sameArrays = last.valid && last.decl == decl && last.streamCount == streamCount &&
                            last.channels == channels &&
                            std::equal(streams, streams + streamCount, last.streams,
                                       [](const VertexStreamSource& a, const VertexStreamSource& b) {
                                           return a.buffer == b.buffer && a.stride == b.stride;
                                       });
    uint32_t used = 0;
    if (sameArrays && last.constantWhite)
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f); // SetColor may have changed it since
    if (!sameArrays)
        last.constantWhite = false;
    if (!sameArrays && decl != nullptr)
    {
        const VertexChannelsLayout& layout = GetGLDeclarationLayout(decl);
        // Visits the set bits from lowest to highest, clearing one per turn: a map of 1101 in
        // binary gives targets 0, 2 and 3. That order is why the loop can stop at the first target
        // out of range.
        for (uint32_t targets = channels.GetTargetMap(); targets != 0; targets &= targets - 1)
        {
            const int target = std::countr_zero(targets);
            if (target >= kGLTargetCount)
                break;
            const ShaderChannel source = channels.GetSourceForTarget(target);
            if (source < 0 || source >= kShaderChannelCount)
                continue;
            const VertexChannelsLayout::Channel& entry = layout.channels[source];
            if (entry.dimension == 0)
            {
                // A mesh without the channel: colour reads constant white.
                if (target == kGLTargetColor)
                {
                    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
                    last.constantWhite = true;
                }
                continue;
            }
            // A target skipped here stays out of the used bits, and its array is disabled after
            // the loop.
            if (entry.stream >= streamCount || streams[entry.stream].buffer == nullptr)
                continue;
            const VertexBufferGL& buffer = static_cast<const VertexBufferGL&>(*streams[entry.stream].buffer);
            if (!buffer.HasData())
                continue;
            SetVertexArray(target, buffer.name, entry.dimension,
                           entry.format < std::size(kGLChannelFormats) ? kGLChannelFormats[entry.format] : GL_FLOAT,
                           GLsizei(streams[entry.stream].stride), BufferAddress(buffer, entry.offset));
            used |= 1u << target;
        }
    }
    if (!sameArrays)
    {
        // Runs after the loop, when the used bits are complete. Without a declaration they are 0,
        // and the enabled arrays are turned off.
        DisableUnusedVertexArrays(used);
        // More streams than the record can hold leave it invalid, so such draws set their arrays
        // each time.
        last.valid = streamCount <= int(std::size(last.streams));
        last.decl = decl;
        last.channels = channels;
        last.streamCount = streamCount;
        std::copy(streams, streams + std::min<int>(streamCount, int(std::size(last.streams))), last.streams);
    }
    BeforeDrawCall();

    const IndexBufferGL* indexBuffer = static_cast<const IndexBufferGL*>(indices);
    if (indexBuffer != nullptr)
    {
        if (!indexBuffer->HasData())
            return;
        // Client memory indices have name 0, and binding it makes DrawElements take the address as
        // a pointer.
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_State.elementArrayBuffer, indexBuffer->name);
    }
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // The unsigned cast turns a negative topology into a large number, which the bounds test
        // then catches.
        const GLenum topology =
            unsigned(range.topology) < std::size(kGLTopologies) ? kGLTopologies[range.topology] : GL_TRIANGLES;
        int drawn;
        if (indexBuffer != nullptr)
        {
            // Indices are 16 bits wide, so firstIndex 6 starts at byte 12.
            gl.DrawElements(topology, GLsizei(range.indexCount), GL_UNSIGNED_SHORT,
                            BufferAddress(*indexBuffer, size_t(range.firstIndex) * 2));
            drawn = int(range.indexCount);
        }
        else
        {
            gl.DrawArrays(topology, GLint(range.firstVertex), GLsizei(range.vertexCount));
            drawn = int(range.vertexCount);
        }
        if (m_Stats.collecting)
        {
            const int primitives = PrimitiveCount(range.topology, drawn);
            m_Stats.draw.calls++;
            m_Stats.draw.tris += primitives;
            m_Stats.draw.trisSent += primitives;
            m_Stats.draw.verts += int(range.vertexCount);
            // Three ranges count as three calls but one batch.
            if (i == 0)
                m_Stats.draw.batches++;
        }
    }
}
