/*
 * Binds vertex and fragment programs and routes their parameters into the constant caches.
 * SetShadersThreadable records the programs and applies a packed value buffer;
 * SetMaterialProperties may then override single values by name, and needs the programs to be set
 * already. Before a draw, ApplyBuiltinProgramMatrices adds the matrices derived from the current
 * transforms, and FlushConstants sends both caches to the device. Matrices are stored by column
 * but uploaded by row.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9GpuPrograms.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
// A property block's textures bind with the default binding bias, which leaves the sampler's
// bias as it is.
constexpr float kNoMipBias = std::numeric_limits<float>::infinity();
IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

// The dynamic cast also turns a null pointer or a program of another class into null, so callers
// need one test only.
D3D9GpuProgram* UsableProgram(GpuProgram* program)
{
    D3D9GpuProgram* d3d9 = dynamic_cast<D3D9GpuProgram*>(program);
    return d3d9 != nullptr && d3d9->IsSupported() ? d3d9 : nullptr;
}

// The built-in matrix slots (BuiltinMatrixParamIndices).
enum
{
    kBuiltinMVP = 0,
    kBuiltinModelView = 1,
    kBuiltinObjectToWorld = 2,
    kBuiltinWorldToObject = 3,
    kBuiltinTransposeModelView = 4,
    kBuiltinInverseTransposeModelView = 5,
    // Bounds the loop in ApplyBuiltinProgramMatrices; a slot added above also needs its own case
    // in the switch there.
    kBuiltinSlotsUsed = 6
};
}

GpuProgram* GfxDeviceD3D9::CreateGpuProgram(const char* source, GpuProgramCreation& output)
{
    return CreateGpuProgramForRenderer(source, kGfxRendererD3D9, 0, output, &CreateD3D9GpuProgram);
}

// Works in a fixed order: filter the programs, set the shaders, then record each stage and apply
// its values. A stage without a usable program is recorded as null, which makes BeforeDrawCall use
// fixed function for it.
void GfxDeviceD3D9::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                         const GpuProgramParameters* const parameters[kShaderStageCount],
                                         const uint8_t* const buffers[kShaderStageCount],
                                         const uint32_t sizes[kShaderStageCount])
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr)
        return;
    D3D9GpuProgram* vertex = UsableProgram(programs[kShaderStageVertex]);
    D3D9GpuProgram* pixel = UsableProgram(programs[kShaderStageFragment]);
    // A program passed for the wrong stage is treated as absent, because its shader object for
    // this stage could not be used.
    if (vertex != nullptr && !vertex->IsVertex())
        vertex = nullptr;
    if (pixel != nullptr && pixel->IsVertex())
        pixel = nullptr;
    IDirect3DVertexShader9* vertexShader = vertex != nullptr ? vertex->GetVertexShader() : nullptr;
    // Without a vertex program the device keeps its old shader for now, and BeforeDrawCall
    // replaces it when the fixed-function shader differs.
    if (vertex != nullptr && vertexShader != m_BoundVertexShader)
    {
        dev->SetVertexShader(vertexShader);
        m_BoundVertexShader = vertexShader;
    }
    IDirect3DPixelShader9* pixelShader = pixel != nullptr ? pixel->GetPixelShader() : nullptr;
    if (pixel != nullptr && pixelShader != m_BoundPixelShader)
    {
        dev->SetPixelShader(pixelShader);
        m_BoundPixelShader = pixelShader;
        m_BoundCombinersId = 0; // the combiners' shader is no longer set
    }
    // Pixel programs do their own fog.
    if (pixel != nullptr)
        DisableFog();
    // Only the vertex and fragment stages can hold a program here; the others are cleared, so
    // nothing stale remains from an earlier call.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        D3D9GpuProgram* program = stage == kShaderStageVertex     ? vertex
                                  : stage == kShaderStageFragment ? pixel
                                                                  : nullptr;
        m_StagePrograms[stage] = program;
        m_StageParameters[stage] = program != nullptr ? parameters[stage] : nullptr;
        if (program != nullptr && parameters[stage] != nullptr && buffers[stage] != nullptr)
            ApplyProgramValues(stage, *parameters[stage], buffers[stage], sizes[stage]);
    }
}

// Reads the buffer in the order of the parameter lists, all values first and then textures, with
// no names or offsets in the data. A vector takes 16 bytes, a matrix 4 + 64 and a texture 4, so
// one of each makes 88 bytes. The writer must use the same order. Data that ends early stops the
// reading, and values already applied stay.
void GfxDeviceD3D9::ApplyProgramValues(int stage, const GpuProgramParameters& parameters, const uint8_t* buffer,
                                       uint32_t size)
{
    D3D9ConstantCache& cache = stage == kShaderStageVertex ? m_VertexConstants : m_PixelConstants;
    const uint8_t* const end = buffer + size;
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
    {
        if (!value.isMatrix)
        {
            if (end - buffer < 16)
                return;
            float vector[4];
            memcpy(vector, buffer, sizeof(vector));
            buffer += 16;
            cache.Set(value.registerIndex, vector, 1);
            continue;
        }
        // A matrix: its word count, then its values column by column; each register takes a row.
        uint32_t count = 0;
        if (end - buffer < 4)
            return;
        memcpy(&count, buffer, 4);
        buffer += 4;
        // Any other word count ends the reading, since the position of the following entries would
        // no longer be known.
        if (count != 16 || end - buffer < 64)
            return;
        Matrix4x4f matrix, rows;
        memcpy(matrix.GetPtr(), buffer, 64);
        buffer += 64;
        TransposeMatrix4x4(matrix, rows);
        // The program may declare fewer rows than the matrix has: with 3 rows only three registers
        // are written, leaving the fourth to whatever parameter owns it.
        cache.Set(value.registerIndex, rows.GetPtr(), std::clamp(int(value.rows), 1, 4));
    }
    const bool vertexStage = stage == kShaderStageVertex;
    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
    {
        if (end - buffer < 4)
            return;
        TextureID id;
        memcpy(&id, buffer, sizeof(id));
        buffer += sizeof(id);
        // The texture is skipped only after its id has been consumed, so the next entry is still
        // read from the right place.
        if (vertexStage && !GetGraphicsCaps().hasVertexTexture)
            continue;
        SetTexture(vertexStage ? kShaderStageVertex : kShaderStageFragment, texture.unit, texture.unit, id, kTexDimAny,
                   0.0f);
    }
}

// Runs for each draw that uses a program, because the transforms may have changed since the last
// one. Both stages share one computation per matrix, and each receives it at its own register. A
// negative register index means that the program does not use the matrix.
void GfxDeviceD3D9::ApplyBuiltinProgramMatrices()
{
    const BuiltinMatrixParamIndices* stages[2] = {nullptr, nullptr};
    D3D9ConstantCache* caches[2] = {&m_VertexConstants, &m_PixelConstants};
    if (m_StagePrograms[kShaderStageVertex] != nullptr && m_StageParameters[kShaderStageVertex] != nullptr)
        stages[0] = &m_StageParameters[kShaderStageVertex]->GetBuiltinParams();
    if (m_StagePrograms[kShaderStageFragment] != nullptr && m_StageParameters[kShaderStageFragment] != nullptr)
        stages[1] = &m_StageParameters[kShaderStageFragment]->GetBuiltinParams();
    const Matrix4x4f& modelView = GetWorldViewMatrix();
    for (int slot = 0; slot < kBuiltinSlotsUsed; ++slot)
    {
        // Matrices that neither stage reads are skipped, which also avoids needless inversions.
        if ((stages[0] == nullptr || stages[0]->slots[slot].registerIndex < 0) &&
            (stages[1] == nullptr || stages[1]->slots[slot].registerIndex < 0))
            continue;
        // The registers take rows: the transpose of the matrix as stored.
        Matrix4x4f matrix, inverse;
        switch (slot)
        {
            case kBuiltinMVP: MultiplyMatrices4x4(m_DeviceProjection, modelView, matrix); break;
            case kBuiltinModelView: matrix = modelView; break;
            case kBuiltinObjectToWorld: matrix = m_Transform.worldMatrix; break;
            case kBuiltinWorldToObject: Matrix4x4f::Invert_General3D(m_Transform.worldMatrix, matrix); break;
            // The common transpose below undoes this one, so the registers end up holding the
            // columns of the model-view.
            case kBuiltinTransposeModelView: TransposeMatrix4x4(modelView, matrix); break;
            // Reached only by the inverse transpose slot, as the loop stops before
            // kBuiltinSlotsUsed.
            default:
                Matrix4x4f::Invert_Full(modelView, inverse);
                TransposeMatrix4x4(inverse, matrix);
                break;
        }
        Matrix4x4f rows;
        TransposeMatrix4x4(matrix, rows);
        for (int i = 0; i < 2; ++i)
            if (stages[i] != nullptr && stages[i]->slots[slot].registerIndex >= 0)
                caches[i]->Set(stages[i]->slots[slot].registerIndex, rows.GetPtr(),
                               std::clamp(int(stages[i]->slots[slot].rows), 1, 4));
    }
}

// The caches hand over runs of registers through the callbacks, one callback per stage. The device
// is used unchecked, which BeforeDrawCall allows by returning early when there is none.
void GfxDeviceD3D9::FlushConstants()
{
    IDirect3DDevice9* dev = ApiDevice();
    m_VertexConstants.Flush(
        [dev](int first, const float* values, int count) { dev->SetVertexShaderConstantF(first, values, count); });
    m_PixelConstants.Flush(
        [dev](int first, const float* values, int count) { dev->SetPixelShaderConstantF(first, values, count); });
}

// Values are matched by name against the programs now set, so this must follow
// SetShadersThreadable. Both stages are searched, as one property can feed each of them.
void GfxDeviceD3D9::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    OverrideCombinerTextures(block);
    // The block's records in the order they were added: a name added again takes its last value.
    const float* values = block.GetBufferBegin();
    for (const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
         property != block.GetPropertiesEnd(); ++property)
        for (int stage = kShaderStageVertex; stage <= kShaderStageFragment; ++stage)
        {
            const GpuProgramParameters* parameters = m_StageParameters[stage];
            if (m_StagePrograms[stage] == nullptr || parameters == nullptr)
                continue;
            // A nonzero dimension marks a texture property. The search does not stop at the first
            // match, so one name can fill several units.
            if (property->texDim != 0)
            {
                for (const GpuProgramParameters::TextureParameter& texture : parameters->GetTextureParams())
                    if (texture.name == property->nameIndex)
                        SetTexture(stage, texture.unit, texture.unit, block.GetTextureValue(*property),
                                   TextureDimension(property->texDim), kNoMipBias);
                continue;
            }
            int constantBuffer = -1;
            const GpuProgramParameters::ValueParameter* value =
                parameters->FindParam(property->nameIndex, &constantBuffer);
            // Only parameters that live in plain registers are written; one found inside a
            // constant buffer is left alone.
            if (value == nullptr || constantBuffer >= 0)
                continue;
            D3D9ConstantCache& cache = stage == kShaderStageVertex ? m_VertexConstants : m_PixelConstants;
            const float* source = values + property->offset;
            // Two shapes are handled, 4x4 matrices and single rows. A property of another shape
            // changes nothing.
            if (property->rows == 4 && property->cols == 4)
            {
                Matrix4x4f matrix, rows;
                memcpy(matrix.GetPtr(), source, sizeof(float) * 16);
                TransposeMatrix4x4(matrix, rows);
                cache.Set(value->registerIndex, rows.GetPtr(), std::clamp(int(value->rows), 1, 4));
            }
            else if (property->rows == 1)
            {
                // A vector as it is; a float (or another width) in x.
                float vector[4] = {source[0], 0.0f, 0.0f, 0.0f};
                if (property->cols == 4)
                    memcpy(vector, source, sizeof(vector));
                cache.Set(value->registerIndex, vector, 1);
            }
        }
}

bool GfxDeviceD3D9::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_StagePrograms[shaderStage] != nullptr;
}

// Clears every reference to the program before the base class destroys it.
void GfxDeviceD3D9::DestroyGpuProgram(GpuProgram* program)
{
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_StagePrograms[stage] != nullptr && m_StagePrograms[stage] == program)
        {
            m_StagePrograms[stage] = nullptr;
            m_StageParameters[stage] = nullptr;
        }
    if (D3D9GpuProgram* d3d9 = dynamic_cast<D3D9GpuProgram*>(program))
    {
        // If the freed shader's address stayed recorded, a new shader created at the same address
        // would compare equal and never be set on the device.
        if (d3d9->GetVertexShader() != nullptr && d3d9->GetVertexShader() == m_BoundVertexShader)
            m_BoundVertexShader = nullptr;
        if (d3d9->GetPixelShader() != nullptr && d3d9->GetPixelShader() == m_BoundPixelShader)
            m_BoundPixelShader = nullptr;
    }
    // Comes last, because the checks above still read the program.
    NullGfxDevice::DestroyGpuProgram(program);
}
