/*
 * Stores property overrides as records whose offsets point into one shared float buffer, so code
 * that adds a record must add its floats in the same step. Adding appends without looking for the
 * name, while replacing goes through ReplaceValues, which overwrites the first record's floats in
 * place if the shape fits. Name lookups share a scan that compares four records at a time, except
 * the texture lookup, which has its own loop. Adding, replacing and appending leave the hash as it
 * was, so ComputeHash must run before GetHash is relied on. The two functions at the end turn a
 * block into plain pointers and counts and back again for a device.
 */
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"

namespace
{
// Shared by GetZeroHash and ComputeHash, so an empty block has the same hash whichever of them
// produced it.
const uint32_t kHashSeed = 0x9747B28Cu;
// Lies outside the column range 0 to 3, so it cannot be mistaken for a component.
const int kWholeRecord = -1;

bool IsLinearColorSpace() { return GetActiveColorSpace() == kLinearColorSpace; }

// Keeps the ID's bits instead of converting its value, since a float cannot hold large integers
// exactly: 16777217 would become 16777216. A texture takes one float slot, so TextureID must be
// the size of a float, both here and in GetTextureValue.
float TextureIDAsFloat(TextureID texture)
{
    float value;
    std::memcpy(&value, &texture, sizeof(value));
    return value;
}
}

uint32_t MaterialPropertyBlock::GetZeroHash()
{
    // Computed on the first call, so it is ready even for a block constructed during static
    // initialisation.
    static const uint32_t s_ZeroHash = MurmurHash2A(nullptr, 0, kHashSeed);
    return s_ZeroHash;
}

MaterialPropertyBlock::MaterialPropertyBlock(MemLabelId label)
    : m_Properties(label), m_Buffer(label), m_Hash(GetZeroHash())
{
}

// The hash starts at 0 and does not describe the given contents until ComputeHash runs. The
// caller's storage must stay alive while the block uses it.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, size_t propertyCapacity,
                                             float* values, size_t valueCount, size_t valueCapacity)
    : m_Properties(kMemShader), m_Buffer(kMemShader), m_Hash(0)
{
    m_Properties.assign_external(properties, propertyCount, propertyCapacity);
    m_Buffer.assign_external(values, valueCount, valueCapacity);
}

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
    : m_Properties(other.m_Properties), m_Buffer(other.m_Buffer), m_Hash(other.m_Hash)
{
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    if (this != &other)
    {
        m_Properties.assign(other.m_Properties.begin(), other.m_Properties.end());
        m_Buffer.assign(other.m_Buffer.begin(), other.m_Buffer.end());
        // Copied and not recomputed, so a hash that is out of date in the other block is equally
        // so here.
        m_Hash = other.m_Hash;
    }
    return *this;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.resize_uninitialized(0);
    m_Buffer.resize_uninitialized(0);
    // The hash of an empty block is known, so a cleared block needs no ComputeHash.
    m_Hash = GetZeroHash();
}

// The floats go to the end of the buffer and the record remembers where they start. With a float
// and a vector stored, the buffer holds 5 floats, so a matrix gets offset 5 and count 16 and the
// buffer grows to 21. Rows and columns must fit in a byte.
void MaterialPropertyBlock::AddProperty(Tintral::FastPropertyName name, const float* values, int rows, int cols,
                                        int arraySize)
{
    const size_t offset = m_Buffer.size();
    const size_t count = size_t(rows) * size_t(cols) * size_t(arraySize);
    Property property;
    property.nameIndex = name;
    property.rows = uint8_t(rows);
    property.cols = uint8_t(cols);
    property.texDim = 0;
    // Records are copied as bytes, so the unused byte is given a fixed value too.
    property.padding = 0;
    property.arraySize = uint32_t(arraySize);
    property.offset = uint32_t(offset);
    m_Properties.push_back(property);
    // Reserving may move the buffer before the values are copied, so they must not come from this
    // block's own buffer.
    m_Buffer.reserve(offset + count);
    m_Buffer.resize_uninitialized(offset + count);
    std::memcpy(m_Buffer.data() + offset, values, count * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(Tintral::FastPropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}
void MaterialPropertyBlock::AddPropertyVector(Tintral::FastPropertyName name, const Vector4f& value)
{
    AddProperty(name, value.GetPtr(), 1, 4, 1);
}
void MaterialPropertyBlock::AddPropertyMatrix(Tintral::FastPropertyName name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(Tintral::FastPropertyName name, const ColorRGBAf& value)
{
    // Converted when stored, by the colour space active at that moment. A later switch of colour
    // space leaves the stored values as they are.
    const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpaceColor(value) : value;
    AddProperty(name, color.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(Tintral::FastPropertyName name, TextureDimension dim, TextureID texture)
{
    const float slot = TextureIDAsFloat(texture);
    AddProperty(name, &slot, 1, 1, 1);
    // AddProperty sets the dimension to 0, so it is filled in afterwards on the record just
    // appended. FindTextureProperty skips records whose dimension is 0.
    m_Properties.back().texDim = uint8_t(dim);
}

namespace
{
// The first record with the name. Lookups are linear scans over every record, so four
// records are compared a step: their names (the first word of each 16-byte record) are
// gathered into one vector and compared at once.
int FindFirstIndex(const MaterialPropertyBlock::Property* records, size_t count, int32_t name)
{
    static_assert(offsetof(MaterialPropertyBlock::Property, nameIndex) == 0, "the name is each record's first word");
    const __m128i key = _mm_set1_epi32(name);
    size_t i = 0;
    // Stops while four whole records remain, so the loads stay inside the array. With 10 records
    // the steps cover 0 to 3 and 4 to 7, and the loop below checks 8 and 9.
    for (; i + 4 <= count; i += 4)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + i + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + i + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + i + 3));
        // The inner unpacks give a0 b0 a1 b1 and c0 d0 c1 d1; joining their low halves gives a0 b0
        // c0 d0. Lane k thus holds the name of record i + k.
        const __m128i names = _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
        // Yields one bit per lane, lane 0 lowest, so the lowest set bit is the earliest match.
        // Matches in lanes 1 and 3 give binary 1010, whose trailing zero count is 1, hence record
        // i + 1. A zero mask must be skipped, because __builtin_ctz is undefined for it.
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(names, key)));
        if (mask)
            return int(i) + __builtin_ctz(unsigned(mask));
    }
    for (; i < count; ++i)
        if (records[i].nameIndex.index == name)
            return int(i);
    return -1;
}
}

// The pointer leads into the record array, so it must not be used after a further add.
MaterialPropertyBlock::Property* MaterialPropertyBlock::FindFirst(Tintral::FastPropertyName name)
{
    const int index = FindFirstIndex(m_Properties.data(), m_Properties.size(), name.index);
    return index >= 0 ? &m_Properties[size_t(index)] : nullptr;
}

// component kWholeRecord: all rows x cols values; otherwise that one column of a 1-row record.
// texDim >= 0 makes the record a texture record of that dimension.
void MaterialPropertyBlock::ReplaceValues(Tintral::FastPropertyName name, const float* values, int rows, int cols,
                                          int component, int texDim)
{
    // Just the first record of the name is considered. If its shape differs the call fails, even
    // when a later record would fit, whereas Find goes on to later ones.
    Property* property = FindFirst(name);
    if (!property)
    {
        if (component == kWholeRecord)
            AddProperty(name, values, rows, cols, 1);
        else
        {
            // Columns that were not given start at zero: setting component 2 of a four-column
            // record stores 0, 0, value, 0. The caller has to keep component below cols and cols
            // at 4 or less.
            float partial[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            partial[component] = values[0];
            AddProperty(name, partial, 1, cols, 1);
        }
        if (texDim >= 0)
            m_Properties.back().texDim = uint8_t(texDim);
        return;
    }
    if (property->rows != rows || property->cols != cols || property->arraySize != 1)
    {
        ErrorString("The material property is different from already stored property.");
        return;
    }
    // The floats are overwritten where they lie, so the offsets of the other records stay valid.
    float* destination = m_Buffer.data() + property->offset;
    if (component == kWholeRecord)
        std::memcpy(destination, values, size_t(rows) * size_t(cols) * sizeof(float));
    else
        destination[component] = values[0];
    // A float record has the same 1 x 1 shape, so replacing it with a texture turns it into a
    // texture record.
    if (texDim >= 0)
        property->texDim = uint8_t(texDim);
}

void MaterialPropertyBlock::ReplacePropertyVector(Tintral::FastPropertyName name, const Vector4f& value)
{
    ReplaceValues(name, value.GetPtr(), 1, 4, kWholeRecord, -1);
}

void MaterialPropertyBlock::ReplacePropertyColor(Tintral::FastPropertyName name, const ColorRGBAf& value)
{
    const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpaceColor(value) : value;
    ReplaceValues(name, color.GetPtr(), 1, 4, kWholeRecord, -1);
}

void MaterialPropertyBlock::ReplacePropertyMatrix(Tintral::FastPropertyName name, const Matrix4x4f& value)
{
    ReplaceValues(name, value.GetPtr(), 4, 4, kWholeRecord, -1);
}

void MaterialPropertyBlock::ReplacePropertyTexture(Tintral::FastPropertyName name, TextureDimension dim,
                                                   TextureID texture)
{
    const float slot = TextureIDAsFloat(texture);
    ReplaceValues(name, &slot, 1, 1, kWholeRecord, int(dim));
}

void MaterialPropertyBlock::ReplacePropertyFloat(Tintral::FastPropertyName name, float value)
{
    // A float is the one-column case, so it shares the path for partial values.
    ReplacePartialFloatProperty(name, value, 1, 0);
}

void MaterialPropertyBlock::ReplacePartialFloatProperty(Tintral::FastPropertyName name, float value, int cols,
                                                        int component)
{
    // An out-of-range component would write past the record.
    if (cols < 1 || cols > 4 || component < 0 || component >= cols)
    {
        ErrorString("The material property is different from already stored property.");
        return;
    }
    ReplaceValues(name, &value, 1, cols, component, -1);
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(Tintral::FastPropertyName name, float value, int cols,
                                                             int component)
{
    // The value is converted whichever component it belongs to; one that must stay as given goes
    // through ReplacePartialFloatProperty.
    ReplacePartialFloatProperty(name, IsLinearColorSpace() ? GammaToLinearSpace(value) : value, cols, component);
}

int MaterialPropertyBlock::GetPropertyIndex(Tintral::FastPropertyName name) const
{
    return FindFirstIndex(m_Properties.data(), m_Properties.size(), name.index);
}

// The result points into the float buffer and must not be kept across a change to the block. The
// texture dimension is not compared, so a texture record counts as 1 x 1.
const float* MaterialPropertyBlock::Find(Tintral::FastPropertyName name, int rows, int cols, int) const
{
    const Property* records = m_Properties.data();
    const size_t count = m_Properties.size();
    // Usually the first record of the name has the shape; scan on past it only when it does not.
    for (size_t start = 0; start < count;)
    {
        const int found = FindFirstIndex(records + start, count - start, name.index);
        if (found < 0)
            return nullptr;
        // The index found is relative to start: with start 3 and found 2, this is record 5 and a
        // further scan resumes at 6.
        const Property& property = records[start + size_t(found)];
        if (property.rows == rows && property.cols == cols)
            return m_Buffer.data() + property.offset;
        start += size_t(found) + 1;
    }
    return nullptr;
}

const Vector4f* MaterialPropertyBlock::FindVector(Tintral::FastPropertyName name) const
{
    // Values are packed without padding, so the pointer has just a float's alignment: after a
    // single float, a vector starts at index 1.
    return reinterpret_cast<const Vector4f*>(Find(name, 1, 4, 1));
}

const Matrix4x4f* MaterialPropertyBlock::FindMatrix(Tintral::FastPropertyName name) const
{
    return reinterpret_cast<const Matrix4x4f*>(Find(name, 4, 4, 1));
}

const MaterialPropertyBlock::Property* MaterialPropertyBlock::FindTextureProperty(Tintral::FastPropertyName name) const
{
    // FindFirstIndex would stop at a value record of the same name, so this loop also requires a
    // non-zero dimension.
    for (const Property& property : m_Properties)
        if (property.nameIndex == name && property.texDim != 0)
            return &property;
    return nullptr;
}

// The record must belong to this block, since its offset is applied to this block's buffer.
TextureID MaterialPropertyBlock::GetTextureValue(const Property& property) const
{
    TextureID texture;
    std::memcpy(&texture, m_Buffer.data() + property.offset, sizeof(texture));
    return texture;
}

TextureID MaterialPropertyBlock::FindTexture(Tintral::FastPropertyName name) const
{
    const Property* property = FindTextureProperty(name);
    return property != nullptr ? GetTextureValue(*property) : 0;
}

// Reverses the conversion made when a colour is stored. A record does not tell a colour from a
// vector, so a vector of that name is converted too.
bool MaterialPropertyBlock::GetColor(Tintral::FastPropertyName name, ColorRGBAf& outColor) const
{
    const float* values = Find(name, 1, 4, 1);
    if (!values)
        return false;
    const ColorRGBAf color(values);
    outColor = IsLinearColorSpace() ? LinearToGammaSpaceColor(color) : color;
    return true;
}

// Hashes the floats alone, not names or shapes, so the same values under different names give the
// same hash.
void MaterialPropertyBlock::ComputeHash()
{
    m_Hash = MurmurHash2A(m_Buffer.data(), m_Buffer.size() * sizeof(float), kHashSeed);
}

// Incoming offsets are shifted by the number of floats already here: with 5 present, offset 4
// becomes 9. Names may then occur twice, and the records already here win in lookups for the same
// shape.
void MaterialPropertyBlock::Append(const MaterialPropertyBlock& other)
{
    const uint32_t shift = uint32_t(m_Buffer.size());
    const size_t oldCount = m_Properties.size();
    m_Properties.reserve(oldCount + other.m_Properties.size());
    for (const Property& property : other.m_Properties)
    {
        Property moved = property;
        moved.offset += shift;
        m_Properties.push_back(moved);
    }
    const size_t needed = m_Buffer.size() + other.m_Buffer.size();
    // Doubling spares repeated appends a reallocation each time, and the maximum covers a large
    // addition. With capacity 16, needing 20 reserves 32, while needing 40 reserves 40.
    if (needed > m_Buffer.capacity())
        m_Buffer.reserve(std::max(m_Buffer.capacity() * 2, needed));
    m_Buffer.insert(m_Buffer.end(), other.m_Buffer.begin(), other.m_Buffer.end());
}

// Passes out pointers into the block without copying, so the block must stay alive and unchanged
// while the contents are in use.
void GetPropertyBlockContents(const MaterialPropertyBlock& block, GfxPropertyBlockContents& contents)
{
    contents.properties = block.GetPropertiesBegin();
    contents.propertyCount = uint32_t(block.GetPropertiesEnd() - block.GetPropertiesBegin());
    contents.values = block.GetBufferBegin();
    contents.valueCount = uint32_t(block.GetBufferEnd() - block.GetBufferBegin());
}

void SetPropertyBlockContents(GfxDevice& device, const GfxPropertyBlockContents& contents)
{
    static_assert(sizeof(MaterialPropertyBlock::Property) == kGfxPropertyRecordSize,
                  "the threaded device copies the records as bytes of this size");
    // Read in place: the block is never added to, so the copy is never written or grown.
    MaterialPropertyBlock block(const_cast<MaterialPropertyBlock::Property*>(
                                    static_cast<const MaterialPropertyBlock::Property*>(contents.properties)),
                                contents.propertyCount, contents.propertyCount, const_cast<float*>(contents.values),
                                contents.valueCount, contents.valueCount);
    // The constructor over existing storage leaves the hash at 0, so it is computed before the
    // device sees the block. The block itself lasts just for this call.
    block.ComputeHash();
    device.SetMaterialProperties(block);
}
