#pragma once
// A small list of property overrides (floats, vectors, colours, matrices, textures) that a
// renderer or command buffer applies on top of a material for one draw: a flat record list
// plus one float buffer holding all values back to back, cheap to copy and to hash, able to
// live on caller storage. Names may repeat: every add appends and lookups take the first
// matching record. The hash changes only through ComputeHash.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"

class Vector4f;
class Matrix4x4f;
struct ColorRGBAf;
class GfxDevice;
struct GfxPropertyBlockContents;

class MaterialPropertyBlock
{
public:
    struct Property // 16 bytes
    {
        Tintral::FastPropertyName nameIndex;
        uint8_t rows;   // 1 for floats, vectors and textures; 4 for matrices
        uint8_t cols;   // 1 for floats and textures; 4 for vectors, colours, matrices
        uint8_t texDim; // 0 for values; the TextureDimension of a texture
        uint8_t padding;
        uint32_t arraySize; // 1 for every property added here
        uint32_t offset;    // first value's index in the float buffer
    };
    static_assert(sizeof(Property) == 16, "property records are copied as bytes and scanned four at a time");

    // The hash of an empty block.
    static uint32_t GetZeroHash();

    explicit MaterialPropertyBlock(MemLabelId label = kMemShader);
    // Over caller storage (never freed; copied into owned memory when outgrown). The first
    // `propertyCount` records and `valueCount` floats are in use.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, size_t propertyCapacity, float* values,
                          size_t valueCount, size_t valueCapacity);
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);

    void Clear();
    bool IsEmpty() const { return m_Properties.empty(); }
    const Property* GetPropertiesBegin() const { return m_Properties.begin(); }
    const Property* GetPropertiesEnd() const { return m_Properties.end(); }
    const float* GetBufferBegin() const { return m_Buffer.begin(); }
    const float* GetBufferEnd() const { return m_Buffer.end(); }
    uint32_t GetHash() const { return m_Hash; }

    void AddProperty(Tintral::FastPropertyName name, const float* values, int rows, int cols, int arraySize);
    void AddPropertyFloat(Tintral::FastPropertyName name, float value);
    void AddPropertyVector(Tintral::FastPropertyName name, const Vector4f& value);
    // Converted to linear space first when the active colour space is linear.
    void AddPropertyColor(Tintral::FastPropertyName name, const ColorRGBAf& value);
    void AddPropertyMatrix(Tintral::FastPropertyName name, const Matrix4x4f& value);
    void AddPropertyTexture(Tintral::FastPropertyName name, TextureDimension dim, TextureID texture);

    // Replace the first record of the name when its shape matches; add one when there is none;
    // a record of another shape stays unchanged and the error "The material property is
    // different from already stored property." is logged.
    void ReplacePropertyFloat(Tintral::FastPropertyName name, float value);
    void ReplacePropertyVector(Tintral::FastPropertyName name, const Vector4f& value);
    void ReplacePropertyColor(Tintral::FastPropertyName name, const ColorRGBAf& value);
    void ReplacePropertyMatrix(Tintral::FastPropertyName name, const Matrix4x4f& value);
    void ReplacePropertyTexture(Tintral::FastPropertyName name, TextureDimension dim, TextureID texture);
    // One component of a 1-row record of `cols` columns (component < cols <= 4).
    void ReplacePartialFloatProperty(Tintral::FastPropertyName name, float value, int cols, int component);
    void ReplacePartialFloatColorProperty(Tintral::FastPropertyName name, float value, int cols, int component);

    int GetPropertyIndex(Tintral::FastPropertyName name) const;
    // Values of the first record with the name, rows and columns (array size not compared).
    const float* Find(Tintral::FastPropertyName name, int rows, int cols, int arraySize) const;
    const float* FindFloat(Tintral::FastPropertyName name) const { return Find(name, 1, 1, 1); }
    const Vector4f* FindVector(Tintral::FastPropertyName name) const;
    const Matrix4x4f* FindMatrix(Tintral::FastPropertyName name) const;
    // 0 when no texture record has the name.
    TextureID FindTexture(Tintral::FastPropertyName name) const;
    // The first texture record of the name (null: none) and a texture record's texture.
    const Property* FindTextureProperty(Tintral::FastPropertyName name) const;
    TextureID GetTextureValue(const Property& property) const;
    // In gamma space; false when no 1 x 4 record has the name.
    bool GetColor(Tintral::FastPropertyName name, ColorRGBAf& outColor) const;

    void ComputeHash();
    void Append(const MaterialPropertyBlock& other);

private:
    Property* FindFirst(Tintral::FastPropertyName name);
    void ReplaceValues(Tintral::FastPropertyName name, const float* values, int rows, int cols, int component,
                       int texDim);

    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Buffer;
    uint32_t m_Hash;
};

// The threaded device's copy of a block (GfxShaderServices, registered by InitializeShaderLayer):
// the block's records and values, and a device's SetMaterialProperties with a block read in
// place over such a copy.
void GetPropertyBlockContents(const MaterialPropertyBlock& block, GfxPropertyBlockContents& contents);
void SetPropertyBlockContents(GfxDevice& device, const GfxPropertyBlockContents& contents);
