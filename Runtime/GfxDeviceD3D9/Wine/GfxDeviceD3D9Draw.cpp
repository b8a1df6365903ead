/*
 * Turns engine draw requests into Direct3D 9 calls and owns the life cycle of index and vertex
 * buffers. DrawBuffers binds the geometry, works out which channels and UV sets the pass reads,
 * and calls BeforeDrawCall once before issuing its ranges. BeforeDrawCall chooses between the
 * bound programs and generated fixed-function shaders, fills the constant caches and flushes them.
 * Matrices and colours set earlier therefore reach the device only at the next draw. The
 * bound-shader members mirror the device state to avoid repeated shader changes.
 */
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Buffers.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Combiners.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

// Input slots of fixed-function passes: 0 position, 1 colour, 2 normal, 3 an unspecified texture
// coordinate, 4-11 the texture coordinates of units 0-7.
const int kTexCoordInputSlot0 = 4;

// Primitive type and count of `indexCount` indices (or vertices) of a topology; false for one
// Direct3D 9 cannot draw (quads arrive as triangle pairs).
bool PrimitiveOf(GfxPrimitiveType topology, uint32_t count, D3DPRIMITIVETYPE& type, UINT& primitives)
{
    // Division drops an incomplete trailing primitive: 7 indices of a triangle list give 2
    // triangles. Strips share vertices, so 5 indices of a triangle strip give 3 triangles, and the
    // tests before the subtraction keep counts too small for one primitive from wrapping around as
    // unsigned numbers.
    switch (topology)
    {
        case kPrimitiveTriangles:
            type = D3DPT_TRIANGLELIST;
            primitives = count / 3;
            return true;
        case kPrimitiveTriangleStrip:
            type = D3DPT_TRIANGLESTRIP;
            primitives = count > 2 ? count - 2 : 0;
            return true;
        case kPrimitiveLines:
            type = D3DPT_LINELIST;
            primitives = count / 2;
            return true;
        case kPrimitiveLineStrip:
            type = D3DPT_LINESTRIP;
            primitives = count > 1 ? count - 1 : 0;
            return true;
        case kPrimitivePoints:
            type = D3DPT_POINTLIST;
            primitives = count;
            return true;
        default: return false;
    }
}
}

void GfxDeviceD3D9::SetWorldMatrix(const Matrix4x4f& world) { m_Transform.SetWorldMatrix(world); }

void GfxDeviceD3D9::SetViewMatrix(const Matrix4x4f& view) { m_Transform.SetViewMatrix(view, m_BuiltinParams); }

// Keeps two versions: the matrix as the caller gave it, and m_DeviceProjection, adjusted for the
// texture coordinate convention and the invert flag. Shaders and draws use the adjusted one. The
// adjustment reads m_InvertProjectionMatrix at the time of this call.
void GfxDeviceD3D9::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_Transform.projectionMatrixOriginal = projection;
    m_DeviceProjection = projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinParams.SetMatrix(kShaderMatProj, m_DeviceProjection);
    m_Transform.dirtyFlags |= TransformState::kProjectionDirty;
}

// The product is brought up to date on request, which is why a const getter casts constness away.
// Callers get a reference into m_Transform, so its contents change with later matrix updates.
const Matrix4x4f& GfxDeviceD3D9::GetWorldViewMatrix() const
{
    const_cast<TransformState&>(m_Transform).UpdateWorldViewMatrix(m_BuiltinParams);
    return m_Transform.worldViewMatrix;
}

const Matrix4x4f& GfxDeviceD3D9::GetViewMatrix() const { return m_BuiltinParams.GetMatrix(kShaderMatView); }

namespace
{
// Without a device the update is dropped silently and the buffer keeps its earlier state.
template<class D3D9BufferType, class Base> void UpdateBuffer(Base& buffer, int mode, size_t bytes, const void* data)
{
    if (ApiDevice() != nullptr)
        static_cast<D3D9BufferType&>(buffer).Update(*ApiDevice(), mode, bytes, data);
}

template<class D3D9BufferType, class Base> void* BeginWriteBuffer(Base& buffer, size_t offset, size_t bytes)
{
    // Passing null data to Update asks for storage of the same mode and capacity without supplying
    // contents. The caller then writes through the pointer Lock returns and must finish with the
    // matching EndWrite call, which unlocks the buffer.
    D3D9BufferType& d3d9 = static_cast<D3D9BufferType&>(buffer);
    // A dynamic buffer released by a reset comes back at its next write.
    if (d3d9.IsStorageLost() && ApiDevice() != nullptr)
        d3d9.Update(*ApiDevice(), d3d9.GetMode(), d3d9.GetCapacity(), nullptr);
    return d3d9.Lock(offset, bytes);
}

// The buffer leaves the device's list before it is freed, so the list never holds a dangling
// pointer. The cast back to the Direct3D type makes the delete run on the type that was allocated.
// Null is accepted.
template<class D3D9BufferType, class Base> void DeleteBuffer(GfxBufferList& list, Base* buffer)
{
    if (buffer == nullptr)
        return;
    list.Remove(buffer);
    D3D9BufferType* d3d9 = static_cast<D3D9BufferType*>(buffer);
    KAVRI_DELETE(d3d9, kMemGfxDevice);
}
}

IndexBuffer* GfxDeviceD3D9::CreateIndexBuffer()
{
    // The buffer is created without storage being requested; UpdateIndexBuffer does that. It must
    // be given back through DeleteIndexBuffer, which also takes it out of m_IndexBuffers.
    IndexBufferD3D9* buffer = KAVRI_NEW(IndexBufferD3D9, kMemGfxDevice)();
    RegisterIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceD3D9::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer<IndexBufferD3D9>(buffer, mode, bytes, data);
}

void* GfxDeviceD3D9::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginWriteBuffer<IndexBufferD3D9>(buffer, offset, bytes);
}

void GfxDeviceD3D9::EndWriteIndices(IndexBuffer& buffer, size_t) { static_cast<IndexBufferD3D9&>(buffer).Unlock(); }

void GfxDeviceD3D9::DeleteIndexBuffer(IndexBuffer* buffer) { DeleteBuffer<IndexBufferD3D9>(m_IndexBuffers, buffer); }

VertexBuffer* GfxDeviceD3D9::CreateVertexBuffer()
{
    VertexBufferD3D9* buffer = KAVRI_NEW(VertexBufferD3D9, kMemGfxDevice)();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceD3D9::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer<VertexBufferD3D9>(buffer, mode, bytes, data);
}

void* GfxDeviceD3D9::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginWriteBuffer<VertexBufferD3D9>(buffer, offset, bytes);
}

void GfxDeviceD3D9::EndWriteVertices(VertexBuffer& buffer, size_t) { static_cast<VertexBufferD3D9&>(buffer).Unlock(); }

void GfxDeviceD3D9::DeleteVertexBuffer(VertexBuffer* buffer)
{
    DeleteBuffer<VertexBufferD3D9>(m_VertexBuffers, buffer);
}

VertexDeclaration* GfxDeviceD3D9::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    // The device is handed over before each lookup, so the declaration cache works with the
    // current one.
    m_VertexDeclarations.SetDevice(ApiDevice());
    return m_VertexDeclarations.GetVertexDecl(layout);
}

// Only writes the cache. The first argument is a register number and the count is in registers of
// four floats; FlushConstants sends them on.
void GfxDeviceD3D9::SetVertexConstants(int first, const float* values, int count)
{
    m_VertexConstants.Set(first, values, count);
}

// The colour goes to pixel register c4 for the fixed-function path. With a fragment program set
// the call has no effect, since that program's own constants use the same cache.
void GfxDeviceD3D9::SetColor(const float color[4])
{
    if (m_StagePrograms[kShaderStageFragment] == nullptr)
        m_PixelConstants.Set(4, color, 1);
}

// Prepares shaders and constants for one of three cases: a vertex program, a fixed-function vertex
// shader with a fragment program, or fixed function for both stages. It reads m_DrawChannelMask
// and m_DrawTexCoordSets, so DrawBuffers must set those first. Each path that reaches a draw ends
// in FlushConstants, after the last constant has been written.
void GfxDeviceD3D9::BeforeDrawCall()
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr)
        return;
    if (m_StagePrograms[kShaderStageVertex] != nullptr)
    {
        ApplyBuiltinProgramMatrices();
        FlushConstants();
        return;
    }
    const bool vertexColors = (m_DrawChannelMask & (1u << kShaderChannelColor)) != 0;
    // This word is part of the key of the generated vertex shader: vertex colour flag, number of
    // texture coordinate sets and lighting bits. The UV set chosen for each stage goes in
    // separately as m_DrawTexCoordSets.
    const uint32_t word1 = (vertexColors ? uint32_t(kD3D9FFHasVertexColor) : 0u) |
                           (uint32_t(m_CombinerStageCount) << kD3D9FFTexCoordCountShift) | FixedFunctionLightingBits();
    const D3D9FixedFunctionVertexShader& vertexShader = GetFixedFunctionVertexShader(*dev, m_DrawTexCoordSets, word1);
    // Setting the shader only on a change relies on m_BoundVertexShader matching the device, so
    // code that sets a vertex shader elsewhere must update it too.
    if (vertexShader.shader != m_BoundVertexShader)
    {
        dev->SetVertexShader(vertexShader.shader);
        m_BoundVertexShader = vertexShader.shader;
    }
    // c12-c15: the rows of projection x model-view; c4-c7 the model-view's columns.
    const Matrix4x4f& modelView = GetWorldViewMatrix();
    if (vertexShader.shader == nullptr)
    {
        // The key's program failed to assemble: the API's own transform draws (row vectors, so
        // the column-major matrices go as they are stored; the view adds nothing).
        dev->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(modelView.GetPtr()));
        dev->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(Matrix4x4f::identity.GetPtr()));
        dev->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(m_DeviceProjection.GetPtr()));
    }
    // Matrices are stored by column, so the product is transposed to put one row in each register,
    // and a shader gets each output component from one dot product. The model-view below is
    // uploaded untransposed, which puts its columns in the registers.
    Matrix4x4f mvp;
    MultiplyMatrices4x4(m_DeviceProjection, modelView, mvp);
    Matrix4x4f rows;
    TransposeMatrix4x4(mvp, rows);
    SetVertexConstants(12, rows.GetPtr(), 4);
    SetVertexConstants(4, modelView.GetPtr(), 4);
    const float constants45[4] = {0.0f, 4.0f, 1.0f, 0.5f};
    SetVertexConstants(45, constants45, 1);
    // The inversion is costly, so it is done only for shaders that report using c8-c11.
    if (vertexShader.usedConstants & kD3D9FFUsesInverseMV)
    {
        // Normals go to view space by the inverse transpose: its columns are the inverse's rows.
        Matrix4x4f inverse, inverseRows;
        Matrix4x4f::Invert_Full(modelView, inverse);
        TransposeMatrix4x4(inverse, inverseRows);
        SetVertexConstants(8, inverseRows.GetPtr(), 4);
    }
    // Which lighting registers are written depends on what the chosen shader reports as used, so
    // this has to follow the shader lookup.
    if (word1 & kD3D9FFLighting)
        UploadLightingConstants(vertexShader.usedConstants);
    // Lightmapped stages take the renderer's lightmap scale-offset in place of the texture's.
    for (int stage = 0; stage < m_CombinerStageCount; ++stage)
        if (m_LightmapStageMask & (1u << stage))
            SetVertexConstants(stage, m_BuiltinParams.GetVector(kShaderVecLightmapST).GetPtr(), 1);

    // Fixed-function vertices can feed a fragment program. No vertex program is set on this path,
    // so only the fragment stage receives built-in matrices here.
    if (m_StagePrograms[kShaderStageFragment] != nullptr)
    {
        ApplyBuiltinProgramMatrices();
        FlushConstants();
        return;
    }
    // The pass's combiners; without them the primary colour is drawn.
    const TextureCombinersD3D9* combiners = static_cast<const TextureCombinersD3D9*>(m_BoundCombiners);
    // With no combiners bound, a shader with zero stages is requested. It is told whether a
    // primary colour comes from the vertex stage, which is so with vertex colours or with
    // lighting.
    IDirect3DPixelShader9* pixelShader =
        combiners != nullptr ? combiners->shader
                             : GetTextureCombinerPixelShader(*dev, 0, nullptr, nullptr,
                                                             vertexColors || (word1 & kD3D9FFLighting), false);
    if (pixelShader != m_BoundPixelShader)
    {
        dev->SetPixelShader(pixelShader);
        m_BoundPixelShader = pixelShader;
        // The id is recorded together with the shader, with 0 standing for no combiners.
        m_BoundCombinersId = combiners != nullptr ? combiners->id : 0;
    }
    FlushConstants();
}

// Draws several ranges that share one set of buffers, declaration and channel assignment. A
// missing device, a lost device or an unusable declaration makes the call return before any state
// is touched.
void GfxDeviceD3D9::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                                const ChannelAssigns& channels)
{
    IDirect3DDevice9* dev = ApiDevice();
    const D3D9VertexDeclaration* declaration = AsD3D9VertexDeclaration(decl);
    if (dev == nullptr || m_DeviceLost || declaration == nullptr || declaration->declaration == nullptr)
        return;
    dev->SetVertexDeclaration(declaration->declaration);
    for (int stream = 0; stream < streamCount; ++stream)
    {
        const VertexBufferD3D9* buffer = static_cast<const VertexBufferD3D9*>(streams[stream].buffer);
        // A stream without a buffer is bound to null, which clears whatever an earlier draw left
        // in that slot.
        dev->SetStreamSource(UINT(stream), buffer ? buffer->GetApiBuffer() : nullptr, 0, streams[stream].stride);
    }
    const IndexBufferD3D9* indexBuffer = static_cast<const IndexBufferD3D9*>(indices);
    if (indexBuffer != nullptr)
        dev->SetIndices(indexBuffer->GetApiBuffer());
    // A channel counts only if the mesh supplies it and the pass asks for it. BeforeDrawCall uses
    // this mask to decide whether the shader reads vertex colours.
    m_DrawChannelMask = declaration->channelMask & channels.GetSourceMap();
    // The mesh UV set that feeds each stage's texture coordinates (input slots 4-7).
    m_DrawTexCoordSets = 0;
    // Each stage takes four bits. If stage 0 reads the first UV set and stage 1 the second, the
    // result is 0x10. A stage whose source is not one of the four texture coordinate channels
    // keeps 0, the same value as the first set.
    for (int stage = 0; stage < m_CombinerStageCount; ++stage)
    {
        const ShaderChannel source = channels.GetSourceForTarget(kTexCoordInputSlot0 + stage);
        if (source >= kShaderChannelTexCoord0 && source <= kShaderChannelTexCoord3)
            m_DrawTexCoordSets |= uint32_t(source - kShaderChannelTexCoord0) << (4 * stage);
    }
    // Runs once for all ranges, after the mask and UV sets above are final, because they select
    // the shader.
    BeforeDrawCall();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        D3DPRIMITIVETYPE type;
        UINT primitives;
        // Without an API index buffer the range is drawn straight from the vertices, so the
        // primitive count comes from vertexCount instead of indexCount.
        const bool indexed = indexBuffer != nullptr && indexBuffer->GetApiBuffer() != nullptr;
        // Unsupported topologies and ranges too short for one primitive are skipped, and the
        // remaining ranges are still drawn.
        if (!PrimitiveOf(range.topology, indexed ? range.indexCount : range.vertexCount, type, primitives) ||
            primitives == 0)
            continue;
        HRESULT hr;
        if (indexed)
            hr = dev->DrawIndexedPrimitive(type, INT(range.baseVertex), range.firstVertex, range.vertexCount,
                                           range.firstIndex, primitives);
        else
            hr = dev->DrawPrimitive(type, range.firstVertex, primitives);
        // A failed draw is logged and the loop goes on with the next range.
        if (FAILED(hr))
            printf_console("d3d: failed to draw %u primitives [%s]\n", unsigned(primitives),
                           GetD3D9ErrorString(uint32_t(hr)));
    }
}
