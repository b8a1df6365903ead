// The operations through which a mesh is built and changed at run time.
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

namespace
{
uint32_t ChannelBit(int channel) { return 1u << channel; }

void LogOutOfBounds(const char* name)
{
    char message[256];
    snprintf(message, sizeof(message),
             "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
             name);
    ErrorString(message);
}
} // namespace

// Copy on write: several meshes may hold the same geometry, so a method calls this before changing
// it. It may replace m_Shared, so references and pointers into the geometry that were taken
// earlier have to be fetched again.
void Mesh::UnshareMeshData()
{
    if (m_Shared->GetReferenceCount() == 1)
        return;
    MeshGeometry* copy = KAVRI_NEW(MeshGeometry, kMemVertexData)(*m_Shared);
    // The other holders may have let go since the count was tested, so this drop can turn out to
    // be the last one, and the old geometry is then deleted here.
    if (m_Shared->DropReference())
        KAVRI_DELETE(m_Shared, kMemVertexData);
    m_Shared = copy;
}

// Brings the vertex data to the given count and to the channels asked for. Extra channels are
// added even if present, which is how a caller gives an existing channel a new format.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t extraChannels,
                          const VertexChannelFormats& formats, const VertexStreamsLayout& streams)
{
    const uint32_t current = GetAvailableChannels();
    // With current channels 0011 and wanted channels 0101, 0010 is removed and 0100 is added.
    const uint32_t remove = current & ~channels;
    const uint32_t add = extraChannels | (channels & ~current);
    // Returning before the unshare saves a copy of the geometry when there is nothing to do.
    if (count == GetVertexCount() && add == 0 && remove == 0)
        return;
    UnshareMeshData();
    // The red and blue swizzle applies to the packed colour format, so it is undone before the
    // colour channel is given another one.
    if ((current & ChannelBit(kShaderChannelColor)) && (add & ChannelBit(kShaderChannelColor)) &&
        formats.channels[kShaderChannelColor].format != kChannelFormatColor)
        UnswizzleVertexColors(true);
    m_Shared->vertexData.Resize(count, add, remove, streams, formats);
    // The skin runs parallel to the vertices and has to keep the same length. An empty skin means
    // unskinned and stays empty.
    if (!m_Shared->skin.empty())
        m_Shared->skin.resize(count);
    m_VerticesDirty = true;
}

// Passes no extra channels, so channels already present are not added again; missing ones come in
// with the default format.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    ResizeVertices(count, channels, 0, GetDefaultChannelFormats(), CalculateStreamsLayout());
}

// Overwrites a range of vertices in one stream with raw data whose element size must equal the
// stream's stride. A refused call logs an error and changes nothing.
void Mesh::SetVertexData(const void* data, uint32_t elementSize, uint32_t count, uint32_t destinationVertex, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
    {
        ErrorStringObject("Invalid stream index in SetVertexData", GetInstanceID());
        return;
    }
    const StreamInfo& info = m_Shared->vertexData.GetStream(stream);
    if (elementSize != info.stride)
    {
        char message[160];
        snprintf(message, sizeof(message), "Array in SetVertexData() has wrong element size. Got %u but expected %d.",
                 elementSize, int(info.stride));
        ErrorString(message);
        return;
    }
    // This test has to precede the next one, whose subtraction would wrap around if the start lay
    // beyond the vertex count.
    if (destinationVertex > GetVertexCount())
    {
        ErrorStringObject("Invalid destOffset in SetVertexDataRange()", GetInstanceID());
        return;
    }
    // Subtracting avoids the overflow that start plus count could have. With 100 vertices and a
    // start of 90, 10 are left, so a count of 20 is refused.
    if (GetVertexCount() - destinationVertex < count)
    {
        ErrorStringObject("Invalid count in SetVertexDataRange()", GetInstanceID());
        return;
    }
    UnshareMeshData();
    // Fetched again because the unshare may have moved the mesh to another geometry, while info
    // still refers to the earlier one.
    const StreamInfo& stored = m_Shared->vertexData.GetStream(stream);
    if (m_Shared->vertexData.GetDataPtr() != nullptr && count != 0)
        memcpy(m_Shared->vertexData.GetDataPtr() + stored.offset + size_t(destinationVertex) * stored.stride, data,
               size_t(elementSize) * count);
    // The stream may interleave several channels, so all those in its mask are reported as
    // changed.
    VerticesChanged(stored.channelMask);
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::GetVertexData(void* destination, uint32_t elementSize, uint32_t count, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
    {
        ErrorStringObject("Invalid stream index in SetVertexData", GetInstanceID());
        return;
    }
    const StreamInfo& info = m_Shared->vertexData.GetStream(stream);
    char message[160];
    if (elementSize != info.stride)
    {
        snprintf(message, sizeof(message), "Array in GetVertexData() has wrong element size. Got %u but expected %d.",
                 elementSize, int(info.stride));
        ErrorString(message);
        return;
    }
    // Reads a whole stream at a time; unlike SetVertexData there is no start vertex, and the count
    // has to be exact.
    if (count != GetVertexCount())
    {
        snprintf(message, sizeof(message), "Array in GetVertexData() has wrong size. Got %u but expected %u.", count,
                 GetVertexCount());
        ErrorString(message);
        return;
    }
    if (m_Shared->vertexData.GetDataPtr() != nullptr && count != 0)
        memcpy(destination, m_Shared->vertexData.GetDataPtr() + info.offset, size_t(count) * info.stride);
    VerticesChanged(info.channelMask);
    NotifyObjectUsers(kDidModifyMesh);
}

// Replaces the positions and with them the vertex count. The other channels are kept, and both
// limits on the count are checked before anything changes.
void Mesh::SetVertices(const Vector3f* positions, size_t count)
{
    if (count > kMaxMeshVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Only a smaller count can leave triangles pointing at vertices that no longer exist, so
    // growing skips this check.
    if (count < oldCount && !ValidateVertexCount(uint32_t(count), nullptr, 0))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                          "referenced by the triangles array.",
                          GetInstanceID());
        return;
    }
    UnshareMeshData();
    if (count != oldCount)
    {
        ResizeVertices(uint32_t(count), GetAvailableChannels() | ChannelBit(kShaderChannelVertex));
        // Growing from 100 to 120 vertices gives vertices 100 to 119 default normals, colours and
        // so on. Positions are left out because they are written just below. A mesh that had no
        // vertices before gets no defaults.
        const uint32_t others = GetAvailableChannels() & ~ChannelBit(kShaderChannelVertex);
        if (oldCount > 0 && count > oldCount && others != 0)
            InitChannelsToDefaultValues(oldCount, uint32_t(count) - oldCount, others);
    }
    // Needed when the count did not change, since the resize that would have added the position
    // channel was then skipped.
    if (!HasChannel(kShaderChannelVertex))
        CreateDefaultFormatChannel(kShaderChannelVertex);
    StrideIterator<Vector3f> out = GetVertexBegin();
    const size_t copied = count < GetVertexCount() ? count : GetVertexCount();
    if (!out.IsNull())
        for (size_t v = 0; v < copied; ++v)
            out[v] = positions[v];
    VerticesChanged(ChannelBit(kShaderChannelVertex));
    NotifyObjectUsers(kDidModifyMesh);
    // The bounds are refitted only when the count changed. With an equal count they stay as they
    // were, and a caller that moves vertices has to recalculate them.
    if (count != oldCount)
    {
        StrideIterator<Vector3f> positionsNow = GetVertexBegin();
        MinMaxAABB box;
        for (uint32_t v = 0; v < GetVertexCount() && !positionsNow.IsNull(); ++v)
            box.Encapsulate(positionsNow[v]);
        // Turns corners into centre and half size: a minimum of (-1, 0, 0) and a maximum of (3, 4,
        // 2) give centre (1, 2, 1) and extents (2, 2, 1). Without vertices the box has no valid
        // corners, so a default AABB is used.
        m_LocalAABB =
            GetVertexCount() == 0 ? AABB() : AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
        NotifyObjectUsers(kDidModifyBounds);
    }
}

// Shared by the setters for normals, tangents, colours and texture coordinates. elementSize has to
// be the byte size of one value in the given format and dimension, such as 12 for three floats.
void Mesh::SetChannelValues(int channel, uint8_t format, uint8_t dimension, const void* values, size_t elementSize,
                            size_t count, const char* name)
{
    UnshareMeshData();
    // Null or empty input means removing the channel and is not an error. For colours the swizzle
    // flag goes too, as nothing swizzled is left.
    if (values == nullptr || count == 0)
    {
        RemoveChannel(channel);
        if (channel == kShaderChannelColor)
            m_VertexColorsSwizzled = false;
        VerticesChanged(ChannelBit(channel));
        NotifyObjectUsers(kDidModifyMesh);
        return;
    }
    // A wrong count leaves the old channel in place. The name is used just for this message.
    if (count != GetVertexCount())
    {
        LogOutOfBounds(name);
        return;
    }
    VertexChannelFormats formats = GetDefaultChannelFormats();
    formats.channels[channel] = {format, dimension};
    if (channel == kShaderChannelColor && format != kChannelFormatColor)
        UnswizzleVertexColors(true);
    // The channel is named as one to add even if it exists, so that it takes on the new format and
    // width.
    m_Shared->vertexData.Resize(GetVertexCount(), ChannelBit(channel), 0, CalculateStreamsLayout(), formats);
    uint8_t* out = m_Shared->vertexData.GetChannelPointer(channel);
    const uint32_t stride = m_Shared->vertexData.GetChannelStride(channel);
    // The input is tightly packed while the output is a stride apart, so each value is copied on
    // its own.
    for (size_t v = 0; v < count && out != nullptr; ++v)
        memcpy(out + v * stride, static_cast<const uint8_t*>(values) + v * elementSize, elementSize);
    VerticesChanged(ChannelBit(channel));
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    SetChannelValues(kShaderChannelNormal, kChannelFormatFloat, 3, normals, sizeof(Vector3f), count, "normals");
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    SetChannelValues(kShaderChannelTangent, kChannelFormatFloat, 4, tangents, sizeof(Vector4f), count, "tangents");
}

void Mesh::SetColors(const ColorRGBA32* colors, size_t count)
{
    SetChannelValues(kShaderChannelColor, kChannelFormatColor, 4, colors, sizeof(ColorRGBA32), count, "colors");
    // Repeats the conditions under which SetChannelValues stored nothing, so the swizzle flag is
    // not set for colours that were removed or refused.
    if (colors == nullptr || count == 0 || count != GetVertexCount())
        return;
    m_VertexColorsSwizzled = GetGraphicsCaps().needsToSwizzleVertexColors;
    if (m_VertexColorsSwizzled)
    {
        StrideIterator<ColorRGBA32> out = GetColorBegin();
        // Where the graphics device wants blue first, orange (255, 128, 0) is stored as (0, 128,
        // 255). The flag has to tell the truth about the stored order, or later reads would swap
        // wrongly.
        for (size_t v = 0; v < count && !out.IsNull(); ++v)
            std::swap(out[v].r, out[v].b);
    }
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    SetChannelValues(kShaderChannelColor, kChannelFormatFloat, 4, colors, sizeof(ColorRGBAf), count, "colors");
    // Float colours are stored unswizzled. After a refused call the old colours remain, so their
    // flag has to remain as well.
    if (colors != nullptr && count == GetVertexCount())
        m_VertexColorsSwizzled = false;
}

void Mesh::SetUv(int set, const float* values, int dimension, size_t count)
{
    // Sets outside 0 to 3 and widths outside 1 to 4 are ignored without a message; a larger set
    // would address a channel beyond the texture coordinates.
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    SetChannelValues(kShaderChannelTexCoord0 + set, kChannelFormatFloat, uint8_t(dimension), values,
                     sizeof(float) * size_t(dimension), count, set == 1 ? "uv2" : "uv");
}

// Replaces all bind poses; a count of 0 leaves none. The number is not compared with the bone
// indices in the skin.
void Mesh::SetBindposes(const Matrix4x4f* poses, size_t count)
{
    UnshareMeshData();
    m_Shared->bindPose.assign(poses, poses + count);
}

// Answers false only when the count differs from the vertex count, in which case the old weights
// stay. A count of 0 is the way to make the mesh unskinned.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, size_t count)
{
    UnshareMeshData();
    ClearSkinCache();
    if (count == 0)
    {
        m_Shared->skin.clear();
        m_Shared->skin.shrink_to_fit();
        UpdateVertexFormat();
        return true;
    }
    if (count != GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          GetInstanceID());
        return false;
    }
    m_Shared->skin.assign(weights, weights + count);
    NotifyObjectUsers(kDidModifyMesh);
    // The vertex format is refreshed after the skin has been stored, as it is when the skin is
    // removed above.
    UpdateVertexFormat();
    return true;
}

void Mesh::SetSubMeshCount(size_t count, bool recalculateBounds)
{
    if (count > kMaxSubMeshCount)
    {
        ErrorStringObject(
            Format("Mesh '%s' can't have %zu sub-meshes: at most %d.", GetName(), count, int(kMaxSubMeshCount)),
            GetInstanceID());
        return;
    }
    UnshareMeshData();
    if (count == 0)
    {
        m_Shared->indexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    // Index ranges lie in the buffer in sub-mesh order, so everything from the first dropped one
    // on can be cut. With starts at bytes 0, 60 and 120, a count of 1 keeps the first 60 bytes.
    if (count < m_SubMeshes.size())
    {
        const size_t cut = m_SubMeshes[count].firstByte;
        if (cut < m_Shared->indexBuffer.size())
            m_Shared->indexBuffer.resize_uninitialized(cut);
        m_SubMeshes.resize_uninitialized(count);
        return;
    }
    // Added sub-meshes start at the end of the index buffer and hold no indices yet; SetIndexData
    // moves their starts as earlier ones grow.
    SubMesh empty;
    empty.firstByte = uint32_t(m_Shared->indexBuffer.size());
    m_SubMeshes.resize(count, empty);
    if (recalculateBounds)
        RecalculateBounds();
}

// Checks everything before SetIndexData writes, so a refused call leaves the old indices in place.
// Vertices have to be set first, since indices are checked against the present vertex count.
bool Mesh::SetIndicesComplex(const void* indices, size_t count, size_t subMesh, int topology, uint32_t flags)
{
    UnshareMeshData();
    if (indices == nullptr && count > 0 && !(flags & kMeshIndicesReserveOnly))
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    // A reserve-only call makes room without supplying indices, and the pointer may be null, so
    // there is nothing to check.
    if (!(flags & kMeshIndicesReserveOnly))
    {
        const uint32_t vertexCount = GetVertexCount();
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t index = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[i]
                                                               : static_cast<const uint32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                char message[160];
                snprintf(message, sizeof(message),
                         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: "
                         "%d, VertexCount: %d",
                         int(count), int(vertexCount));
                ErrorStringObject(message, GetInstanceID());
                return false;
            }
        }
    }
    SetIndexData(subMesh, count, indices, topology, flags);
    SubMesh& target = m_SubMeshes[subMesh];
    // Takes the range and bounds of the whole mesh instead of working them out from the indices.
    if (flags & kMeshIndicesWholeMeshRange)
    {
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        if (!(flags & kMeshIndicesKeepBounds))
            RecalculateSubmeshBounds(subMesh);
    }
    IndicesChanged();
    NotifyObjectUsers(kDidModifyMesh);
    return true;
}

// Resizes the byte range of sub-mesh i inside the common index buffer, moves the later sub-meshes
// and writes the indices. The caller has unshared the geometry and checked the input.
void Mesh::SetIndexData(size_t i, size_t count, const void* indices, int topology, uint32_t flags)
{
    dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    SubMesh& subMesh = m_SubMeshes[i];
    // Indices are stored as 16-bit values whatever width they arrive in, hence two bytes each.
    const size_t oldBytes = size_t(subMesh.indexCount) * 2;
    const size_t newBytes = count * 2;
    size_t first = subMesh.firstByte < buffer.size() ? subMesh.firstByte : buffer.size();
    if (newBytes > oldBytes)
    {
        // New bytes go in at the end of the old range. Growing sub-mesh 0 from 6 to 9 indices
        // inserts 6 bytes at byte 12, so sub-mesh 1 moves from byte 12 to 18.
        const size_t at = first + oldBytes < buffer.size() ? first + oldBytes : buffer.size();
        buffer.insert(buffer.begin() + at, newBytes - oldBytes, uint8_t(0));
    }
    else if (newBytes < oldBytes)
    {
        const size_t removed = oldBytes - newBytes;
        const size_t end = first + removed < buffer.size() ? first + removed : buffer.size();
        buffer.erase(buffer.begin() + first, buffer.begin() + end);
    }
    subMesh.indexCount = uint32_t(count);
    subMesh.topology = topology;
    // Must run in ascending order, because each start is worked out from the already corrected
    // start of the sub-mesh before it.
    for (size_t k = i + 1; k < m_SubMeshes.size(); ++k)
        m_SubMeshes[k].firstByte = m_SubMeshes[k - 1].firstByte + m_SubMeshes[k - 1].indexCount * 2;
    if (flags & kMeshIndicesReserveOnly)
        return;
    if (buffer.empty() || subMesh.firstByte >= buffer.size() || subMesh.firstByte + newBytes > buffer.size())
        return;
    uint16_t* out = reinterpret_cast<uint16_t*>(buffer.data() + subMesh.firstByte);
    for (size_t k = 0; k < count; ++k)
        out[k] = (flags & kMeshIndices16Bit) ? static_cast<const uint16_t*>(indices)[k]
                                             : uint16_t(static_cast<const uint32_t*>(indices)[k]);
}

// Appends to the output without clearing it, so several sub-meshes can be gathered in one list.
// Errors come back as a code, since a static function has no mesh to log against.
AppendTrianglesReturnCode Mesh::AppendTriangles(dynamic_array<uint32_t>& output, size_t i,
                                                const dynamic_array<SubMesh>& subMeshes, const MeshGeometry& geometry)
{
    if (i >= subMeshes.size())
        return kAppendTrianglesSubMeshOutOfBounds;
    const SubMesh& subMesh = subMeshes[i];
    if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip &&
        subMesh.topology != kPrimitiveQuads)
        return kAppendTrianglesWrongTopology;
    const dynamic_array<uint8_t>& buffer = geometry.indexBuffer;
    // Having no index data is not an error; nothing is appended.
    if (buffer.empty() || subMesh.firstByte >= buffer.size())
        return kAppendTrianglesSuccess;
    // The stored count is limited to what the buffer really holds, so a range reaching past the
    // end is cut short.
    const size_t available = (buffer.size() - subMesh.firstByte) / 2;
    const size_t count = subMesh.indexCount < available ? subMesh.indexCount : available;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
    if (subMesh.topology == kPrimitiveTriangleStrip)
        Destripify(indices, count, output);
    else if (subMesh.topology == kPrimitiveQuads)
    {
        // A quad 0 1 2 3 becomes the triangles 0 1 2 and 0 2 3, with the winding kept. One to
        // three left-over indices at the end are ignored.
        for (size_t q = 0; q + 4 <= count; q += 4)
        {
            const uint32_t quad[6] = {indices[q], indices[q + 1], indices[q + 2],
                                      indices[q], indices[q + 2], indices[q + 3]};
            for (uint32_t index : quad)
                output.push_back(index);
        }
    }
    else
        for (size_t k = 0; k < count; ++k)
            output.push_back(indices[k]);
    return kAppendTrianglesSuccess;
}

void Mesh::AppendTriangles(dynamic_array<uint32_t>& output, size_t subMesh) const
{
    const AppendTrianglesReturnCode code = AppendTriangles(output, subMesh, m_SubMeshes, *m_Shared);
    if (code == kAppendTrianglesSubMeshOutOfBounds)
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
    else if (code == kAppendTrianglesWrongTopology)
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
}

// A sub-mesh of lines or points logs an error and adds nothing, but the loop goes on with the
// others.
void Mesh::GetTriangles(dynamic_array<uint32_t>& output) const
{
    output.clear();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        AppendTriangles(output, i);
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& output, size_t subMesh) const
{
    output.clear();
    AppendTriangles(output, subMesh);
}

// Gives the stored indices as they are, for any topology. Strips and quads are not turned into
// triangles, unlike in GetTriangles.
void Mesh::GetIndices(dynamic_array<uint32_t>& output, size_t i) const
{
    output.clear();
    if (i >= m_SubMeshes.size())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& subMesh = m_SubMeshes[i];
    const dynamic_array<uint8_t>& buffer = m_Shared->indexBuffer;
    if (buffer.empty() || subMesh.firstByte >= buffer.size())
        return;
    const size_t available = (buffer.size() - subMesh.firstByte) / 2;
    const size_t count = subMesh.indexCount < available ? subMesh.indexCount : available;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(buffer.data() + subMesh.firstByte);
    for (size_t k = 0; k < count; ++k)
        output.push_back(indices[k]);
}

// Counts triangles across all sub-meshes in order. It builds the whole triangle list on every
// call, so calling it in a loop over triangles is costly. On false, indices is not written.
bool Mesh::ExtractTriangle(uint32_t triangle, uint32_t* indices) const
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    GetTriangles(triangles);
    if (triangle >= triangles.size() / 3)
        return false;
    for (int k = 0; k < 3; ++k)
        indices[k] = triangles[size_t(triangle) * 3 + k];
    return true;
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // Remembered now because dropping the vertex data below loses the channels, and
    // VerticesChanged has to be told which ones were affected.
    const uint32_t channelsBefore = GetAvailableChannels();
    m_SubMeshes.clear();
    // A cleared mesh keeps one empty sub-mesh, so sub-mesh 0 can be filled straight away.
    m_SubMeshes.push_back(SubMesh());
    ClearBlendShapeData(m_Shapes);
    m_Shared->indexBuffer.clear();
    if (GetVertexCount() > 0 || HasVertexData())
    {
        // Keeping the layout sets the vertex count to 0 but leaves the channels, so vertices added
        // later find them there.
        if (keepVertexLayout)
            ResizeVertices(0, GetAvailableChannels());
        else
        {
            m_Shared->vertexData.Clear();
            m_VerticesDirty = true;
        }
    }
    m_Shared->skin.clear();
    m_VertexColorsSwizzled = false;
    ClearSkinCache();
    VerticesChanged(channelsBefore);
    IndicesChanged();
    NotifyObjectUsers(kDidModifyMesh);
}

// Takes over the source's vertex channels, indices, sub-meshes and skin, then transforms
// positions, normals and tangents in place.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t n = from.GetVertexCount();
    // Adds the channels the source has and removes those only this mesh had, so the layout matches
    // the source before the copy.
    m_Shared->vertexData.Resize(n, from.GetChannelMask(), GetAvailableChannels() & ~from.GetChannelMask(),
                                from.GetStreamsLayout(), from.GetChannelFormats());
    VertexData& to = m_Shared->vertexData;
    CopyChannels(n, from.GetChannelMask(), from, to);

    StrideIterator<Vector3f> positions = GetVertexBegin();
    if (!positions.IsNull())
        for (uint32_t v = 0; v < n; ++v)
            positions[v] = matrix.MultiplyPoint3(positions[v]);
    // Normals take the inverse transpose so that they stay perpendicular under non-uniform scale,
    // while tangents follow the surface and take the matrix itself. Both are normalised whatever
    // the scale.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    const Matrix3x3f tangentMatrix(matrix);
    auto transformDirection = [](const Matrix3x3f& m, const Vector3f& v) {
        const Vector3f r = m.MultiplyVector3(v);
        const float length = Magnitude(r);
        // A direction that has shrunk to almost nothing becomes zero, which avoids dividing by a
        // near-zero length.
        return length > 0.00001f ? r / length : Vector3f(0, 0, 0);
    };
    StrideIterator<Vector3f> normals = GetNormalBegin();
    if (!normals.IsNull())
        for (uint32_t v = 0; v < n; ++v)
            normals[v] = transformDirection(normalMatrix, normals[v]);
    StrideIterator<Vector4f> tangents = GetTangentBegin();
    if (!tangents.IsNull())
        for (uint32_t v = 0; v < n; ++v)
        {
            const Vector3f t = transformDirection(tangentMatrix, Vector3f(tangents[v].x, tangents[v].y, tangents[v].z));
            // w is carried over unchanged; only x, y and z form a direction.
            tangents[v] = Vector4f(t.x, t.y, t.z, tangents[v].w);
        }
    m_Shared->indexBuffer.assign(source.GetIndexBuffer().begin(), source.GetIndexBuffer().end());
    m_SubMeshes.assign(source.m_SubMeshes.begin(), source.m_SubMeshes.end());
    if (&source.GetGeometry() != m_Shared)
        m_Shared->skin.assign(source.GetGeometry().skin.begin(), source.GetGeometry().skin.end());
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    VerticesChanged(from.GetChannelMask());
    m_IndicesDirty = true;
    m_CachedBonesBounds.clear();
    NotifyObjectUsers(kDidModifyMesh);
    ClearSkinCache();
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t n = GetVertexCount();
    if (n > 0)
    {
        // Both channels have to exist before the work starts: the positions are read from one and
        // the results go into the other.
        if (!HasChannel(kShaderChannelVertex))
            CreateDefaultFormatChannel(kShaderChannelVertex);
        if (!HasChannel(kShaderChannelNormal))
            CreateDefaultFormatChannel(kShaderChannelNormal);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Covers all sub-meshes at once, with strips and quads already turned into triangles, so
        // vertices shared between sub-meshes get a common normal.
        GetTriangles(triangles);
        // CalculateNormals takes packed arrays, while the mesh may interleave its channels, so the
        // values are copied out and back.
        dynamic_array<Vector3f> positions(n, kMemTempAlloc);
        dynamic_array<Vector3f> normals(n, kMemTempAlloc);
        ExtractVertexArray(positions.data());
        CalculateNormals(positions.data(), n, triangles.data(), triangles.size(), normals.data());
        StrideIterator<Vector3f> out = GetNormalBegin();
        for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
            out[v] = normals[v];
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// Gives the owner a mesh of its own to change. The owner's id is stored in the mesh, so asking
// again with the returned mesh gives back the same one instead of another copy.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_OwnerID == owner.GetInstanceID())
        return mesh;
    if (!Kavri::IsWorldPlaying)
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    // A mesh with vertices is copied, and the original stays as it was for its other users.
    if (mesh != nullptr && mesh->HasVertexData())
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        CopySerializedState(mesh, copy);
        copy->SetName((KavriStr(mesh->GetName()) + " Instance").c_str());
        copy->m_OwnerID = owner.GetInstanceID();
        return copy;
    }
    // Without vertex data there is nothing to copy: a null mesh is replaced by a new one, while an
    // empty mesh is itself reset, renamed after the owner and taken over.
    Mesh* taken = mesh != nullptr ? mesh : static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    taken->Reset();
    taken->SetName(owner.GetName());
    taken->m_OwnerID = owner.GetInstanceID();
    taken->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return taken;
}
