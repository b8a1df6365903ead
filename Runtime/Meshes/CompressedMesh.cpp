/*
 * Packs a mesh's vertex channels, skin and triangles into bit arrays and rebuilds a mesh from
 * them. Floats become integer steps across their array's range, integers take the width of the
 * largest one, and normals and tangents keep x and y plus sign bits. Compress and Decompress must
 * agree on item order, above all for the texture-coordinate sets, which lie one after another, and
 * the skin lists, whose length per vertex varies. Decompress checks the arrays first, and the
 * unpacking helpers after it rely on those checks.
 */
#include "Runtime/Meshes/CompressedMesh.h"
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Loaded arrays name their item counts themselves; a count this large is damage, not a mesh
// (indices are 16-bit, so no mesh can use more vertices than this through its triangles).
const uint64_t kMaxPackedItems = 1u << 24;
// A compressed mesh's counts cost no stored bytes when its bit sizes are 0; its vertices are
// bounded by what 16-bit indices reach.
const uint32_t kMaxCompressedVertexCount = 65536;

// Rounds up to whole bytes: 3 items of 5 bits are 15 bits, so 2 bytes. The product is made in 64
// bits so that large counts do not wrap.
uint64_t StoredBytes(uint64_t items, uint32_t bitSize) { return (items * bitSize + 7) / 8; }

// The highest code a width can hold, 255 for 8 bits. 32 bits and above share one constant.
double MaxQuantized(int bits) { return bits >= 32 ? 4294967295.0 : double((uint64_t(1) << bits) - 1); }

// Writes the lowest bit first and runs across byte borders, moving the position on by the width.
// It only sets bits, so the buffer must be zeroed beforehand.
void WriteBits(uint8_t* data, uint64_t& position, uint32_t value, int bits)
{
    for (int k = 0; k < bits; ++k, ++position)
        if (value & (uint32_t(1) << k))
            data[position >> 3] |= uint8_t(1u << (position & 7));
}

// Mirrors WriteBits bit for bit. It does not know the buffer's length; callers compare the item
// count and width with the stored bytes first.
uint32_t ReadBits(const uint8_t* data, uint64_t& position, int bits)
{
    uint32_t value = 0;
    for (int k = 0; k < bits; ++k, ++position)
        if (data[position >> 3] & (1u << (position & 7)))
            value |= uint32_t(1) << k;
    return value;
}

// The narrowest width that holds the value: 5 needs 3 bits, and 0 needs none.
int SignificantBits(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// More bytes than needed are accepted, fewer are not. The width limit matches the 32-bit value
// that ReadBits builds.
bool IsStoredConsistently(uint32_t numItems, uint8_t bitSize, size_t bytes)
{
    return bitSize <= 32 && numItems <= kMaxPackedItems && StoredBytes(numItems, bitSize) <= bytes;
}

// One width serves the whole array, set by its largest value: a largest value of 300 gives 9 bits
// an item. If all values are 0 the width is 0 and no bytes are stored, only the count.
template<class T> void PackIntValues(PackedBitVectorInt& vector, const T* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = uint32_t(values[i]) > largest ? uint32_t(values[i]) : largest;
    vector.bitSize = uint8_t(SignificantBits(largest));
    vector.numItems = uint32_t(count);
    vector.data.assign(size_t(StoredBytes(count, vector.bitSize)), uint8_t(0));
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
        WriteBits(vector.data.data(), position, uint32_t(values[i]), vector.bitSize);
}

// The destination must have room for numItems values; it is left untouched when the header and the
// bytes disagree.
template<class T> bool UnpackIntValues(const PackedBitVectorInt& vector, T* destination)
{
    if (!vector.IsConsistent())
        return false;
    uint64_t position = 0;
    for (uint32_t i = 0; i < vector.numItems; ++i)
        destination[i] = T(ReadBits(vector.data.data(), position, vector.bitSize));
    return true;
}

bool CorruptCompressedMesh()
{
    ErrorString("Corrupt compressed mesh");
    return false;
}
} // namespace

// --- Floats ---

void PackedBitVectorFloat::PackFloats(const float* values, int itemsPerChunk, size_t chunkStride, size_t chunkCount,
                                      int bits, bool adaptBitSize)
{
    // The first pass finds the range, the second quantises. A NaN fails both comparisons below and
    // so leaves the limits as they are.
    float lowest = INFINITY, highest = -INFINITY;
    for (size_t c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            lowest = chunk[i] < lowest ? chunk[i] : lowest;
            highest = chunk[i] > highest ? chunk[i] : highest;
        }
    }
    // Values that are not numbers take no part; without any number everything is 0.
    if (!(highest >= lowest))
        lowest = highest = 0.0f;
    range = highest - lowest;
    start = lowest;
    // Adds the base-2 logarithm of the range, rounded up, so that the step size stays roughly the
    // same whatever the range: 16 bits become 18 for a range of 3 and 14 for a range of 0.2. An
    // infinite range is left out because its logarithm has no int value.
    if (adaptBitSize && range > 0.0f && std::isfinite(range))
        bits += int(std::ceil(std::log(range) / 0.6931472f));
    // A tiny range can push the adapted size below zero: no bits then store every item as start.
    bits = bits < 0 ? 0 : (bits > 32 ? 32 : bits);
    // Equal values need no bits: unpacking gives start for each item, and numItems still records
    // how many there are.
    if (highest == lowest)
        bits = 0;
    bitSize = uint8_t(bits);
    numItems = uint32_t(size_t(itemsPerChunk) * chunkCount);
    data.assign(size_t(StoredBytes(numItems, bitSize)), uint8_t(0));
    if (bitSize == 0)
        return;
    // Done in double, since a float cannot hold every code of a width above 24 bits.
    const double top = MaxQuantized(bitSize);
    uint64_t position = 0;
    for (size_t c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(values) + c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            double fraction = range != 0.0f ? double(chunk[i] - start) / double(range) : 0.0;
            // A NaN fails the first comparison and is stored as code 0, which reads back as start.
            // The limits also keep the conversion to uint32_t in range.
            fraction = fraction >= 0.0 ? (fraction <= 1.0 ? fraction : 1.0) : 0.0;
            // Rounds to the nearest code: at 8 bits a fraction of 0.5 gives 127.5 + 0.5, so 128.
            const double q = std::floor(fraction * top + 0.5);
            WriteBits(data.data(), position, uint32_t(q), bitSize);
        }
    }
}

bool PackedBitVectorFloat::UnpackFloats(float* destination, int itemsPerChunk, size_t chunkStride, size_t firstItem,
                                        long chunkCount) const
{
    if (!IsStoredConsistently(numItems, bitSize, data.size()) || itemsPerChunk <= 0)
        return false;
    // A negative count means all whole chunks from firstItem on; a partial one at the end is
    // dropped. With 10 items, firstItem 4 and 3 items a chunk, 2 chunks are read.
    if (chunkCount < 0)
        chunkCount = firstItem < numItems ? long((numItems - firstItem) / size_t(itemsPerChunk)) : 0;
    if (firstItem + uint64_t(chunkCount) * uint64_t(itemsPerChunk) > numItems)
        return false;
    const float scale = bitSize > 0 ? float(double(range) / MaxQuantized(bitSize)) : range;
    // Items have a fixed width, so reading can start at any of them: item 6 at 10 bits starts at
    // bit 60.
    uint64_t position = uint64_t(firstItem) * bitSize;
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    for (long c = 0; c < chunkCount; ++c, out += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const uint32_t q = bitSize > 0 ? ReadBits(data.data(), position, bitSize) : 0;
            const float value = float(q) * scale + start;
            // Only the chunk's own floats are written; the bytes up to the next stride keep their
            // contents, which lets one channel of an interleaved stream be filled.
            memcpy(out + i * sizeof(float), &value, sizeof(float));
        }
    return true;
}

// --- Integers ---

void PackedBitVectorInt::PackInts(const uint32_t* values, size_t count) { PackIntValues(*this, values, count); }
void PackedBitVectorInt::PackInts(const uint16_t* values, size_t count) { PackIntValues(*this, values, count); }
bool PackedBitVectorInt::UnpackInts(uint32_t* destination) const { return UnpackIntValues(*this, destination); }
// Stored values wider than 16 bits keep only their low 16 bits in this form.
bool PackedBitVectorInt::UnpackInts(uint16_t* destination) const { return UnpackIntValues(*this, destination); }
bool PackedBitVectorInt::IsConsistent() const { return IsStoredConsistently(numItems, bitSize, data.size()); }

// --- Quaternions ---

void PackedBitVectorQuat::PackQuats(const float* quaternions, size_t count)
{
    // Each quaternion takes exactly 32 bits, 3 of header and 9 + 10 + 10 for three components,
    // hence 4 bytes an item.
    numItems = uint32_t(count);
    data.assign(count * 4, uint8_t(0));
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float* q = quaternions + i * 4;
        // The component with the largest magnitude is not stored, because the unit length gives it
        // back from the other three. The input must therefore be normalised.
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(q[k]) > std::fabs(q[largest]))
                largest = k;
        // The low two bits name the left-out component and the third holds its sign: a negative
        // component 2 gives 2 | 4 = 6.
        WriteBits(data.data(), position, uint32_t(largest) | (q[largest] < 0.0f ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component that follows the largest, wrapping from 3 to 0, gets the 9-bit slot.
            // UnpackQuats must choose it the same way or every later bit is misread.
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const float fraction = ClampVertexValue((q[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            // Maps -1..1 onto the codes and truncates: 0 in 10 bits is 511.5, stored as 511.
            WriteBits(data.data(), position, uint32_t(fraction * float((1u << bits) - 1)), bits);
        }
    }
}

bool PackedBitVectorQuat::UnpackQuats(float* quaternions) const
{
    if (uint64_t(numItems) * 4 > data.size())
        return false;
    uint64_t position = 0;
    for (uint32_t i = 0; i < numItems; ++i)
    {
        float* q = quaternions + size_t(i) * 4;
        const uint32_t header = ReadBits(data.data(), position, 3);
        const int largest = int(header & 3);
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const float half = float((1u << bits) - 1) * 0.5f;
            // Maps the code back to -1..1: 511 in 10 bits gives 511 / 511.5 - 1, about -0.001.
            q[k] = float(ReadBits(data.data(), position, bits)) / half - 1.0f;
            sum += q[k] * q[k];
        }
        // Quantisation can push the sum of squares slightly past 1; the limit at 0 keeps the
        // square root from giving NaN.
        const float rest = 1.0f - sum;
        q[largest] = std::sqrt(rest > 0.0f ? rest : 0.0f);
        if (header & 4)
            q[largest] = -q[largest];
    }
    return true;
}

// Compress uses the four widths in this order: positions, normals and tangents, texture
// coordinates, colours. Levels outside 0..3 take row 0, whose -1 entries are not real widths.
void GetMeshCompressionBits(int level, int bits[4])
{
    static const int kBits[4][4] = {{-1, -1, -1, -1}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    const int row = level < 0 || level > 3 ? 0 : level;
    for (int k = 0; k < 4; ++k)
        bits[k] = kBits[row][k];
}

// --- The mesh ---

void CompressedMesh::Compress(Mesh& mesh, int compressionLevel)
{
    int bits[4];
    GetMeshCompressionBits(compressionLevel, bits);
    const uint32_t n = mesh.GetVertexCount();
    const VertexData& vertexData = mesh.GetVertexData();

    if (mesh.HasChannel(kShaderChannelVertex))
    {
        dynamic_array<Vector3f> positions(n, kMemTempAlloc);
        mesh.ExtractVertexArray(positions.data());
        // The three axes share one range, so the longest axis sets the step for all of them: a
        // range of 10 at 16 bits gives steps of 10 / 65535.
        vertices.PackFloats(reinterpret_cast<const float*>(positions.data()), 3, sizeof(Vector3f), n, bits[0], false);
    }

    const dynamic_array<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    dynamic_array<uint16_t> indices(indexBytes.size() / 2, kMemTempAlloc);
    if (!indices.empty())
        memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    triangles.PackInts(indices.data(), indices.size());

    uvInfo = 0;
    dynamic_array<float> uvValues(kMemTempAlloc);
    for (int k = 0; k < 4; ++k)
    {
        const int d = vertexData.GetChannel(kShaderChannelTexCoord0 + k).dimension;
        if (d == 0)
            continue;
        // A 2D set is stored as (2 - 1) | 4 = 5, so 2D sets in slots 0 and 1 give 0x55.
        uvInfo |= uint32_t((d - 1) | 4) << (4 * k);
        const size_t at = uvValues.size();
        uvValues.resize_uninitialized(at + size_t(n) * d);
        mesh.ExtractUvArray(k, uvValues.data() + at, d);
    }
    // All sets go in as a single chunk, which is why the stride is 0, and share one range and
    // width. Without any set the chunk count is 0 and the array is stored empty.
    uv.PackFloats(uvValues.data(), int(uvValues.size()), 0, uvValues.empty() ? 0 : 1, bits[2], true);

    if (mesh.HasChannel(kShaderChannelNormal))
    {
        dynamic_array<Vector3f> values(n, kMemTempAlloc);
        mesh.ExtractNormalArray(values.data());
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(n, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[v * 2] = values[v].x;
            xy[v * 2 + 1] = values[v].y;
            // x and y give only the magnitude of z, so its sign is kept apart; a z of 0 counts as
            // not positive.
            signs[v] = values[v].z > 0.0f ? 1 : 0;
        }
        normals.PackFloats(xy.data(), 2, 8, n, bits[1], false);
        normalSigns.PackInts(signs.data(), n);
    }
    if (mesh.HasChannel(kShaderChannelTangent))
    {
        dynamic_array<Vector4f> values(n, kMemTempAlloc);
        mesh.ExtractTangentArray(values.data());
        dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
        dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[v * 2] = values[v].x;
            xy[v * 2 + 1] = values[v].y;
            signs[v * 2] = values[v].z > 0.0f ? 1 : 0;
            signs[v * 2 + 1] = values[v].w > 0.0f ? 1 : 0;
        }
        tangents.PackFloats(xy.data(), 2, 8, n, bits[1], false);
        tangentSigns.PackInts(signs.data(), signs.size());
    }
    if (mesh.HasChannel(kShaderChannelColor))
    {
        dynamic_array<ColorRGBAf> colors(n, kMemTempAlloc);
        mesh.ExtractColorArray(colors.data());
        floatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, 16, n, bits[3], false);
    }
    const BoneInfluence* skin = mesh.GetBoneWeights();
    if (skin != nullptr)
    {
        dynamic_array<uint32_t> weightList(kMemTempAlloc), boneList(kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            const BoneInfluence& influence = skin[v];
            // The last influence with a weight other than 0. It stays 0 when there is none, so
            // each vertex still writes at least one weight and bone.
            int last = 0;
            for (int j = 0; j < 4; ++j)
                if (influence.weight[j] != 0.0f)
                    last = j;
            uint32_t sum = 0;
            // At most three weights are written, and none after the sum reaches 31, because that
            // sum is how the reader finds the end of a vertex.
            for (int j = 0; j <= (last < 2 ? last : 2) && sum < 31; ++j)
            {
                const uint32_t q = uint32_t(ClampVertexValue(influence.weight[j], 0.0f, 1.0f) * 31.0f);
                weightList.push_back(q);
                boneList.push_back(uint32_t(influence.boneIndex[j]));
                sum += q;
            }
            // Truncation usually leaves the sum short. With four influences only the fourth bone
            // is written and its weight is implied; otherwise the last weight takes the remainder:
            // 0.5 and 0.5 become 15 and 15, then 15 and 16.
            if (last == 3 && sum < 31)
                boneList.push_back(uint32_t(influence.boneIndex[3]));
            else if (sum < 31)
                weightList.back() += 31 - sum;
        }
        weights.PackInts(weightList.data(), weightList.size());
        boneIndices.PackInts(boneList.data(), boneList.size());
    }
}

namespace
{
// Whether the arrays agree with each other and each holds what its header says; the vertex count
// comes from the positions.
bool AreCompressedArraysConsistent(const CompressedMesh& c, uint32_t& vertexCount)
{
    // Positions hold three floats a vertex, so any other count cannot be split into vertices.
    if (c.vertices.numItems % 3 != 0)
        return false;
    const uint32_t n = c.vertices.numItems / 3;
    if (n > kMaxCompressedVertexCount)
        return false;
    // Normals, tangents and colours may be absent, but if present must match the vertex count
    // exactly, signs included. The limit on n above keeps these products from wrapping.
    if ((c.normals.numItems != 0 && (c.normals.numItems != 2 * n || c.normalSigns.numItems != n)) ||
        (c.tangents.numItems != 0 && (c.tangents.numItems != 2 * n || c.tangentSigns.numItems != 2 * n)) ||
        (c.floatColors.numItems != 0 && c.floatColors.numItems != 4 * n))
        return false;
    // These checks keep the later bit reads inside the stored bytes, so the helpers can ignore the
    // results of their unpack calls.
    const PackedBitVectorFloat* floatArrays[] = {&c.vertices, &c.uv, &c.normals, &c.tangents, &c.floatColors};
    for (const PackedBitVectorFloat* array : floatArrays)
        if (!IsStoredConsistently(array->numItems, array->bitSize, array->data.size()))
            return false;
    const PackedBitVectorInt* intArrays[] = {&c.weights, &c.normalSigns, &c.tangentSigns, &c.boneIndices, &c.triangles};
    for (const PackedBitVectorInt* array : intArrays)
        if (!array->IsConsistent())
            return false;
    vertexCount = n;
    return true;
}

// The vertex channels the arrays fill and their formats.
struct DecompressedVertexLayout
{
    uint32_t channels = 0;
    VertexChannelFormats formats = GetDefaultChannelFormats();
    uint8_t uvDimensions[4] = {0, 0, 0, 0};
};

// Texture-coordinate sets come from the stored info, 4 bits a set (bit 2: present, bits 0 and 1:
// the dimension minus one); without it (older data) one 2D set, or two when the array holds four
// floats a vertex. Colours whose range leaves 0..1 stay floats. False when the sets need more
// items than the array holds.
bool DecompressedVertexLayoutOf(const CompressedMesh& c, uint32_t n, DecompressedVertexLayout& layout)
{
    if (c.vertices.numItems != 0)
        layout.channels |= 1u << kShaderChannelVertex;
    if (c.normals.numItems != 0)
        layout.channels |= 1u << kShaderChannelNormal;
    uint8_t* uvDimensions = layout.uvDimensions;
    if (c.uvInfo != 0)
    {
        for (int k = 0; k < 4; ++k)
        {
            // For info 0x65, set 0 reads 5 and has 2 dimensions, while set 1 reads 6 and has 3.
            const uint32_t info = (c.uvInfo >> (4 * k)) & 0xF;
            if (info & 4)
                uvDimensions[k] = uint8_t((info & 3) + 1);
        }
    }
    else if (c.uv.numItems != 0)
    {
        uvDimensions[0] = 2;
        if (uint64_t(c.uv.numItems) == uint64_t(n) * 4)
            uvDimensions[1] = 2;
    }
    uint64_t uvItems = 0;
    for (int k = 0; k < 4; ++k)
        if (uvDimensions[k] != 0)
        {
            layout.channels |= 1u << (kShaderChannelTexCoord0 + k);
            layout.formats.channels[kShaderChannelTexCoord0 + k] = {kChannelFormatFloat, uvDimensions[k]};
            uvItems += uint64_t(n) * uvDimensions[k];
        }
    // Items beyond those the sets need are tolerated and never read.
    if (uvItems > c.uv.numItems)
        return false;
    if (c.tangents.numItems != 0)
        layout.channels |= 1u << kShaderChannelTangent;
    if (c.floatColors.numItems != 0)
    {
        layout.channels |= 1u << kShaderChannelColor;
        if (c.floatColors.start < 0.0f || c.floatColors.start + c.floatColors.range > 1.0f)
            layout.formats.channels[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }
    return true;
}

// The bone influences, walked before anything changes so that a short list is refused whole:
// per vertex up to three weights in 31sts, each with its bone, until they sum to 31; a vertex
// whose first three fall short gets the rest on a fourth bone. Empty without weights.
bool UnpackCompressedSkin(const CompressedMesh& c, uint32_t n, dynamic_array<BoneInfluence>& skin)
{
    dynamic_array<uint32_t> weightList(c.weights.numItems, kMemTempAlloc);
    dynamic_array<uint32_t> boneList(c.boneIndices.numItems, kMemTempAlloc);
    c.weights.UnpackInts(weightList.data());
    c.boneIndices.UnpackInts(boneList.data());
    if (weightList.empty())
        return true;
    skin.resize(n);
    size_t wi = 0, bi = 0;
    for (uint32_t v = 0; v < n; ++v)
    {
        BoneInfluence& influence = skin[v];
        uint32_t sum = 0;
        for (int j = 0; j < 4; ++j)
        {
            // Both lists are checked before each read, since their lengths follow from the data
            // and not from the vertex count.
            if (wi >= weightList.size() || bi >= boneList.size())
                return false;
            const uint32_t q = weightList[wi++];
            influence.weight[j] = float(q) / 31.0f;
            influence.boneIndex[j] = int32_t(boneList[bi++]);
            sum += q;
            if (sum >= 31)
                break;
            // Three weights without reaching 31 mean a fourth bone with no stored weight: 10, 10
            // and 10 leave 1 / 31 for it. A vertex stored as 20 and 11 ends after two.
            if (j == 2)
            {
                if (bi >= boneList.size())
                    return false;
                influence.weight[3] = float(31 - sum) / 31.0f;
                influence.boneIndex[3] = int32_t(boneList[bi++]);
                break;
            }
        }
    }
    return true;
}

void UnpackCompressedPositionsAndUVs(const CompressedMesh& c, uint32_t n, const DecompressedVertexLayout& layout,
                                     VertexData& data)
{
    if (layout.channels & (1u << kShaderChannelVertex))
        c.vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex)), 3,
                                data.GetChannelStride(kShaderChannelVertex), 0, n);
    // Counts items, not bytes, in the same set order as Compress: with 100 vertices and a 2D set
    // 0, the next set present starts at item 200. Absent sets take no items.
    size_t uvOffset = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int channel = kShaderChannelTexCoord0 + k;
        if (layout.uvDimensions[k] == 0)
            continue;
        c.uv.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(channel)), layout.uvDimensions[k],
                          data.GetChannelStride(channel), uvOffset, n);
        uvOffset += size_t(n) * layout.uvDimensions[k];
    }
}

// A unit vector from its stored x and y and the sign of z; an (x, y) longer than 1 is
// normalised with z 0.
void RebuildUnitVector(const float* xy, bool positive, float& x, float& y, float& z)
{
    x = xy[0];
    y = xy[1];
    // What the unit length leaves for z squared: x 0.6 and y 0 leave 0.64, so z is 0.8. Quantised
    // x and y can make it slightly negative.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        z = 0.0f;
        // A negative zz means the length is above 1, so the divisions below do not meet 0.
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    if (!positive)
        z = -z;
}

// xy is scratch space for two floats a vertex, which Decompress lends to normals and tangents in
// turn. The sign buffer fits because the count of signs was checked to be n.
void UnpackCompressedNormals(const CompressedMesh& c, uint32_t n, dynamic_array<float>& xy, Mesh& mesh)
{
    dynamic_array<uint32_t> signs(n, kMemTempAlloc);
    c.normals.UnpackFloats(xy.data(), 2, 8, 0, n);
    c.normalSigns.UnpackInts(signs.data());
    StrideIterator<Vector3f> out = mesh.GetNormalBegin();
    for (uint32_t v = 0; v < n; ++v)
        RebuildUnitVector(&xy[v * 2], signs[v] != 0, out[v].x, out[v].y, out[v].z);
}

// Two signs a tangent: its z, then its w (the bitangent's direction, +1 or -1).
void UnpackCompressedTangents(const CompressedMesh& c, uint32_t n, dynamic_array<float>& xy, Mesh& mesh)
{
    // Sized for two signs a vertex, in the interleaved order Compress wrote them.
    dynamic_array<uint32_t> signs(size_t(n) * 2, kMemTempAlloc);
    c.tangents.UnpackFloats(xy.data(), 2, 8, 0, n);
    c.tangentSigns.UnpackInts(signs.data());
    StrideIterator<Vector4f> out = mesh.GetTangentBegin();
    for (uint32_t v = 0; v < n; ++v)
    {
        RebuildUnitVector(&xy[v * 2], signs[v * 2] != 0, out[v].x, out[v].y, out[v].z);
        out[v].w = signs[v * 2 + 1] != 0 ? 1.0f : -1.0f;
    }
}

// Colours in bytes (rounded, swizzled where the device wants it) or, out of 0..1, as floats.
void UnpackCompressedColors(const CompressedMesh& c, uint32_t n, Mesh& mesh, VertexData& data)
{
    dynamic_array<ColorRGBAf> colors(n, kMemTempAlloc);
    c.floatColors.UnpackFloats(reinterpret_cast<float*>(colors.data()), 4, 16, 0, n);
    // The format was chosen in DecompressedVertexLayoutOf from the stored range, so it decides
    // here between bytes and floats.
    if (data.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
    {
        StrideIterator<ColorRGBA32> out = mesh.GetColorBegin();
        for (uint32_t v = 0; v < n; ++v)
        {
            uint8_t bytes[4];
            const float* in = &colors[v].r;
            for (int k = 0; k < 4; ++k)
            {
                // Adding 0.5 before the cut rounds to nearest: 0.5 becomes 127.5 + 0.5, so 128.
                bytes[k] = uint8_t(ClampVertexValue(in[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            out[v] = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        // Comes after the loop because the bytes are first written in r, g, b, a order; Decompress
        // has set the swizzled flag to false before this.
        mesh.SwizzleVertexColorsIfNeeded(true);
    }
    else
    {
        uint8_t* out = data.GetChannelPointer(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < n; ++v)
            memcpy(out + size_t(v) * stride, &colors[v], 16);
    }
}
} // namespace

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Everything is checked before the mesh changes.
    uint32_t n = 0;
    DecompressedVertexLayout layout;
    dynamic_array<BoneInfluence> skin(kMemTempAlloc);
    // The order matters: the first check sets n, which the other two use, and the skin walk needs
    // the array sizes already verified.
    if (!AreCompressedArraysConsistent(*this, n) || !DecompressedVertexLayoutOf(*this, n, layout) ||
        !UnpackCompressedSkin(*this, n, skin))
        return CorruptCompressedMesh();

    // Unpacked into a buffer of its own and swapped in later, two bytes an index.
    dynamic_array<uint8_t> indexBuffer(size_t(triangles.numItems) * 2, kMemVertexData);
    triangles.UnpackInts(reinterpret_cast<uint16_t*>(indexBuffer.data()));

    mesh.UnshareMeshData();
    MeshGeometry& geometry = mesh.GetGeometry();
    if (!skin.empty())
        geometry.skin.swap(skin);
    mesh.ResizeVertices(n, layout.channels, layout.channels, layout.formats, mesh.CalculateStreamsLayout());
    // Must come before the colours are unpacked, since UnpackCompressedColors may swizzle them
    // afterwards.
    mesh.SetVertexColorsSwizzledInternal(false);
    geometry.indexBuffer.swap(indexBuffer);
    VertexData& data = geometry.vertexData;
    // An empty mesh is a success: the resize and the index buffer have already taken effect, and
    // there are no channels to fill.
    if (n == 0)
        return true;

    UnpackCompressedPositionsAndUVs(*this, n, layout, data);
    dynamic_array<float> xy(size_t(n) * 2, kMemTempAlloc);
    if (layout.channels & (1u << kShaderChannelNormal))
        UnpackCompressedNormals(*this, n, xy, mesh);
    if (layout.channels & (1u << kShaderChannelTangent))
        UnpackCompressedTangents(*this, n, xy, mesh);
    if (layout.channels & (1u << kShaderChannelColor))
        UnpackCompressedColors(*this, n, mesh, data);
    return true;
}
