#pragma once
// The parameters of one GPU program by interned name: value parameters (in the default list
// or in constant buffers), texture and buffer parameters, and the per-object built-in matrices
// the device fills per draw. PrepareValues turns the current property values into one packed
// value buffer the device binds:
//   every value parameter (default list, then each constant buffer): a matrix writes the word
//   16 and its 64 bytes, a float (value, 0, 0, 0), anything else its 16-byte vector;
//   every buffer parameter: a 12-byte texture binding; every texture parameter: a 32-bit handle.
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Shaders/FastPropertyName.h"

struct GpuProgramPatchInfo;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}

// Register slots of the per-object built-in matrices ("glstate_matrix_mvp" ...
// "_glesNormalMatrix"); never part of the value buffer.
struct BuiltinMatrixParamIndices
{
    enum
    {
        kCount = 7
    };
    struct Slot
    {
        int32_t registerIndex = -1; // -1 = unused
        int16_t rows = 0;
        int16_t cols = 0;
        int32_t constantBuffer = -1;
    };
    Slot slots[kCount];

    // False for a name that is not a per-object built-in matrix.
    bool Set(const char* name, int registerIndex, int rows, int cols, int constantBuffer);
};

// Ordinary names a pass's programs use, with their byte sizes (kept by the pass).
struct ShaderPropertyNameSet
{
    std::set<int32_t> names;
    uint32_t byteCount = 0;
};

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusNew = 0,
        kStatusChanged = 1,
        kStatusReady = 2
    };

    struct ValueParameter
    {
        Tintral::FastPropertyName name;
        int32_t registerIndex;
        int32_t arraySize;
        int32_t rows;
        int32_t cols;
        uint8_t kind;
        bool isFloat;
        bool isMatrix;
    };
    struct TextureParameter
    {
        Tintral::FastPropertyName name;
        int32_t unit;
    };
    struct BufferParameter
    {
        Tintral::FastPropertyName name;
        int32_t bindIndex;
        int32_t word2;
        int32_t word3;
    };
    struct ConstantBuffer
    {
        Tintral::FastPropertyName name;
        std::vector<ValueParameter> values;
        int32_t size;
    };

    void AddValueParam(const char* name, int registerIndex, int arraySize, int rows, int cols, bool isFloat,
                       int constantBuffer, ShaderPropertyNameSet* names);
    void AddMatrixParam(const char* name, int registerIndex, int rows, int cols, int constantBuffer,
                        ShaderPropertyNameSet* names);
    void AddTextureParam(const char* name, int unit, ShaderPropertyNameSet* names);
    void AddBufferParam(int bindIndex, int word2, const char* name, int word3, ShaderPropertyNameSet* names);
    // Names constant buffer number `index` (value parameters refer to it by number).
    void SetConstantBuffer(int index, const char* name, int size);

    // Null when no value parameter has the name; outConstantBuffer -1 for the default list.
    const ValueParameter* FindParam(Tintral::FastPropertyName name, int* outConstantBuffer) const;
    void MakeReady();
    void EnsureReady()
    {
        if (m_Status != kStatusReady)
            MakeReady();
    }

    // Writes the packed values, looked up in the sheet (may be null), the context's global sheet
    // and the device's built-in values, at `out` and returns their end. With patch info it also
    // records patches (offsets from `start`) and sets *failed when a buffer's texture is found
    // nowhere.
    uint8_t* PrepareValues(const Tintral::PropertySheet* properties, const Tintral::ShaderPassContext& context,
                           uint8_t* out, const uint8_t* start, GpuProgramPatchInfo* patchInfo, bool* failed) const;

    uint32_t GetValuesSize() const { return m_ValuesSize; }
    const BuiltinMatrixParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }
    const std::vector<ValueParameter>& GetValueParams() const { return m_Values; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_Textures; }
    // Constant buffers by the number their value parameters refer to.
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    Status GetStatus() const { return m_Status; }

private:
    struct NameIndexEntry
    {
        Tintral::FastPropertyName name;
        int16_t constantBuffer; // -1 = default list
        int16_t parameter;
    };
    std::vector<ValueParameter>& ListFor(int constantBuffer);
    uint8_t* WriteValue(const ValueParameter& param, const Tintral::PropertySheet* properties,
                        const Tintral::ShaderPassContext& context, uint8_t* out, const uint8_t* start,
                        GpuProgramPatchInfo* patchInfo) const;

    std::vector<ValueParameter> m_Values;
    std::vector<NameIndexEntry> m_NameIndex;
    std::vector<BufferParameter> m_Buffers;
    std::vector<TextureParameter> m_Textures;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    BuiltinMatrixParamIndices m_BuiltinParams;
    uint32_t m_ValuesSize = 0;
    Status m_Status = kStatusNew;
};
