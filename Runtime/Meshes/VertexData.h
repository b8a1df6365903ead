#pragma once
// The per-vertex attributes of a mesh: up to eight shader channels interleaved into up to four
// vertex streams inside one block, with the tables that say where each channel lives, the
// conversions between channel formats, the channel copy and the endian swap.
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class Matrix4x4f;

enum
{
    kMaxVertexStreams = 4,
    kVertexChannelMaskAll = 0xFF,
    // Position, normal and tangent apart from the rest (skinned and blend-shaped meshes).
    kSkinnedStream0Channels = 0x83,
    kSkinnedStream1Channels = 0x7C
};

typedef VertexChannelsLayout::Channel ChannelInfo;

struct ChannelFormatDimension
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// Eight format and dimension pairs, one per channel.
struct VertexChannelFormats
{
    ChannelFormatDimension channels[kShaderChannelCount];
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0; // a multiple of 16
    uint8_t stride = 0;  // 0 for a stream without channels
};

// Which channels go into which stream.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];

    static VertexStreamsLayout SingleStream() { return {{kVertexChannelMaskAll, 0, 0, 0}}; }
    static VertexStreamsLayout SkinnedSplit() { return {{kSkinnedStream0Channels, kSkinnedStream1Channels, 0, 0}}; }
};

// The default format of every channel: float x 3 for position and normal, colour x 4, float x 2
// for the texture coordinates and float x 4 for the tangent.
const VertexChannelFormats& GetDefaultChannelFormats();
uint32_t GetChannelFormatSize(uint8_t format);

template<class T> struct StrideIterator
{
    T* pointer = nullptr;
    uint32_t stride = 0;

    T& operator*() const { return *pointer; }
    T* operator->() const { return pointer; }
    StrideIterator& operator++()
    {
        pointer = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + stride);
        return *this;
    }
    T& operator[](size_t index) const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + index * stride);
    }
    bool operator!=(const StrideIterator& other) const { return pointer != other.pointer; }
    bool IsNull() const { return pointer == nullptr; }
};

class VertexData
{
public:
    VertexData() = default;
    // The source's vertex count, streams and formats, only the channels of the mask.
    VertexData(const VertexData& source, uint32_t channelMask);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Lays the channels out again for the vertex count without touching the data; returns the
    // new data size. Channels in `add` take their format from `formats`.
    uint32_t Layout(uint32_t vertexCount, uint32_t add, uint32_t remove, const VertexStreamsLayout& streams,
                    const VertexChannelFormats& formats);
    // Lays out again and moves the old contents into the new layout (vertices beyond the old
    // count are left as allocated).
    void Resize(uint32_t vertexCount, uint32_t add, uint32_t remove, const VertexStreamsLayout& streams,
                const VertexChannelFormats& formats);
    // Zero bytes for every channel of the mask over the range, 0xFF bytes for the colour.
    void InitDefaults(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Reverses the bytes of every float and half component (after a byte-swapped load).
    void SwapEndianness();
    void Swap(VertexData& other);
    // Releases the block and clears every table.
    void Clear();

    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelFormats GetChannelFormats() const;

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Layout.channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const VertexChannelsLayout& GetChannelsLayout() const { return m_Layout; }
    bool HasChannel(int channel) const { return m_Layout.channels[channel].dimension != 0; }
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Layout.channels[channel].stream].stride; }
    // The channel's first byte at the vertex; null for an absent channel or without data.
    uint8_t* GetChannelPointer(int channel, uint32_t vertex = 0);
    const uint8_t* GetChannelPointer(int channel, uint32_t vertex = 0) const;

    // Typed view of a channel: null with stride 0 unless the channel has the format and at
    // least the dimension, and its elements lie where the type can be read in place (a loaded
    // layout with half or byte channels may put a float channel at an odd offset or stride; such
    // a channel is read through the copying operations instead).
    template<class T> StrideIterator<T> GetTypedBegin(int channel, uint8_t format, uint8_t minDimension)
    {
        StrideIterator<T> it;
        const ChannelInfo& info = m_Layout.channels[channel];
        if (m_Data == nullptr || info.dimension < minDimension || info.format != format || info.dimension == 0)
            return it;
        uint8_t* first = GetChannelPointer(channel);
        const uint32_t stride = GetChannelStride(channel);
        if (reinterpret_cast<uintptr_t>(first) % alignof(T) != 0 || stride % alignof(T) != 0)
            return it;
        it.pointer = reinterpret_cast<T*>(first);
        it.stride = stride;
        return it;
    }

    // Replaces the block by a new one of `dataSize` bytes (32-byte aligned, 16 spare bytes)
    // holding uninitialised memory; used by the readers, which then fill it.
    void AllocateData(uint32_t dataSize);
    // Reading: sets the tables from stored descriptors (the legacy counts 0 and 6 included) and
    // returns false with "Unknown shader channel count" logged for any other count.
    bool SetLoadedChannels(uint32_t channelMask, uint32_t vertexCount, const ChannelInfo* stored, size_t storedCount);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool MightContainPPtr() { return false; }

private:
    void FreeData();

    VertexChannelsLayout m_Layout;
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

// Copies the channels of the mask for `vertexCount` vertices between two layouts, converting
// formats where they differ.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination);
// Converts one element; false (with "Unsupported conversion of vertex formats" logged) for a
// pair that has no conversion. Components beyond the source's become 0.
bool ConvertVertexElement(const void* source, uint8_t sourceFormat, uint8_t sourceDimension, void* destination,
                          uint8_t destinationFormat, uint8_t destinationDimension);
// The value limited to [low, high]; a NaN becomes low (stored data may hold any bits).
inline float ClampVertexValue(float value, float low, float high)
{
    return value >= low ? (value <= high ? value : high) : low;
}
// The IEEE half to single conversion of the vertex conversions.
float VertexHalfToFloat(uint16_t half);

// Every channel of the mask in stream 0 at the running offset with the table's format; returns
// the stride.
uint32_t BuildPackedChannelsLayout(uint32_t channelMask, const VertexChannelFormats& formats,
                                   VertexChannelsLayout& outLayout);

// The dynamic-batching transform of a strided source into packed output: positions by the
// matrix, normals by its 3x3 part (inverse transpose when flag bit 1 is set), a white colour
// when flag bit 0 is set, texture-coordinate bytes copied, tangents by the 3x3 part with w
// copied. Returns the end of the output.
uint8_t* TransformVerticesStrided(uint8_t* output, const Matrix4x4f& matrix, uint32_t vertexCount,
                                  const uint8_t* positions, int normalOffset, int tangentOffset, uint32_t stride,
                                  const uint8_t* texCoords, uint32_t texCoordStride, uint32_t texCoordBytes,
                                  uint32_t flags);
