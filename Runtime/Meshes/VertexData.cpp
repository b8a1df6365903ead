/*
 * Keeps a mesh's vertex attributes in one aligned heap block, divided into streams that each
 * interleave some of the channels. Layout computes the tables (format, stream and offset per
 * channel, stride and start per stream), and the other operations find bytes through those tables,
 * so tables and block have to change together. Resize and the masked copy constructor compute new
 * tables first, then allocate, then let CopyChannels move or convert the elements. A loader calls
 * SetLoadedChannels for the tables, AllocateData for the block, fills it, and may then call
 * SwapEndianness. The free functions at the end work on raw strides and write tightly packed
 * vertices.
 */
#include "Runtime/Meshes/VertexData.h"
#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
// Bytes per component, indexed by the channel format value, so the order has to follow the format
// enumeration.
const uint32_t kFormatSizes[kChannelFormatCount] = {4, 2, 1, 1};
const uint32_t kVertexDataAlignment = 32;
const uint32_t kVertexDataSpareBytes = 16;

// Rounds up to a multiple of 16: 120 becomes 128, while 128 stays 128.
uint32_t AlignTo16(uint64_t value) { return uint32_t((value + 15) & ~uint64_t(15)); }

// Clears the bytes [from, to). The comparison also keeps the unsigned subtraction from wrapping
// when the source element was the larger one.
void WriteZeroTail(uint8_t* destination, uint32_t from, uint32_t to)
{
    if (to > from)
        memset(destination + from, 0, to - from);
}

// Only conversions to float, and from float to colour or byte, exist; equal formats are refused
// too, so callers copy those themselves. The formats are the same for each component, so a refusal
// comes at the first one, before anything is written.
bool ConvertComponents(const uint8_t* source, uint8_t sourceFormat, uint8_t* destination, uint8_t destinationFormat,
                       int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (destinationFormat == kChannelFormatFloat)
        {
            float value;
            // Colour bytes map 0..255 to 0..1. Signed bytes are multiplied by 1/127, so 127 gives
            // 1 and -128 lands slightly below -1.
            if (sourceFormat == kChannelFormatFloat16)
            {
                uint16_t half;
                memcpy(&half, source + i * 2, 2);
                value = VertexHalfToFloat(half);
            }
            else if (sourceFormat == kChannelFormatColor)
                value = float(source[i]) / 255.0f;
            else if (sourceFormat == kChannelFormatByte)
                value = float(int8_t(source[i])) * 0.007874015718698502f;
            else
                return false;
            // Goes through memcpy because an element may lie at an address that is not a multiple
            // of 4.
            memcpy(destination + i * 4, &value, 4);
        }
        else if (sourceFormat == kChannelFormatFloat && destinationFormat == kChannelFormatColor)
        {
            float value;
            memcpy(&value, source + i * 4, 4);
            // Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128,
            // and 1.0 gives 255.5, stored as 255. Without the clamp, an out-of-range float would
            // make the cast undefined.
            destination[i] = uint8_t(ClampVertexValue(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        else if (sourceFormat == kChannelFormatFloat && destinationFormat == kChannelFormatByte)
        {
            float value;
            memcpy(&value, source + i * 4, 4);
            // The clamp limits results to -127..127. For -0.5 this is -63.5 + 0.5 = -63, and for
            // -1 it is -126.5, which the floor turns into -127.
            value = ClampVertexValue(value, -1.0f, 1.0f) * 127.0f + 0.5f;
            // Rounds toward minus infinity. Subtracting 0.99999994 before truncating would turn a
            // whole negative value such as -63 into -64 in single precision, so floor it.
            const int whole = int(std::floor(value));
            destination[i] = uint8_t(int8_t(whole));
        }
        else
            return false;
    }
    return true;
}
} // namespace

// The entries are in channel index order, so the tangent comes last, at index 7.
const VertexChannelFormats& GetDefaultChannelFormats()
{
    static const VertexChannelFormats kDefaults = {{{kChannelFormatFloat, 3},
                                                    {kChannelFormatFloat, 3},
                                                    {kChannelFormatColor, 4},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 2},
                                                    {kChannelFormatFloat, 4}}};
    return kDefaults;
}

// An unknown format has size 0, so it adds nothing to a stride and the table is not read out of
// bounds.
uint32_t GetChannelFormatSize(uint8_t format) { return format < kChannelFormatCount ? kFormatSizes[format] : 0; }

// Works on the bits without the sign, which is put back at the end. The exponent decides between
// three cases: subnormal, normal, and infinity or NaN.
float VertexHalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t magnitude = half & 0x7FFF;
    if (magnitude == 0)
    {
        float zero;
        memcpy(&zero, &sign, 4);
        return zero;
    }
    // Moves the 10 mantissa bits to the top of the 23-bit single mantissa; the exponent lands in
    // the low bits of the single's exponent field and still needs its bias corrected.
    uint32_t bits = magnitude << 13;
    float result;
    const uint32_t exponent = magnitude >> 10;
    if (exponent == 0)
    {
        // A subnormal half has no implicit leading 1. Adding the exponent of 2^-14 creates one,
        // and subtracting 2^-14 removes it again, leaving the FPU to normalise: half 0x0001
        // becomes 2^-24.
        bits += 0x38800000;
        memcpy(&result, &bits, 4);
        result -= 0.00006103515625f;
    }
    else
    {
        // Adds 112 to the exponent, the difference of the biases 127 and 15: 0x3C00 becomes
        // 0x07800000 + 0x38000000 = 0x3F800000, which is 1.0. Exponent 31 gets 224 instead,
        // reaching 255, so infinities and NaNs stay what they are.
        bits += exponent == 31 ? 0x70000000 : 0x38000000;
        memcpy(&result, &bits, 4);
    }
    uint32_t out;
    memcpy(&out, &result, 4);
    out |= sign;
    memcpy(&result, &out, 4);
    return result;
}

bool ConvertVertexElement(const void* source, uint8_t sourceFormat, uint8_t sourceDimension, void* destination,
                          uint8_t destinationFormat, uint8_t destinationDimension)
{
    // Surplus source components are dropped; going from four to two converts only the first two.
    const int count = sourceDimension < destinationDimension ? sourceDimension : destinationDimension;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (!ConvertComponents(static_cast<const uint8_t*>(source), sourceFormat, out, destinationFormat, count))
    {
        ErrorString("Unsupported conversion of vertex formats");
        return false;
    }
    const uint32_t size = GetChannelFormatSize(destinationFormat);
    // All-zero bytes mean 0 in each of the formats, so one byte fill serves them all. Three
    // components converted to four floats clear bytes 12 to 15.
    WriteZeroTail(out, count * size, destinationDimension * size);
    return true;
}

VertexData::VertexData(const VertexData& source, uint32_t channelMask)
{
    const uint32_t kept = source.m_CurrentChannels & channelMask;
    const VertexStreamsLayout streams = source.GetStreamsLayout();
    // This object has no channels yet, so passing the kept ones as added makes each take its
    // format from the source.
    Layout(source.m_VertexCount, kept, 0, streams, source.GetChannelFormats());
    if (m_DataSize == 0)
        return;
    AllocateData(m_DataSize);
    // With a source that has tables but no block, the new block stays uninitialised.
    if (source.m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(m_VertexCount, kept, source, *this);
}

VertexData::~VertexData() { FreeData(); }

void VertexData::FreeData()
{
    if (m_Data != nullptr)
        KAVRI_FREE(kMemVertexData, m_Data);
    // Resetting the pointer makes a second call, or the destructor after Clear, harmless. The
    // tables and m_DataSize are left as they are.
    m_Data = nullptr;
}

void VertexData::AllocateData(uint32_t dataSize)
{
    FreeData();
    // The sum is formed in size_t because the largest size Layout returns, 0xFFFFFFF0, plus 16
    // would wrap to 0 in 32 bits.
    m_Data = static_cast<uint8_t*>(
        KAVRI_MALLOC_ALIGNED(kMemVertexData, size_t(dataSize) + kVertexDataSpareBytes, kVertexDataAlignment));
}

void VertexData::Clear()
{
    FreeData();
    m_Layout = VertexChannelsLayout();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = m_CurrentChannels = m_VertexCount = m_DataSize = 0;
}

// Walks the streams in order and packs each one's channels by ascending index. With the skinned
// split and default formats, position, normal and tangent give stride 12 + 12 + 16 = 40; three
// vertices take 120 bytes, so the next stream starts at 128. The block is not resized here, so a
// caller holding data must move it to match.
uint32_t VertexData::Layout(uint32_t vertexCount, uint32_t add, uint32_t remove, const VertexStreamsLayout& streams,
                            const VertexChannelFormats& formats)
{
    const uint32_t old = m_CurrentChannels;
    m_VertexCount = vertexCount;
    m_CurrentChannels = 0;
    m_VertexSize = 0;
    uint64_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A channel in both add and remove stays and takes the new format. A channel that no
        // stream mask names is dropped, even if it is in add. The stream masks should not overlap,
        // since a later stream would overwrite the channel's entry.
        const uint32_t mask = (add | (old & ~remove)) & streams.channelMasks[s] & kVertexChannelMaskAll;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            ChannelInfo& channel = m_Layout.channels[c];
            channel.stream = uint8_t(s);
            // Eight channels of at most four floats make 128 bytes, so offsets and strides fit in
            // a byte.
            channel.offset = uint8_t(stride);
            // Channels that were already present keep the format in their table entry, which is
            // why m_Layout is not cleared before the loop.
            if (add & (1u << c))
            {
                channel.format = formats.channels[c].format;
                channel.dimension = formats.channels[c].dimension;
            }
            stride += GetChannelFormatSize(channel.format) * channel.dimension;
        }
        stream.channelMask = mask;
        stream.stride = uint8_t(stride);
        offset = AlignTo16(offset);
        stream.offset = uint32_t(offset);
        m_VertexSize += stride;
        offset += uint64_t(vertexCount) * stride;
    }
    // Resets absent channels only now, after kept formats have been read. Dimension 0 is how
    // HasChannel and GetChannelPointer recognise absence.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Layout.channels[c] = ChannelInfo();
    // Callers limit the vertex count so that the block stays far below 4 GiB.
    m_DataSize = offset > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(offset);
    return m_DataSize;
}

// Channels that are new in the layout receive no values here; InitDefaults or the caller has to
// fill them.
void VertexData::Resize(uint32_t vertexCount, uint32_t add, uint32_t remove, const VertexStreamsLayout& streams,
                        const VertexChannelFormats& formats)
{
    // Takes over the current tables and block, so its destructor frees the old block on the paths
    // that do not reuse it.
    VertexData old;
    old.m_Layout = m_Layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        old.m_Streams[s] = m_Streams[s];
    old.m_VertexSize = m_VertexSize;
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;
    old.m_Data = m_Data;
    // The block now belongs to old; leaving the pointer here would make AllocateData free it
    // before the copy.
    m_Data = nullptr;

    Layout(vertexCount, add, remove, streams, formats);
    if (vertexCount == 0)
        return; // old releases the block
    // Equal tables mean each existing vertex keeps its place in the block, so a reallocation can
    // do the work. With several streams a new vertex count usually shifts the later offsets, which
    // forces the channel copy.
    bool sameLayout = memcmp(&old.m_Layout, &m_Layout, sizeof(m_Layout)) == 0;
    for (int s = 0; s < kMaxVertexStreams && sameLayout; ++s)
        sameLayout = old.m_Streams[s].channelMask == m_Streams[s].channelMask &&
                     old.m_Streams[s].offset == m_Streams[s].offset && old.m_Streams[s].stride == m_Streams[s].stride;
    if (old.m_Data != nullptr && sameLayout)
    {
        m_Data = static_cast<uint8_t*>(KAVRI_REALLOC_ALIGNED(
            kMemVertexData, old.m_Data, size_t(m_DataSize) + kVertexDataSpareBytes, kVertexDataAlignment));
        // The reallocation consumed the old block, so old must not free it again.
        old.m_Data = nullptr;
        return;
    }
    AllocateData(m_DataSize);
    if (old.m_Data != nullptr)
    {
        // The smaller count keeps the copy inside both blocks, whether growing or shrinking.
        const uint32_t count = old.m_VertexCount < vertexCount ? old.m_VertexCount : vertexCount;
        CopyChannels(count, old.m_CurrentChannels & m_CurrentChannels, old, *this);
    }
}

void VertexData::InitDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // Skipping absent channels matters because GetChannelPointer returns null for them.
        if (!(channelMask & m_CurrentChannels & (1u << c)))
            continue;
        const uint32_t size = GetChannelFormatSize(m_Layout.channels[c].format) * m_Layout.channels[c].dimension;
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        // The second condition cuts off a range that runs past the last vertex.
        for (uint32_t v = firstVertex; v < firstVertex + count && v < m_VertexCount; ++v)
            memset(GetChannelPointer(c, v), value, size);
    }
}

// Running it twice restores the original bytes. It relies on the tables already being in native
// byte order, as only the vertex block is swapped.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if (!(stream.channelMask & (1u << c)))
                    continue;
                const ChannelInfo& channel = m_Layout.channels[c];
                uint8_t* element = vertex + channel.offset;
                const uint32_t size = GetChannelFormatSize(channel.format);
                // One-byte formats have no byte order. Each component is mirrored by itself, so
                // float bytes 0 1 2 3 become 3 2 1 0 and components keep their order.
                if (size == 4 || size == 2)
                    for (uint32_t k = 0; k < channel.dimension; ++k)
                        for (uint32_t b = 0; b < size / 2; ++b)
                            std::swap(element[k * size + b], element[k * size + size - 1 - b]);
            }
        }
    }
}

// Exchanges ownership without touching vertices, so pointers obtained earlier stay valid but now
// point into the other object's block.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Layout, other.m_Layout);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        std::swap(m_Streams[s], other.m_Streams[s]);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// The masks name present channels only. Passing the result to Layout together with a new channel
// in add would drop that channel, unless its bit is put into a stream first.
VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats.channels[c] = {m_Layout.channels[c].format, m_Layout.channels[c].dimension};
    return formats;
}

// The address is stream start plus channel offset plus vertex times stride. In the skinned split
// with three vertices, where the second stream holds colour and one texture coordinate, that
// coordinate of vertex 2 is at 128 + 4 + 2 * 12 = 156. The vertex index is not checked.
uint8_t* VertexData::GetChannelPointer(int channel, uint32_t vertex)
{
    const ChannelInfo& info = m_Layout.channels[channel];
    if (m_Data == nullptr || info.dimension == 0)
        return nullptr;
    const StreamInfo& stream = m_Streams[info.stream];
    return m_Data + stream.offset + info.offset + size_t(vertex) * stream.stride;
}

const uint8_t* VertexData::GetChannelPointer(int channel, uint32_t vertex) const
{
    // Casting const away is sound because the other overload modifies nothing.
    return const_cast<VertexData*>(this)->GetChannelPointer(channel, vertex);
}

// Stored offsets are not used: Layout computes them again from streams, formats and dimensions.
// The mask counts only when no descriptor has a non-zero dimension. The old block is released, so
// the caller allocates and fills a new one afterwards.
bool VertexData::SetLoadedChannels(uint32_t channelMask, uint32_t vertexCount, const ChannelInfo* stored,
                                   size_t storedCount)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    bool known = true;
    // For example, mask 0x3F becomes 0x80 | 0x1F = 0x9F.
    if (storedCount == 0)
    {
        // Six channels without descriptors: the tangent moved from bit 5 to bit 7.
        channelMask = ((((channelMask >> 5) << 7) & 0xFF) | (channelMask & 0x1F));
    }
    else if (storedCount == 6)
    {
        // In the six-entry form the first five channels keep their index and the sixth is the
        // tangent.
        for (int c = 0; c < 5; ++c)
            channels[c] = stored[c];
        channels[kShaderChannelTangent] = stored[5];
        if (channels[kShaderChannelColor].format == kChannelFormatColor && channels[kShaderChannelColor].dimension != 0)
            channels[kShaderChannelColor].dimension = 4;
    }
    else if (storedCount == kShaderChannelCount)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            channels[c] = stored[c];
    }
    else
    {
        ErrorString("Unknown shader channel count");
        // With an empty mask and no descriptors the layout below ends up without channels, though
        // the vertex count is still recorded.
        channelMask = 0;
        known = false;
    }

    // Comes after the descriptors were copied to the local array, and before Layout, which would
    // otherwise carry over channels from the previous contents.
    Clear();
    VertexStreamsLayout streams = {{0, 0, 0, 0}};
    VertexChannelFormats formats;
    bool anyDescriptor = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = channels[c];
        formats.channels[c] = {channel.format, channel.dimension};
        if (channel.dimension == 0)
            continue;
        anyDescriptor = true;
        // The stream is checked before it indexes the mask array, and the dimension limit keeps
        // strides within a byte. Returning here leaves the object empty, since Clear has already
        // run.
        if (channel.stream >= kMaxVertexStreams || channel.format >= kChannelFormatCount || channel.dimension > 4)
        {
            ErrorString("Vertex data has an invalid channel description");
            return false;
        }
        streams.channelMasks[channel.stream] |= 1u << c;
    }
    uint32_t add = 0;
    if (anyDescriptor)
        for (int s = 0; s < kMaxVertexStreams; ++s)
            add |= streams.channelMasks[s];
    else
    {
        // Without descriptors, the mask selects channels in their default formats, all interleaved
        // in one stream.
        streams = VertexStreamsLayout::SingleStream();
        formats = GetDefaultChannelFormats();
        add = channelMask & kVertexChannelMaskAll;
    }
    Layout(vertexCount, add, 0, streams, formats);
    return known;
}

// Adds no padding between channels. With default formats, mask 0x0B (position, normal, first
// texture coordinate) gives offsets 0, 12 and 24 and stride 32.
uint32_t BuildPackedChannelsLayout(uint32_t channelMask, const VertexChannelFormats& formats,
                                   VertexChannelsLayout& outLayout)
{
    outLayout = VertexChannelsLayout();
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        ChannelInfo& channel = outLayout.channels[c];
        channel.stream = 0;
        channel.offset = uint8_t(offset);
        channel.format = formats.channels[c].format;
        channel.dimension = formats.channels[c].dimension;
        offset += GetChannelFormatSize(channel.format) * channel.dimension;
    }
    return offset;
}

// Neither vertex count is checked, so vertexCount must not exceed that of either side. Channels
// missing on one side are skipped.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    if (source.GetDataPtr() == nullptr || destination.GetDataPtr() == nullptr)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)) || !source.HasChannel(c) || !destination.HasChannel(c))
            continue;
        const ChannelInfo& from = source.GetChannel(c);
        const ChannelInfo& to = destination.GetChannel(c);
        const uint8_t* in = source.GetChannelPointer(c);
        uint8_t* out = destination.GetChannelPointer(c);
        const uint32_t inStride = source.GetChannelStride(c);
        const uint32_t outStride = destination.GetChannelStride(c);
        const uint32_t inSize = GetChannelFormatSize(from.format) * from.dimension;
        const uint32_t outSize = GetChannelFormatSize(to.format) * to.dimension;
        // Equal formats need this separate path because ConvertVertexElement rejects them.
        if (from.format == to.format)
        {
            // Three floats into four copy 12 bytes and clear 4; four into two copy 8 and drop the
            // rest.
            const uint32_t copied = inSize < outSize ? inSize : outSize;
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            {
                memcpy(out, in, copied);
                WriteZeroTail(out, copied, outSize);
            }
            continue;
        }
        for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            if (!ConvertVertexElement(in, from.format, from.dimension, out, to.format, to.dimension))
                break;
    }
}

// Each vertex is written as position, normal, colour, texture coordinates, tangent, with absent
// parts left out; with all parts and 8 texture-coordinate bytes that is 12 + 12 + 4 + 8 + 16 = 52
// bytes. A negative normal or tangent offset means absent. Positions, normals and tangents are
// read as floats, so the source must store them in that format.
uint8_t* TransformVerticesStrided(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                  const uint8_t* positions, int normalOffset, int tangentOffset, uint32_t stride,
                                  const uint8_t* texCoords, uint32_t texCoordStride, uint32_t texCoordBytes,
                                  uint32_t flags)
{
    Matrix3x3f normalMatrix(matrix);
    const Matrix3x3f tangentMatrix(matrix);
    // Under non-uniform scale only the inverse transpose keeps normals perpendicular to the
    // surface. Tangents lie in the surface and use the plain matrix. Neither is normalised again
    // here.
    if (flags & 2)
        normalMatrix.InvertTranspose();
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* vertex = positions + size_t(v) * stride;
        Vector3f position;
        memcpy(&position, vertex, 12);
        const Vector3f p = matrix.MultiplyPoint3(position);
        memcpy(output, &p, 12);
        output += 12;
        if (normalOffset >= 0)
        {
            Vector3f normal;
            memcpy(&normal, vertex + normalOffset, 12);
            const Vector3f n = normalMatrix.MultiplyVector3(normal);
            memcpy(output, &n, 12);
            output += 12;
        }
        if (flags & 1)
        {
            memcpy(output, &white, 4);
            output += 4;
        }
        if (texCoords != nullptr)
        {
            // Copies whole 4-byte units only, so 10 bytes would copy 8, and the output advances by
            // the same amount.
            memcpy(output, texCoords + size_t(v) * texCoordStride, texCoordBytes / 4 * 4);
            output += texCoordBytes / 4 * 4;
        }
        if (tangentOffset >= 0)
        {
            float tangent[4];
            memcpy(tangent, vertex + tangentOffset, 16);
            const Vector3f t = tangentMatrix.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            memcpy(output, &t, 12);
            // The fourth component is not part of the direction, so it bypasses the matrix.
            memcpy(output + 12, &tangent[3], 4);
            output += 16;
        }
    }
    return output;
}
