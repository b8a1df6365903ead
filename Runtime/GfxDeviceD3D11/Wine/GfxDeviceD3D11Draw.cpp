/*
 * Implements the drawing half of the Direct3D 11 device: buffers, programs, transforms, constants
 * and draw calls. SetShadersThreadable records each stage's program and unpacks its values into
 * CPU copies of constant buffers. DrawBuffers then picks the input signature and layout, binds
 * streams and indices, and calls BeforeDrawCall before issuing the ranges. BeforeDrawCall sets
 * states and shaders, adds the built-in matrices to the same CPU copies and uploads those that
 * changed. Members recording what is bound let repeated shader, constant buffer, layout and
 * topology binds be skipped, so a bind made elsewhere must keep them in step.
 */
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Buffers.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11InputLayouts.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Programs.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

namespace
{
// Takes the buffer off the device's list before destroying it, so the list never holds a dangling
// pointer. BufferType must be the type the buffer was created as, because the downcast is
// unchecked. Null is ignored.
template<class BufferType, class Base> void DeleteBuffer(GfxBufferList& list, Base* buffer)
{
    if (buffer == nullptr)
        return;
    list.Remove(buffer);
    BufferType* d3d11 = static_cast<BufferType*>(buffer);
    KAVRI_DELETE(d3d11, kMemGfxDevice);
}

// Answers false for a type without a mapping and leaves topology unset, so the caller must test
// the result before reading it; DrawBuffers skips such a range.
bool TopologyOf(GfxPrimitiveType type, D3D11_PRIMITIVE_TOPOLOGY& topology)
{
    switch (type)
    {
        case kPrimitiveTriangles: topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST; return true;
        case kPrimitiveTriangleStrip: topology = D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP; return true;
        case kPrimitiveLines: topology = D3D11_PRIMITIVE_TOPOLOGY_LINELIST; return true;
        case kPrimitiveLineStrip: topology = D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP; return true;
        case kPrimitivePoints: topology = D3D11_PRIMITIVE_TOPOLOGY_POINTLIST; return true;
        default: return false;
    }
}

// Callback handed to CreateGpuProgramForRenderer. The new program is returned whatever Create made
// of the source; SetShadersThreadable asks IsSupported before it binds one. The creation record is
// not used here.
GpuProgram* ReadProgramD3D11(const char* source, GpuProgramCreation&)
{
    ShaderProgramD3D11* program = KAVRI_NEW(ShaderProgramD3D11, kMemShader)();
    program->Create(source);
    return program;
}

// The downcasts are unchecked, so the shader must be of the kind that belongs to the stage. Null
// is a valid argument and turns the stage off; a stage outside the five is ignored.
void SetStageShader(ID3D11DeviceContext& context, int stage, ID3D11DeviceChild* shader)
{
    switch (stage)
    {
        case kShaderStageVertex: context.VSSetShader(static_cast<ID3D11VertexShader*>(shader), nullptr, 0); break;
        case kShaderStageFragment: context.PSSetShader(static_cast<ID3D11PixelShader*>(shader), nullptr, 0); break;
        case kShaderStageGeometry: context.GSSetShader(static_cast<ID3D11GeometryShader*>(shader), nullptr, 0); break;
        case kShaderStageHull: context.HSSetShader(static_cast<ID3D11HullShader*>(shader), nullptr, 0); break;
        case kShaderStageDomain: context.DSSetShader(static_cast<ID3D11DomainShader*>(shader), nullptr, 0); break;
        default: break;
    }
}

// Binds a single slot. The API expects an array of buffer pointers, and the address of the
// by-value parameter serves as an array of one. A null buffer empties the slot.
void SetStageConstantBuffer(ID3D11DeviceContext& context, int stage, UINT slot, ID3D11Buffer* buffer)
{
    switch (stage)
    {
        case kShaderStageVertex: context.VSSetConstantBuffers(slot, 1, &buffer); break;
        case kShaderStageFragment: context.PSSetConstantBuffers(slot, 1, &buffer); break;
        case kShaderStageGeometry: context.GSSetConstantBuffers(slot, 1, &buffer); break;
        case kShaderStageHull: context.HSSetConstantBuffers(slot, 1, &buffer); break;
        case kShaderStageDomain: context.DSSetConstantBuffers(slot, 1, &buffer); break;
        default: break;
    }
}

// Copies bytes into a constant buffer's copy at an offset (nothing outside it), marking it for
// upload when they differ.
template<class Record> void WriteConstant(Record& cb, size_t offset, const void* bytes, size_t size)
{
    // The size is compared with the room left rather than adding offset and size, which could
    // wrap. A write that does not fit is dropped whole: in a 64-byte copy, 32 bytes at offset 48
    // exceed the 16 left and nothing is written. Equal bytes leave the dirty flag alone, which
    // saves an upload.
    if (offset > cb.data.size() || size > cb.data.size() - offset || memcmp(cb.data.data() + offset, bytes, size) == 0)
        return;
    memcpy(cb.data.data() + offset, bytes, size);
    cb.dirty = true;
}

// Writes one value parameter from the packed value buffer into a constant buffer's copy and
// answers the bytes it read: a matrix is a count and that many floats (64 bytes written), an
// integer vector four floats written as integers, any other vector four floats (4 bytes a column).
template<class Record>
size_t WriteValue(const GpuProgramParameters::ValueParameter& value, const uint8_t* source, size_t available,
                  Record& cb)
{
    // A negative register is treated as offset 0. The register index is used directly as a byte
    // offset into the copy.
    const size_t offset = size_t(value.registerIndex < 0 ? 0 : value.registerIndex);
    if (value.isMatrix)
    {
        int32_t count = 0;
        // Too little data is answered by claiming everything that is left. The caller's remainder
        // drops to 0, so the later values of the stage write nothing instead of reading from a
        // misaligned position.
        if (available < 4)
            return available;
        memcpy(&count, source, 4);
        // The number of floats written stops at 16, while the number of bytes consumed follows the
        // stored count, so the next value is still found. A count of 20 writes 64 bytes and
        // consumes 4 + 80 = 84; a negative count writes nothing and consumes 4.
        const size_t floats = count < 0 ? 0 : (count > 16 ? 16 : size_t(count));
        const size_t bytes = 4 + size_t(count < 0 ? 0 : count) * 4;
        if (bytes > available)
            return available;
        WriteConstant(cb, offset, source + 4, floats * 4);
        return bytes;
    }
    if (available < 16)
        return available;
    // Only the columns in use are written, clamped to 1 to 4, so neighbouring constants packed
    // into the same register survive. The source still advances by a full 16 bytes: a 2-column
    // vector writes 8 bytes and consumes 16.
    const size_t columns = value.cols < 1 ? 1 : (value.cols > 4 ? 4 : size_t(value.cols));
    int32_t converted[4];
    // The bytes are copied as they are, so for a float vector the integer array merely carries the
    // float bits.
    memcpy(converted, source, 16);
    if (!value.isFloat)
        for (size_t c = 0; c < columns; ++c)
        {
            float f;
            memcpy(&f, source + c * 4, 4);
            // The conversion truncates toward zero, so 2.9 is stored as the integer 2. The float
            // is fetched with memcpy because the packed source has no guaranteed alignment.
            converted[c] = int32_t(f);
        }
    WriteConstant(cb, offset, converted, columns * 4);
    return 16;
}
}

IndexBuffer* GfxDeviceD3D11::CreateIndexBuffer()
{
    IndexBufferD3D11* buffer = KAVRI_NEW(IndexBufferD3D11, kMemGfxDevice)();
    RegisterIndexBuffer(buffer);
    return buffer;
}

// The device's buffer calls downcast without a check, so they accept only buffers made by this
// device's own create methods.
void GfxDeviceD3D11::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    static_cast<IndexBufferD3D11&>(buffer).Update(mode, bytes, data);
}

void* GfxDeviceD3D11::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    return static_cast<IndexBufferD3D11&>(buffer).BeginWrite(offset, bytes);
}

// The byte count is not passed on; EndWrite works without it. It closes the write opened by
// BeginWriteIndices.
void GfxDeviceD3D11::EndWriteIndices(IndexBuffer& buffer, size_t) { static_cast<IndexBufferD3D11&>(buffer).EndWrite(); }

void GfxDeviceD3D11::DeleteIndexBuffer(IndexBuffer* buffer) { DeleteBuffer<IndexBufferD3D11>(m_IndexBuffers, buffer); }

VertexBuffer* GfxDeviceD3D11::CreateVertexBuffer()
{
    VertexBufferD3D11* buffer = KAVRI_NEW(VertexBufferD3D11, kMemGfxDevice)();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceD3D11::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    static_cast<VertexBufferD3D11&>(buffer).Update(mode, bytes, data);
}

void* GfxDeviceD3D11::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    return static_cast<VertexBufferD3D11&>(buffer).BeginWrite(offset, bytes);
}

void GfxDeviceD3D11::EndWriteVertices(VertexBuffer& buffer, size_t)
{
    static_cast<VertexBufferD3D11&>(buffer).EndWrite();
}

void GfxDeviceD3D11::DeleteVertexBuffer(VertexBuffer* buffer)
{
    DeleteBuffer<VertexBufferD3D11>(m_VertexBuffers, buffer);
}

VertexDeclaration* GfxDeviceD3D11::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDecl(layout);
}

// The factory receives the renderer and the feature level along with ReadProgramD3D11, the
// function that builds this device's program type from the source.
GpuProgram* GfxDeviceD3D11::CreateGpuProgram(const char* source, GpuProgramCreation& output)
{
    return CreateGpuProgramForRenderer(source, m_Renderer, GetGraphicsCaps().d3d11FeatureLevel, output,
                                       &ReadProgramD3D11);
}

// Reports the program accepted by SetShadersThreadable, so a stage whose program was unsupported
// counts as inactive, as does a stage covered only by the fixed-function pair. The range is tested
// before the array is indexed.
bool GfxDeviceD3D11::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_BoundPrograms[shaderStage] != nullptr;
}

// Replaces the programs and constants of all five stages, so a stage with a null program is
// cleared rather than left as it was. Nothing is sent to the context here; the changes reach it in
// BeforeDrawCall. Without a device the previous state stays.
void GfxDeviceD3D11::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParameters* const parameters[kShaderStageCount],
                                          const uint8_t* const buffers[kShaderStageCount],
                                          const uint32_t sizes[kShaderStageCount])
{
    if (GetD3D11Device() == nullptr)
        return;
    for (int stage = kShaderStageVertex; stage <= kShaderStageDomain; ++stage)
    {
        // An unsupported program is handled as if none were given. For the vertex or pixel stage
        // this makes the next draw use the fixed-function pair.
        GpuProgram* program = programs[stage] != nullptr && programs[stage]->IsSupported() ? programs[stage] : nullptr;
        auto* d3d11 = static_cast<ShaderProgramD3D11*>(program);
        m_BoundPrograms[stage] = program;
        if (stage == kShaderStageVertex)
            m_CurrentSignature = d3d11 != nullptr ? d3d11->inputSignature : nullptr;
        // The pointers kept here refer to the caller's parameters, which therefore have to outlive
        // the draws that use them.
        StageConstants& constants = m_StageConstants[stage];
        constants.parameters = d3d11 != nullptr ? parameters[stage] : nullptr;
        constants.matrices = constants.parameters != nullptr ? &constants.parameters->GetBuiltinParams() : nullptr;
        constants.buffers.clear();
        if (constants.parameters == nullptr)
            continue;
        // The packed values: every constant buffer's values in order.
        const uint8_t* values = buffers[stage];
        // A null buffer counts as zero bytes. WriteValue then reads nothing and the constant
        // buffers keep their earlier contents, though they are still listed for binding.
        size_t available = values != nullptr ? sizes[stage] : 0;
        const std::vector<GpuProgramParameters::ConstantBuffer>& constantBuffers =
            constants.parameters->GetConstantBuffers();
        // The position in the list is the API slot, so the order must match the shader's
        // registers. Entries beyond the API's slot limit are left out.
        for (size_t slot = 0; slot < constantBuffers.size() && slot < D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
             ++slot)
        {
            const GpuProgramParameters::ConstantBuffer& description = constantBuffers[slot];
            // Buffers are keyed by name and size, so stages or programs that declare the same pair
            // share one copy, and the last value written wins.
            ConstantBufferD3D11& cb =
                GetConstantBuffer(description.name.index, description.size, description.name.GetName());
            for (const GpuProgramParameters::ValueParameter& value : description.values)
            {
                // The source position runs on from one constant buffer to the next within a stage,
                // so every value has to be consumed in order, even one that does not fit its
                // buffer.
                const size_t read = WriteValue(value, values, available, cb);
                values += read;
                available -= read;
            }
            // Keeps a pointer to an element of m_ConstantBuffers, which relies on that container
            // not moving its elements when others are added.
            constants.buffers.push_back(&cb);
        }
    }
}

// Finds or creates the buffer for a name and size. The lookup itself inserts an entry, so a size
// of zero or less yields one with no API buffer and an empty copy, which WriteConstant leaves
// untouched.
GfxDeviceD3D11::ConstantBufferD3D11& GfxDeviceD3D11::GetConstantBuffer(int name, int size, const char* debugName)
{
    ConstantBufferD3D11& cb = m_ConstantBuffers[{name, size}];
    // The copy is filled below even when creation fails, so a non-empty copy means creation was
    // already tried. A failed buffer is thus not attempted and logged again on each call.
    if (cb.buffer == nullptr && size > 0 && cb.data.empty())
    {
        D3D11_BUFFER_DESC desc = {};
        // Direct3D 11 requires constant buffer widths in multiples of 16, so the size is rounded
        // up: 20 becomes 35 / 16 * 16 = 32. The CPU copy gets the same width, which lets an upload
        // copy it whole.
        desc.ByteWidth = UINT((size + 15) / 16 * 16);
        // Dynamic usage with CPU write access is what permits the discard map in
        // UploadAndBindConstantBuffers.
        desc.Usage = D3D11_USAGE_DYNAMIC;
        desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        const HRESULT hr = GetD3D11Device()->CreateBuffer(&desc, nullptr, &cb.buffer);
        if (FAILED(hr))
        {
            PrintD3D11Failure("create constant buffer", uint32_t(hr));
            cb.buffer = nullptr;
        }
        SetDebugNameD3D11(cb.buffer, debugName);
        cb.data.assign(desc.ByteWidth, 0);
    }
    return cb;
}

// Computes the matrices that the stages ask for and writes them into the CPU copies. Slots are 0
// projection * world-view, 1 world-view, 2 world, 3 inverse world, 4 transposed world-view and 5
// inverse transposed world-view. It must run before the upload, or the draw would use the previous
// object's matrices.
void GfxDeviceD3D11::WriteBuiltinMatrices()
{
    // Which slots any stage uses.
    bool used[BuiltinMatrixParamIndices::kCount] = {};
    for (int stage = kShaderStageVertex; stage <= kShaderStageDomain; ++stage)
        if (const BuiltinMatrixParamIndices* matrices = DrawConstants(stage).matrices)
            for (int slot = 0; slot < 6; ++slot)
                used[slot] |= matrices->slots[slot].registerIndex >= 0;
    Matrix4x4f matrices[6];
    // Brings the cached world-view matrix up to date; the products below read it.
    m_Transform.UpdateWorldViewMatrix(m_BuiltinParams);
    const Matrix4x4f& worldView = m_Transform.worldViewMatrix;
    // Products, inverses and transposes are computed only when a stage wants them. A skipped entry
    // holds no meaningful value, which is harmless because the write loop passes over slots with a
    // negative register.
    if (used[0])
        MultiplyMatrices4x4(m_DeviceProjection, worldView, matrices[0]);
    matrices[1] = worldView;
    if (used[4])
        TransposeMatrix4x4(worldView, matrices[4]);
    if (used[5])
    {
        Matrix4x4f inverse;
        Matrix4x4f::Invert_Full(worldView, inverse);
        TransposeMatrix4x4(inverse, matrices[5]);
    }
    matrices[2] = m_Transform.worldMatrix;
    if (used[3])
        Matrix4x4f::Invert_General3D(m_Transform.worldMatrix, matrices[3]);
    for (int stage = kShaderStageVertex; stage <= kShaderStageDomain; ++stage)
    {
        StageConstants& constants = DrawConstants(stage);
        if (constants.matrices == nullptr)
            continue;
        for (int slot = 0; slot < 6; ++slot)
        {
            const BuiltinMatrixParamIndices::Slot& where = constants.matrices->slots[slot];
            // The buffer index comes from the shader's description, while the list may be shorter,
            // for instance when it was cut at the slot limit. A slot pointing past its end is
            // skipped.
            if (where.registerIndex < 0 || where.constantBuffer < 0 ||
                size_t(where.constantBuffer) >= constants.buffers.size())
                continue;
            ConstantBufferD3D11& cb = *constants.buffers[size_t(where.constantBuffer)];
            // 64 bytes are the 16 floats of a 4x4 matrix. WriteConstant marks the buffer only if
            // they differ, so drawing again with the same transform causes no upload.
            WriteConstant(cb, size_t(where.registerIndex), matrices[slot].GetPtr(), 64);
        }
    }
}

// Sends changed copies to the GPU and binds buffers whose slot holds a different one. A buffer
// shared by two stages is uploaded once, since the first stage clears the dirty flag, and is then
// bound for both. Slots past the stage's own list keep what they had.
void GfxDeviceD3D11::UploadAndBindConstantBuffers()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    for (int stage = kShaderStageVertex; stage <= kShaderStageDomain; ++stage)
    {
        StageConstants& constants = DrawConstants(stage);
        for (size_t slot = 0; slot < constants.buffers.size(); ++slot)
        {
            ConstantBufferD3D11& cb = *constants.buffers[slot];
            D3D11_MAPPED_SUBRESOURCE mapped = {};
            // Discarding gives fresh memory with undefined contents, so the entire copy has to be
            // written, not just the changed part. If the map fails the flag stays set and the next
            // draw tries again.
            if (cb.buffer != nullptr && cb.dirty &&
                SUCCEEDED(context->Map(cb.buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
            {
                memcpy(mapped.pData, cb.data.data(), cb.data.size());
                context->Unmap(cb.buffer, 0);
                cb.dirty = false;
                ++m_Counters.constantBufferUploads;
            }
            if (cb.buffer != m_BoundConstantBuffers[stage][slot])
            {
                SetStageConstantBuffer(*context, stage, UINT(slot), cb.buffer);
                m_BoundConstantBuffers[stage][slot] = cb.buffer;
                ++m_Counters.constantBufferBinds;
            }
        }
    }
}

void GfxDeviceD3D11::ReleaseConstantBuffers()
{
    // Both sets of stage constants hold pointers into m_ConstantBuffers, so they are emptied
    // before the buffers are released and the map is cleared.
    for (StageConstants& constants : m_StageConstants)
        constants = StageConstants();
    for (StageConstants& constants : m_FixedFunctionConstants)
        constants = StageConstants();
    for (auto& entry : m_ConstantBuffers)
        if (entry.second.buffer != nullptr)
            entry.second.buffer->Release();
    m_ConstantBuffers.clear();
}

// Brings the context in line with the recorded state just before drawing. The order matters: the
// shader source is decided first, then constants are written to the CPU copies, and the upload
// comes last so that it includes them.
void GfxDeviceD3D11::BeforeDrawCall()
{
    ID3D11DeviceContext* context = GetD3D11Context();
    if (context == nullptr)
        return;
    ApplySRGBWrite();
    ApplyDepthStencilState();
    ApplyRasterState();
    // Without both a vertex and a pixel program the fixed-function pair draws.
    m_UsingFixedFunction =
        m_BoundPrograms[kShaderStageVertex] == nullptr || m_BoundPrograms[kShaderStageFragment] == nullptr;
    FixedFunctionProgramD3D11* pair = nullptr;
    if (m_UsingFixedFunction)
    {
        // The fog mode is kept apart from the key and copied in before each lookup; otherwise a
        // pair generated for another fog mode could be chosen.
        m_FixedFunctionKey.fogMode = m_FogMode;
        pair = &LookupFixedFunctionProgram(m_FixedFunctionKey);
        ApplyFixedFunctionParams(*pair);
    }
    for (int stage = kShaderStageVertex; stage <= kShaderStageDomain; ++stage)
    {
        auto* program = static_cast<ShaderProgramD3D11*>(m_BoundPrograms[stage]);
        ID3D11DeviceChild* shader = program != nullptr ? program->shader : nullptr;
        // The pair replaces the programs of all stages. Geometry, hull and domain get null, so a
        // leftover program there, or a lone vertex or pixel program, cannot run alongside the
        // pair.
        if (pair != nullptr)
            shader = stage == kShaderStageVertex     ? static_cast<ID3D11DeviceChild*>(pair->vertexShader)
                     : stage == kShaderStageFragment ? static_cast<ID3D11DeviceChild*>(pair->pixelShader)
                                                     : nullptr;
        if (shader != m_BoundShaders[stage])
        {
            SetStageShader(*context, stage, shader);
            m_BoundShaders[stage] = shader;
            ++m_Counters.shaderSets;
        }
    }
    WriteBuiltinMatrices();
    UploadAndBindConstantBuffers();
}

void GfxDeviceD3D11::SetWorldMatrix(const Matrix4x4f& world) { m_Transform.SetWorldMatrix(world); }

void GfxDeviceD3D11::SetViewMatrix(const Matrix4x4f& view) { m_Transform.SetViewMatrix(view, m_BuiltinParams); }

// Keeps the matrix as given and a second one converted to the device's conventions; shaders
// receive the converted one. The conversion uses the texture coordinate and inversion flags as
// they are at this call. The dirty flag tells the transform state that the projection changed.
void GfxDeviceD3D11::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_Transform.projectionMatrixOriginal = projection;
    m_DeviceProjection = projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinParams.SetMatrix(kShaderMatProj, m_DeviceProjection);
    m_Transform.dirtyFlags |= TransformState::kProjectionDirty;
}

// The matrix is brought up to date on demand, hence the const_cast in a const method. The
// reference is to the cached member, so its contents change with later transform updates.
const Matrix4x4f& GfxDeviceD3D11::GetWorldViewMatrix() const
{
    const_cast<TransformState&>(m_Transform).UpdateWorldViewMatrix(m_BuiltinParams);
    return m_Transform.worldViewMatrix;
}

const Matrix4x4f& GfxDeviceD3D11::GetViewMatrix() const { return m_BuiltinParams.GetMatrix(kShaderMatView); }

// Draws ranges that share buffers, declaration and shaders. Without a context or a declaration
// nothing is drawn and no state changes.
void GfxDeviceD3D11::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                                 const ChannelAssigns& channels)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    auto* declaration = reinterpret_cast<VertexDeclarationD3D11*>(decl);
    if (context == nullptr || declaration == nullptr)
        return;
    if (m_BoundPrograms[kShaderStageVertex] == nullptr || m_BoundPrograms[kShaderStageFragment] == nullptr)
    {
        // The fixed-function pair is chosen by the channels too; its signature makes the layout.
        UpdateFixedFunctionKeyFromChannels(m_FixedFunctionKey, channels, GetGraphicsCaps().maxTexCoords);
        m_FixedFunctionKey.fogMode = m_FogMode;
        // BeforeDrawCall looks up the same key again, so the layout chosen here and the shaders
        // bound there come from the same pair.
        m_CurrentSignature = LookupFixedFunctionProgram(m_FixedFunctionKey).inputSignature;
    }
    else
        m_CurrentSignature = static_cast<ShaderProgramD3D11*>(m_BoundPrograms[kShaderStageVertex])->inputSignature;
    // Direct3D 11 checks an input layout against the vertex shader's input signature, so the
    // layout depends on the signature as well as on the declaration.
    ID3D11InputLayout* layout = GetInputLayoutD3D11(*declaration, m_CurrentSignature);
    if (layout != m_BoundInputLayout)
    {
        context->IASetInputLayout(layout);
        m_BoundInputLayout = layout;
        ++m_Counters.inputLayoutSets;
    }
    // Streams are set on every call, without comparing them to earlier ones. A null buffer unbinds
    // its slot, and streams beyond the API's slot count are ignored.
    for (int stream = 0; stream < streamCount && stream < D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++stream)
    {
        const auto* buffer = static_cast<const VertexBufferD3D11*>(streams[stream].buffer);
        ID3D11Buffer* apiBuffer = buffer != nullptr ? buffer->GetApiBuffer() : nullptr;
        const UINT stride = streams[stream].stride;
        const UINT offset = 0;
        context->IASetVertexBuffers(UINT(stream), 1, &apiBuffer, &stride, &offset);
    }
    const auto* indexBuffer = static_cast<const IndexBufferD3D11*>(indices);
    // An index buffer without an API buffer behind it counts as none, and the ranges are then
    // drawn from vertexCount and firstVertex instead. Indices are read as 16-bit values.
    const bool indexed = indexBuffer != nullptr && indexBuffer->GetApiBuffer() != nullptr;
    if (indexed)
        context->IASetIndexBuffer(indexBuffer->GetApiBuffer(), DXGI_FORMAT_R16_UINT, 0);
    // One call serves all ranges, since only topology and draw arguments vary between them.
    BeforeDrawCall();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        D3D11_PRIMITIVE_TOPOLOGY topology;
        if (!TopologyOf(range.topology, topology))
            continue;
        if (int(topology) != m_BoundTopology)
        {
            context->IASetPrimitiveTopology(topology);
            m_BoundTopology = int(topology);
        }
        // Counts of 0 and 1 both mean a single plain draw; the instanced calls are used from 2
        // upwards.
        const UINT instances = range.instanceCount > 1 ? range.instanceCount : 1;
        if (indexed)
        {
            if (instances > 1)
                context->DrawIndexedInstanced(range.indexCount, instances, range.firstIndex, INT(range.baseVertex), 0);
            else
                context->DrawIndexed(range.indexCount, range.firstIndex, INT(range.baseVertex));
        }
        else if (instances > 1)
            context->DrawInstanced(range.vertexCount, instances, range.firstVertex, 0);
        else
            context->Draw(range.vertexCount, range.firstVertex);
    }
}
