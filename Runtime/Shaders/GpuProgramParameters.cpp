/*
 * Collects the parameters of one GPU program and packs their current values into a buffer. The Add
 * methods append to lists, raise the size total and mark the object changed; MakeReady then sorts
 * the value parameters and rebuilds the name index, which FindParam depends on. PrepareValues
 * makes sure that has happened and writes the values one after another, moving the output pointer
 * along. With patch info it also notes where each value came from and where it was written, so
 * that a recording can refresh it.
 */
#include "Runtime/Shaders/GpuProgramParameters.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/DisplayListPatches.h"
#include "Runtime/Shaders/PropertySheet.h"

// Adding the same matrix again overwrites its slot, so the last registration counts.
bool BuiltinMatrixParamIndices::Set(const char* name, int registerIndex, int rows, int cols, int constantBuffer)
{
    int index;
    if (!FindBuiltinObjectMatrix(name, index))
        return false;
    Slot& slot = slots[index];
    slot.registerIndex = registerIndex;
    slot.rows = int16_t(rows);
    slot.cols = int16_t(cols);
    slot.constantBuffer = constantBuffer;
    return true;
}

namespace
{
// Interns the name and, when a set is given, adds it there unless it is built in. The bytes count
// only on first insertion: a float used by two programs that share a set adds 16 once, though each
// program's own m_ValuesSize grows by 16.
Tintral::FastPropertyName InternAndCollect(const char* name, uint32_t bytes, ShaderPropertyNameSet* names)
{
    Tintral::FastPropertyName property(name);
    if (names && !property.IsBuiltin() && names->names.insert(property.index).second)
        names->byteCount += bytes;
    return property;
}
}

// A negative number selects the default list. Growing fills gaps with unnamed, empty buffers, so
// number 2 on an empty vector creates 0, 1 and 2. Growth can move the buffers, so the returned
// reference must not be kept across another call.
std::vector<GpuProgramParameters::ValueParameter>& GpuProgramParameters::ListFor(int constantBuffer)
{
    if (constantBuffer >= 0)
    {
        if (size_t(constantBuffer) >= m_ConstantBuffers.size())
            m_ConstantBuffers.resize(size_t(constantBuffer) + 1, ConstantBuffer{Tintral::FastPropertyName(), {}, 0});
        return m_ConstantBuffers[size_t(constantBuffer)].values;
    }
    return m_Values;
}

void GpuProgramParameters::SetConstantBuffer(int index, const char* name, int size)
{
    if (index < 0)
        return;
    // Called for its side effect of making the buffer exist; parameters may have been added to it
    // before it gets its name.
    ListFor(index);
    m_ConstantBuffers[size_t(index)].name.Init(name);
    m_ConstantBuffers[size_t(index)].size = size;
}

void GpuProgramParameters::AddValueParam(const char* name, int registerIndex, int arraySize, int rows, int cols,
                                         bool isFloat, int constantBuffer, ShaderPropertyNameSet* names)
{
    const Tintral::FastPropertyName property = InternAndCollect(name, 16, names);
    ListFor(constantBuffer)
        .push_back(ValueParameter{property, registerIndex, arraySize, rows, cols, 0, isFloat, false});
    m_ValuesSize += 16;
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddMatrixParam(const char* name, int registerIndex, int rows, int cols, int constantBuffer,
                                          ShaderPropertyNameSet* names)
{
    // Per-object built-in matrices end here: the device fills them per draw, so they add nothing
    // to the value size or the name set and leave the status alone.
    if (m_BuiltinParams.Set(name, registerIndex, rows, cols, constantBuffer))
        return;
    const Tintral::FastPropertyName property = InternAndCollect(name, 68, names);
    ListFor(constantBuffer).push_back(ValueParameter{property, registerIndex, 1, rows, cols, 0, false, true});
    // 4 bytes for the leading word and 64 for the matrix, as WriteValue lays them out.
    m_ValuesSize += 68;
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddTextureParam(const char* name, int unit, ShaderPropertyNameSet* names)
{
    m_Textures.push_back(TextureParameter{InternAndCollect(name, 4, names), unit});
    m_ValuesSize += 4;
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddBufferParam(int bindIndex, int word2, const char* name, int word3,
                                          ShaderPropertyNameSet* names)
{
    m_Buffers.push_back(BufferParameter{InternAndCollect(name, 12, names), bindIndex, word2, word3});
    m_ValuesSize += 12;
    m_Status = kStatusChanged;
}

// Sorting reorders the parameters, so pointers from FindParam and offsets worked out earlier no
// longer hold once something was added. The index stores positions and must be built after each
// list is sorted.
void GpuProgramParameters::MakeReady()
{
    auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
    m_NameIndex.clear();
    std::sort(m_Values.begin(), m_Values.end(), byName);
    for (size_t i = 0; i < m_Values.size(); ++i)
        m_NameIndex.push_back(NameIndexEntry{m_Values[i].name, -1, int16_t(i)});
    for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
    {
        std::vector<ValueParameter>& values = m_ConstantBuffers[cb].values;
        std::sort(values.begin(), values.end(), byName);
        for (size_t i = 0; i < values.size(); ++i)
            m_NameIndex.push_back(NameIndexEntry{values[i].name, int16_t(cb), int16_t(i)});
    }
    // Entries went in with the default list first, then the buffers by number. The stable sort
    // keeps that order among equal names, so FindParam prefers the default list, then the lowest
    // buffer.
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.name < b.name; });
    m_Status = kStatusReady;
}

// Needs an up-to-date index: call EnsureReady after adding parameters, because this method does
// not do it.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(Tintral::FastPropertyName name,
                                                                            int* outConstantBuffer) const
{
    for (const NameIndexEntry& entry : m_NameIndex)
    {
        if (entry.name != name)
            continue;
        if (outConstantBuffer)
            *outConstantBuffer = entry.constantBuffer;
        const std::vector<ValueParameter>& list =
            entry.constantBuffer < 0 ? m_Values : m_ConstantBuffers[size_t(entry.constantBuffer)].values;
        return &list[size_t(entry.parameter)];
    }
    return nullptr;
}

// Returns the position just after the written value. The order of the tests matters: two or more
// rows mean a matrix even if isFloat is set.
uint8_t* GpuProgramParameters::WriteValue(const ValueParameter& param, const Tintral::PropertySheet* properties,
                                          const Tintral::ShaderPassContext& context, uint8_t* out, const uint8_t* start,
                                          GpuProgramPatchInfo* patchInfo) const
{
    ShaderPropertyFound found;
    if (param.isMatrix || param.rows >= 2)
    {
        const uint32_t word = 16;
        std::memcpy(out, &word, 4);
        // The address of the found value is kept, not just a copy, because the patch records the
        // source itself.
        const Matrix4x4f* matrix = &Tintral::FindMatrixPropertyValue(properties, context, param.name, &found);
        std::memcpy(out + 4, matrix->GetPtr(), 64);
        // The patch points past the leading word. For a matrix written at offset 32 it records 36,
        // and the next value starts at 100.
        if (patchInfo)
            RecordPatch(patchInfo->matrices, param.name, found, matrix, uint32_t(out + 4 - start));
        return out + 68;
    }
    if (param.isFloat)
    {
        const float* value = &Tintral::FindFloatPropertyValue(properties, context, param.name, &found);
        const float packed[4] = {*value, 0.0f, 0.0f, 0.0f};
        std::memcpy(out, packed, 16);
        if (patchInfo)
            RecordPatch(patchInfo->floats, param.name, found, value, uint32_t(out - start));
        return out + 16;
    }
    const Vector4f* vector = &Tintral::FindVectorPropertyValue(properties, context, param.name, &found);
    std::memcpy(out, vector->GetPtr(), 16);
    if (patchInfo)
        RecordPatch(patchInfo->vectors, param.name, found, vector, uint32_t(out - start));
    return out + 16;
}

uint8_t* GpuProgramParameters::PrepareValues(const Tintral::PropertySheet* properties,
                                             const Tintral::ShaderPassContext& context, uint8_t* out,
                                             const uint8_t* start, GpuProgramPatchInfo* patchInfo, bool* failed) const
{
    // The first call after a change sorts the lists, despite the const signature; this must come
    // before the loops, since the sorting sets the order of the packed values.
    const_cast<GpuProgramParameters*>(this)->EnsureReady();
    for (const ValueParameter& param : m_Values)
        out = WriteValue(param, properties, context, out, start, patchInfo);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        for (const ValueParameter& param : buffer.values)
            out = WriteValue(param, properties, context, out, start, patchInfo);

    for (const BufferParameter& param : m_Buffers)
    {
        TextureBinding binding;
        ShaderPropertyFound found = kPropertyNotFound;
        const bool bound = Tintral::FindTextureBinding(properties, context, param.name, kTexDimAny, binding, &found);
        // Written even when no texture was found, so the values after it keep their offsets.
        std::memcpy(out, &binding, sizeof(binding));
        if (patchInfo)
        {
            // A recording cannot refresh a texture it cannot find at replay.
            if (!bound && failed)
                *failed = true;
            else if (bound)
                RecordTextureSourcePatch(patchInfo->textures, param.name, found, properties, uint32_t(out - start));
        }
        out += sizeof(binding);
    }
    for (const TextureParameter& param : m_Textures)
    {
        TextureBinding binding;
        ShaderPropertyFound found = kPropertyNotFound;
        // Unlike a buffer parameter, a texture that is not found does not fail the recording; the
        // patch is recorded with whatever found says.
        Tintral::FindTextureBinding(properties, context, param.name, kTexDimAny, binding, &found);
        std::memcpy(out, &binding.texture, 4);
        if (patchInfo)
            RecordTextureSourcePatch(patchInfo->handles, param.name, found, properties, uint32_t(out - start));
        out += 4;
    }
    return out;
}
