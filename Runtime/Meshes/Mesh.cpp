/*
 * Holds a mesh's geometry in memory and mirrors it into device vertex and index buffers. Edits
 * change m_Shared and set dirty flags; CreateMesh then uploads what is dirty, called by
 * UploadMeshData after a load or by GetMeshBuffers when a draw asks. The geometry is reference
 * counted, so UnshareMeshData comes before writes that another holder must not see. Bone bounds,
 * reduced skin arrays and the collision mesh are derived from it and have to be dropped when their
 * source changes. Sub-mesh ranges are clipped to the stored index bytes before indices are read,
 * since stored counts may exceed them.
 */
#include "Runtime/Meshes/Mesh.h"
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/VersionedHandle.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// Guards both the creation of the allocator and each call into it.
std::mutex s_MeshIDMutex;
VersionedHandleAllocator* s_MeshIDs = nullptr;

uint32_t AllocateMeshID()
{
    std::lock_guard<std::mutex> lock(s_MeshIDMutex);
    if (s_MeshIDs == nullptr)
        s_MeshIDs = new VersionedHandleAllocator(kMemVertexData);
    // Only the low 24 bits are kept as the ID. Zero stands for no ID: FreeMeshID ignores it and
    // AwakeFromLoad takes it as a request for a new one.
    return s_MeshIDs->AllocateIndex() & 0xFFFFFF;
}

void FreeMeshID(uint32_t id)
{
    std::lock_guard<std::mutex> lock(s_MeshIDMutex);
    if (s_MeshIDs != nullptr && id != 0)
        s_MeshIDs->FreeIndex(id);
}

// Geometry is allocated with kMemVertexData, as the device layer frees shared mesh data: whoever
// drops the last reference (the mesh, or the device after an upload) deletes it.
MeshGeometry* NewGeometry() { return KAVRI_NEW(MeshGeometry, kMemVertexData)(); }

// Gives up one reference and deletes the geometry only if that was the last, so the caller must
// not use the pointer afterwards. Null is accepted.
void ReleaseGeometry(MeshGeometry* geometry)
{
    if (geometry != nullptr && geometry->DropReference())
        KAVRI_DELETE(geometry, kMemVertexData);
}

void SwapColorBytes(VertexData& data)
{
    // The iterator is null when the mesh has no four-component byte colours, and then nothing is
    // swapped. Swapping red and blue is its own inverse, so the same call converts to the device
    // order and back.
    StrideIterator<ColorRGBA32> it = data.GetTypedBegin<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
    if (it.IsNull())
        return;
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, ++it)
        std::swap(it->r, it->b);
}
} // namespace

MeshGeometry::MeshGeometry()
    : indexBuffer(kMemVertexData), bindPose(kMemVertexData), skin(kMemVertexData), skin2(kMemVertexData),
      skin1(kMemVertexData)
{
}

// Copies the vertex channels, indices and skin arrays into new storage. A member not named in this
// list starts from its default instead of being taken from the other object.
MeshGeometry::MeshGeometry(const MeshGeometry& other)
    : vertexData(other.vertexData, kVertexChannelMaskAll), indexBuffer(other.indexBuffer, kMemVertexData),
      bindPose(other.bindPose, kMemVertexData), skin(other.skin, kMemVertexData), skin2(other.skin2, kMemVertexData),
      skin1(other.skin1, kMemVertexData)
{
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Shared(NewGeometry()), m_SubMeshes(kMemVertexData), m_BoneNameHashes(kMemVertexData),
      m_CachedBonesBounds(kMemVertexData), m_ObjectUsers(this)
{
    // A new mesh has one empty sub-mesh, and m_Shared points to empty geometry instead of null, so
    // the accessors can dereference it without a check.
    m_SubMeshes.push_back(SubMesh());
}

// Only the geometry reference is dropped here. Device buffers, registered users and the mesh ID
// are let go by MainThreadCleanup, which has to run before this.
Mesh::~Mesh()
{
    ReleaseGeometry(m_Shared);
    m_Shared = nullptr;
}

// Swaps in an empty geometry instead of clearing the old one in place, so another holder of the
// old one, such as an upload in progress, keeps its data.
void Mesh::DestroySharedData()
{
    ReleaseGeometry(m_Shared);
    m_Shared = NewGeometry();
}

// Takes the mesh apart in dependency order: users hear of the deletion while the geometry and
// buffers still exist, then the collision mesh and device buffers go, and the geometry they were
// made from goes last.
void Mesh::MainThreadCleanup()
{
    NotifyObjectUsers(kDidDeleteMesh);
    m_ObjectUsers.Clear();
    while (!m_IntermediateUsers.empty())
    {
        MeshIntermediateUser& user = m_IntermediateUsers.front();
        // Unlinking before the callback guarantees that the loop advances, whatever the user does
        // in OnMeshDeleted.
        user.RemoveFromList();
        user.OnMeshDeleted();
    }
    m_CollisionMesh.Release();
    UnloadFromGfxDevice();
    ReleaseGeometry(m_Shared);
    m_Shared = NewGeometry(); // an empty record until the object goes away
    FreeMeshID(m_InternalMeshID);
    // Zero keeps a second cleanup from freeing the same ID twice.
    m_InternalMeshID = 0;
    Super::MainThreadCleanup();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CollisionMesh.ReleaseKitMeshes();
    // A mesh that is not readable may lose its vertices and indices in this call, so work that
    // needs them has to come before it.
    UploadMeshData(!m_IsReadable);
    // The ID is kept when the mesh is loaded again, so it stays the same for the life of the
    // object.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = AllocateMeshID();
}

// --- Typed access ---

StrideIterator<Vector3f> Mesh::GetVertexBegin()
{
    // The typed accessors ask for one exact format and dimension and hand back a null iterator
    // otherwise, so callers test IsNull before use. The Extract functions convert instead and suit
    // meshes with compact formats.
    return m_Shared->vertexData.GetTypedBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
}
StrideIterator<Vector3f> Mesh::GetNormalBegin()
{
    return m_Shared->vertexData.GetTypedBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
}
StrideIterator<ColorRGBA32> Mesh::GetColorBegin()
{
    return m_Shared->vertexData.GetTypedBegin<ColorRGBA32>(kShaderChannelColor, kChannelFormatColor, 4);
}
StrideIterator<Vector2f> Mesh::GetUvBegin(int set)
{
    return m_Shared->vertexData.GetTypedBegin<Vector2f>(kShaderChannelTexCoord0 + set, kChannelFormatFloat, 2);
}
StrideIterator<Vector4f> Mesh::GetTangentBegin()
{
    return m_Shared->vertexData.GetTypedBegin<Vector4f>(kShaderChannelTangent, kChannelFormatFloat, 4);
}

namespace
{
// Copies one channel of the mesh into a packed array of the given format and dimension.
void ExtractChannel(const VertexData& source, int channel, void* destination, uint8_t format, uint8_t dimension)
{
    // The destination is left untouched when the channel is absent or no vertex data is in memory;
    // callers that need defined values must fill it beforehand.
    const ChannelInfo& info = source.GetChannel(channel);
    if (info.dimension == 0 || source.GetDataPtr() == nullptr)
        return;
    const uint8_t* in = source.GetChannelPointer(channel);
    const uint32_t stride = source.GetChannelStride(channel);
    const uint32_t outSize = GetChannelFormatSize(format) * dimension;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint32_t inSize = GetChannelFormatSize(info.format) * info.dimension;
    for (uint32_t v = 0; v < source.GetVertexCount(); ++v, in += stride, out += outSize)
    {
        if (info.format == format)
        {
            // With equal formats the bytes are copied directly, cut or padded with zeros to the
            // requested dimension. A two-component float channel read as four copies 8 bytes per
            // vertex and clears the other 8.
            const uint32_t copied = inSize < outSize ? inSize : outSize;
            memcpy(out, in, copied);
            if (outSize > copied)
                memset(out + copied, 0, outSize - copied);
        }
        else if (!ConvertVertexElement(in, info.format, info.dimension, out, format, dimension))
            return;
    }
}
} // namespace

void Mesh::ExtractVertexArray(Vector3f* destination) const
{
    ExtractChannel(m_Shared->vertexData, kShaderChannelVertex, destination, kChannelFormatFloat, 3);
}
void Mesh::ExtractNormalArray(Vector3f* destination) const
{
    ExtractChannel(m_Shared->vertexData, kShaderChannelNormal, destination, kChannelFormatFloat, 3);
}
void Mesh::ExtractUvArray(int set, float* destination, int dimension) const
{
    ExtractChannel(m_Shared->vertexData, kShaderChannelTexCoord0 + set, destination, kChannelFormatFloat,
                   uint8_t(dimension));
}
void Mesh::ExtractTangentArray(Vector4f* destination) const
{
    ExtractChannel(m_Shared->vertexData, kShaderChannelTangent, destination, kChannelFormatFloat, 4);
}

void Mesh::ExtractColorArray(ColorRGBA32* destination) const
{
    const VertexData& data = m_Shared->vertexData;
    ExtractChannel(data, kShaderChannelColor, destination, kChannelFormatColor, 4);
    // The stored bytes may be in the device's order, so red and blue are exchanged in the copy and
    // callers see the usual order. The mesh itself is not changed.
    if (m_VertexColorsSwizzled && data.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            std::swap(destination[v].r, destination[v].b);
}

void Mesh::ExtractColorArray(ColorRGBAf* destination) const
{
    const VertexData& data = m_Shared->vertexData;
    ExtractChannel(data, kShaderChannelColor, destination, kChannelFormatFloat, 4);
    // The test looks at the source format, not at the floats produced: only byte colours are ever
    // stored swapped, so channels in other formats pass through as they are.
    if (m_VertexColorsSwizzled && data.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            std::swap(destination[v].r, destination[v].b);
}

// --- Sub-meshes ---

size_t Mesh::GetSubMeshIndex(size_t i) const
{
    // Indices past the end fall back to the last sub-mesh: with three sub-meshes, 5 gives 2. With
    // none the result is 0, which still must not be used as an index.
    if (m_SubMeshes.empty())
        return 0;
    return i >= m_SubMeshes.size() ? m_SubMeshes.size() - 1 : i;
}

// Finds where the sub-mesh's 16-bit indices start, or null if that lies outside the buffer.
// Nothing is said about how many follow, so readers pair it with GetStoredIndexCount. The index i
// itself is not checked.
const uint16_t* Mesh::GetSubMeshBuffer16(size_t i) const
{
    const dynamic_array<uint8_t>& indices = m_Shared->indexBuffer;
    const SubMesh& subMesh = m_SubMeshes[i];
    if (indices.empty() || subMesh.firstByte >= indices.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(indices.data() + subMesh.firstByte);
}

namespace
{
// Counts of stored sub-meshes may be anything: they are summed wide and reported saturated.
int SaturatedCount(int64_t count) { return count > INT32_MAX ? INT32_MAX : (count < 0 ? 0 : int(count)); }
} // namespace

int Mesh::GetPrimitiveCount() const
{
    int64_t count = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        const int64_t n = subMesh.indexCount;
        // Counts come from the declared index counts, without reading indices. Incomplete
        // primitives are dropped and a quad counts as two triangles: 10 quad indices are 2 whole
        // quads, so 4. A strip of 6 counts as 4, degenerate triangles included.
        switch (subMesh.topology)
        {
            case kPrimitiveTriangles: count += n / 3; break;
            case kPrimitiveTriangleStrip: count += n - 2; break;
            case kPrimitiveQuads: count += n / 4 * 2; break;
            case kPrimitiveLines: count += n / 2; break;
            case kPrimitiveLineStrip: count += n - 1; break;
            case kPrimitivePoints: count += n; break;
            default: break;
        }
    }
    return SaturatedCount(count);
}

size_t Mesh::GetStoredIndexCount(size_t i) const
{
    const SubMesh& subMesh = m_SubMeshes[i];
    const size_t bytes = m_Shared->indexBuffer.size();
    if (subMesh.firstByte >= bytes)
        return 0;
    // Clips the declared count to what the buffer really holds: with 20 bytes, a start at byte 12
    // and 10 declared indices, only (20 - 12) / 2 = 4 can be read.
    const size_t available = (bytes - subMesh.firstByte) / 2;
    return subMesh.indexCount < available ? subMesh.indexCount : available;
}

// Unlike GetPrimitiveCount, this reads the indices of strips through CountTrianglesInStripUInt16
// instead of assuming n - 2, so its cost grows with strip length. Quads, lines and points add
// nothing.
int Mesh::CalculateTriangleCount() const
{
    int64_t count = 0;
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        const SubMesh& subMesh = m_SubMeshes[i];
        if (subMesh.topology == kPrimitiveTriangles)
            count += subMesh.indexCount / 3;
        else if (subMesh.topology == kPrimitiveTriangleStrip && GetSubMeshBuffer16(i) != nullptr)
            count += int64_t(CountTrianglesInStripUInt16(GetSubMeshBuffer16(i), GetStoredIndexCount(i)));
    }
    return SaturatedCount(count);
}

uint32_t Mesh::GetTopologyMask() const
{
    uint32_t mask = 0;
    // Stored topologies may hold unexpected values, and shifting a 32-bit one by a negative amount
    // or by 32 and more is undefined, so those are left out of the mask.
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.topology >= 0 && subMesh.topology < 32)
            mask |= 1u << subMesh.topology;
    return mask;
}

bool Mesh::IsSuitableSizeForDynamicBatching() const
{
    // The limit applies to each sub-mesh's vertex span, not to the mesh's total, so a large mesh
    // made of small sub-meshes still passes.
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.vertexCount > kMeshDynamicBatchVertexLimit)
            return false;
    return true;
}

int Mesh::GetPreferredTexCoordChannel(int channel) const
{
    // Takes and returns a shader channel, not a set number. Sets above 3 are treated as 3, then
    // the search goes downwards: asking for set 2 on a mesh with sets 0 and 1 gives set 1, and -1
    // means no set was found.
    int k = channel - kShaderChannelTexCoord0;
    if (k > 3)
        k = 3;
    for (int j = k; j >= 0; --j)
        if (HasChannel(kShaderChannelTexCoord0 + j))
            return kShaderChannelTexCoord0 + j;
    return -1;
}

DrawBuffersRange Mesh::GetSubMeshDrawBuffersRange(size_t i, bool stripsAsTriangles) const
{
    const SubMesh& subMesh = GetSubMesh(i);
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType(subMesh.topology);
    // Sub-meshes store byte offsets while draws count 16-bit indices, so byte 12 becomes index 6.
    range.firstIndex = subMesh.firstByte / 2;
    range.indexCount = subMesh.indexCount;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    if ((stripsAsTriangles && subMesh.topology == kPrimitiveTriangleStrip) ||
        (!stripsAsTriangles && subMesh.topology == kPrimitiveQuads))
    {
        // The triangle version of a strip or quad sub-mesh is read from the uploaded index buffer
        // alone. CreateMesh builds it in a temporary array, so these offsets must not be applied
        // to m_Shared->indexBuffer.
        range.topology = kPrimitiveTriangles;
        range.firstIndex = subMesh.triangleCopyFirstByte / 2;
        range.indexCount = subMesh.triangleCopyIndexCount;
    }
    return range;
}

bool Mesh::ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, size_t count) const
{
    // Null stands for the mesh's whole index buffer, and the count passed in is then ignored. An
    // empty buffer passes for any vertex count.
    if (indices == nullptr)
    {
        indices = reinterpret_cast<const uint16_t*>(m_Shared->indexBuffer.data());
        count = m_Shared->indexBuffer.size() / 2;
    }
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Finds the lowest and highest index the sub-mesh uses and stores them as a start and a length:
// indices 5, 9 and 7 give firstVertex 5 and vertexCount 5, the unused 6 and 8 included. It has to
// be called again after the indices change.
void Mesh::UpdateSubMeshVertexRange(size_t i)
{
    SubMesh& subMesh = m_SubMeshes[i];
    const uint16_t* indices = GetSubMeshBuffer16(i);
    if (subMesh.indexCount == 0 || indices == nullptr)
    {
        subMesh.firstVertex = subMesh.vertexCount = 0;
        return;
    }
    const size_t available = (m_Shared->indexBuffer.size() - subMesh.firstByte) / 2;
    const size_t count = subMesh.indexCount < available ? subMesh.indexCount : available;
    uint32_t lowest = 0xFFFF, highest = 0;
    for (size_t k = 0; k < count; ++k)
    {
        lowest = indices[k] < lowest ? indices[k] : lowest;
        highest = indices[k] > highest ? indices[k] : highest;
    }
    // A sub-mesh starting at the buffer's last odd byte has a pointer but no whole index. Without
    // this, the starting value 0xFFFF would be stored as its first vertex.
    if (count == 0)
        lowest = 0;
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = count == 0 ? 0 : highest - lowest + 1;
}

void Mesh::ByteSwapIndices()
{
    dynamic_array<uint8_t>& indices = m_Shared->indexBuffer;
    // Works in place on pairs of bytes, so a second call undoes the first; an odd byte at the end
    // is left alone.
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        std::swap(indices[i], indices[i + 1]);
}

// --- Skinning data ---

bool Mesh::VerifyBoneIndices(int boneCount)
{
    // m_MaxBoneIndex caches the scan: -1 means not scanned, -2 means a negative index was found,
    // and other values are the highest index in use. A later call with another bone count then
    // only compares: highest 30 passes for 31 bones and fails for 30.
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Marked bad before the scan, so the early return on a negative index leaves the failure
    // cached. An empty skin ends with highest 0 and so still needs one bone.
    m_MaxBoneIndex = -2;
    int32_t highest = 0;
    for (const BoneInfluence& influence : m_Shared->skin)
        for (int k = 0; k < 4; ++k)
        {
            if (influence.boneIndex[k] < 0)
                return false;
            highest = influence.boneIndex[k] > highest ? influence.boneIndex[k] : highest;
        }
    m_MaxBoneIndex = highest;
    return highest < boneCount;
}

// Hands out influences for 4, 2 or 1 bones per vertex, and null for other counts or an unskinned
// mesh. The smaller forms are built on first request and kept in the geometry; the pointer is good
// until the skin or these arrays change.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    MeshGeometry& geometry = *m_Shared;
    if (geometry.skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return geometry.skin.data();
    if (bonesPerVertex == 2)
    {
        // Only the sizes are compared, so editing influences without changing their number goes
        // unnoticed until ClearSkinCache empties the array.
        if (geometry.skin2.size() != geometry.skin.size())
        {
            geometry.skin2.resize_uninitialized(geometry.skin.size());
            for (size_t v = 0; v < geometry.skin.size(); ++v)
            {
                const BoneInfluence& in = geometry.skin[v];
                const float sum = in.weight[0] + in.weight[1];
                // The two weights kept are scaled to add up to 1 again: 0.5 and 0.3 have scale
                // 1.25 and become 0.625 and 0.375. If both are zero they stay zero, avoiding a
                // division by zero.
                const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
                geometry.skin2[v] = {{in.weight[0] * scale, in.weight[1] * scale}, {in.boneIndex[0], in.boneIndex[1]}};
            }
        }
        return geometry.skin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (geometry.skin1.size() != geometry.skin.size())
        {
            geometry.skin1.resize_uninitialized(geometry.skin.size());
            for (size_t v = 0; v < geometry.skin.size(); ++v)
                geometry.skin1[v] = geometry.skin[v].boneIndex[0];
        }
        return geometry.skin1.data();
    }
    return nullptr;
}

// Drops what was derived from the influences and vertices, and the GPU skinning sources with it.
// UploadMeshData calls this, since the caches' size checks cannot see changed contents.
void Mesh::ClearSkinCache()
{
    m_CachedBonesBounds.clear();
    m_Shared->skin2.clear();
    m_Shared->skin1.clear();
    m_MaxBoneIndex = -1;
    InvalidateGpuSkinSourceBuffers();
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const size_t boneCount = m_Shared->bindPose.size();
    // One box per bone, so an equal count means the cache is filled. For a mesh without bones the
    // empty array matches at once.
    if (m_CachedBonesBounds.size() == boneCount)
        return m_CachedBonesBounds;
    // Checked before the loop below, which uses bone indices directly to address the bind poses
    // and boxes.
    if (!VerifyBoneIndices(int(boneCount)))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        m_CachedBonesBounds.clear();
        return m_CachedBonesBounds;
    }
    m_CachedBonesBounds.assign(boneCount, MinMaxAABB());
    const uint32_t vertexCount = GetVertexCount();
    StrideIterator<Vector3f> positions = GetVertexBegin();
    // Without float positions, or with an influence count unlike the vertex count, the boxes stay
    // empty but are cached all the same, so the work is not tried again until the cache is
    // cleared.
    if (positions.IsNull() || m_Shared->skin.size() != vertexCount)
        return m_CachedBonesBounds;
    dynamic_array<MinMaxAABB> corners(kMemTempAlloc);
    for (uint32_t v = 0; v < vertexCount; ++v)
        corners.push_back(MinMaxAABB(positions[v], positions[v]));
    // Each vertex's box grows to take in the places single blend shape deltas move it to. Deltas
    // are added one at a time to the base position, so several shapes acting together are not
    // summed.
    for (const BlendShapeVertex& delta : m_Shapes.vertices)
        if (delta.index < vertexCount)
            corners[delta.index].Encapsulate(positions[delta.index] + delta.vertex);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& influence = m_Shared->skin[v];
        for (int k = 0; k < 4; ++k)
        {
            // Written as a negated comparison so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(influence.weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = m_Shared->bindPose[influence.boneIndex[k]];
            MinMaxAABB& box = m_CachedBonesBounds[influence.boneIndex[k]];
            box.Encapsulate(pose.MultiplyPoint3(corners[v].m_Min));
            box.Encapsulate(pose.MultiplyPoint3(corners[v].m_Max));
        }
    }
    return m_CachedBonesBounds;
}

void Mesh::SwapBlendShapeData(const BlendShapeData& data)
{
    UnshareMeshData();
    // Despite the name, the arrays are copied and the caller's data is left as it was.
    m_Shapes.vertices.assign(data.vertices.begin(), data.vertices.end());
    m_Shapes.shapes.assign(data.shapes.begin(), data.shapes.end());
    m_Shapes.channels.assign(data.channels.begin(), data.channels.end());
    m_Shapes.fullWeights.assign(data.fullWeights.begin(), data.fullWeights.end());
    NotifyObjectUsers(kDidModifyMesh);
}

// --- Bounds ---

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyObjectUsers(kDidModifyBounds);
}

void Mesh::SetBounds(size_t i, const AABB& bounds)
{
    m_SubMeshes[i].localAABB = bounds;
    NotifyObjectUsers(kDidModifyBounds);
}

bool Mesh::ExtractFloatPositions(dynamic_array<Vector3f>& positions) const
{
    const ChannelInfo& channel = m_Shared->vertexData.GetChannel(kShaderChannelVertex);
    // Other formats give false and leave the array untouched, so callers that start with an empty
    // array can take emptiness as having no positions.
    if (channel.format != kChannelFormatFloat || channel.dimension < 3 || !HasVertexData())
        return false;
    // Copied out, so that a stream whose stride leaves the floats unaligned reads as well.
    positions.resize_uninitialized(GetVertexCount());
    ExtractVertexArray(positions.data());
    return true;
}

// Extracts the positions once and shares them with the sub-mesh pass. The mesh's box includes the
// blend shape offsets, while the sub-mesh boxes cover the base positions only. Users are told
// once, at the end.
void Mesh::RecalculateBounds()
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    const uint32_t count = GetVertexCount();
    if (!ExtractFloatPositions(positions) || count == 0)
        m_LocalAABB = AABB();
    else
    {
        MinMaxAABB box;
        for (uint32_t v = 0; v < count; ++v)
            box.Encapsulate(positions[v]);
        for (const BlendShapeVertex& delta : m_Shapes.vertices)
            if (delta.index < count)
                box.Encapsulate(positions[delta.index] + delta.vertex);
        // AABB takes a centre and half sizes: corners (0, 0, 0) and (2, 4, 6) give centre (1, 2,
        // 3) and extent (1, 2, 3).
        m_LocalAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
        RecalculateSubmeshBounds(i, positions.empty() ? nullptr : positions.data());
    NotifyObjectUsers(kDidModifyBounds);
}

// Copies out the positions of the whole mesh for one sub-mesh, so RecalculateBounds is cheaper
// when several need it. Users are not notified from here.
void Mesh::RecalculateSubmeshBounds(size_t i)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    RecalculateSubmeshBounds(i, ExtractFloatPositions(positions) ? positions.data() : nullptr);
}

void Mesh::RecalculateSubmeshBounds(size_t i, const Vector3f* positions)
{
    SubMesh& subMesh = m_SubMeshes[i];
    const uint16_t* indices = GetSubMeshBuffer16(i);
    const uint32_t count = GetVertexCount();
    subMesh.localAABB = AABB();
    if (positions == nullptr || indices == nullptr)
        return;
    const size_t indexCount = GetStoredIndexCount(i);
    MinMaxAABB box;
    // Records whether an index was usable. If none was, the default box set above stays, as an
    // empty MinMaxAABB has no meaningful centre or size.
    bool any = false;
    for (size_t k = 0; k < indexCount; ++k)
        if (indices[k] < count)
        {
            box.Encapsulate(positions[indices[k]]);
            any = true;
        }
    if (any)
        subMesh.localAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// --- Channels ---

VertexStreamsLayout Mesh::CalculateStreamsLayout() const
{
    // Skinned meshes and those with blend shapes use a fixed split of their streams, whatever
    // layout they have now.
    if (!m_Shared->skin.empty() || !m_Shapes.channels.empty())
        return VertexStreamsLayout::SkinnedSplit();
    VertexStreamsLayout layout = m_Shared->vertexData.GetStreamsLayout();
    // Stream 0 claims each channel that streams 1 to 3 do not, including absent ones, so a channel
    // added later has a stream to go to.
    layout.channelMasks[0] =
        kVertexChannelMaskAll & ~(layout.channelMasks[1] | layout.channelMasks[2] | layout.channelMasks[3]);
    return layout;
}

void Mesh::CreateDefaultFormatChannel(int channel)
{
    // Resize is given the channels to add and those to remove as bit masks, here one to add and
    // none to remove, with the vertex count unchanged. Iterators and pointers into the vertex data
    // should be fetched again afterwards.
    m_Shared->vertexData.Resize(GetVertexCount(), 1u << channel, 0, CalculateStreamsLayout(),
                                GetDefaultChannelFormats());
}

void Mesh::CreateCustomFormatChannel(int channel, uint8_t format, uint8_t dimension)
{
    VertexChannelFormats formats = GetDefaultChannelFormats();
    formats.channels[channel] = {format, dimension};
    m_Shared->vertexData.Resize(GetVertexCount(), 1u << channel, 0, CalculateStreamsLayout(), formats);
}

void Mesh::RemoveChannel(int channel)
{
    m_Shared->vertexData.Resize(GetVertexCount(), 0, 1u << channel, CalculateStreamsLayout(),
                                GetDefaultChannelFormats());
}

void Mesh::InitChannelsToDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    m_Shared->vertexData.InitDefaults(firstVertex, count, channelMask);
}

void Mesh::UpdateVertexFormat()
{
    // Every device of this player reads half and byte vertex data, so only the stream layout
    // and the colour order may need to change.
    VertexData& data = m_Shared->vertexData;
    const VertexStreamsLayout streams = CalculateStreamsLayout();
    const VertexStreamsLayout current = data.GetStreamsLayout();
    // A mesh with no channels has nothing to rearrange, so it is spared the unsharing and the
    // resize.
    if (memcmp(&streams, &current, sizeof(streams)) != 0 && data.GetChannelMask() != 0)
    {
        UnshareMeshData();
        // Reached through m_Shared again and not through the reference above, since unsharing may
        // have replaced the geometry.
        m_Shared->vertexData.Resize(GetVertexCount(), 0, 0, streams, GetDefaultChannelFormats());
    }
    SwizzleVertexColorsIfNeeded(true);
}

void Mesh::SwizzleVertexColorsIfNeeded(bool convert)
{
    const ChannelInfo& color = m_Shared->vertexData.GetChannel(kShaderChannelColor);
    if (color.format != kChannelFormatColor)
    {
        m_VertexColorsSwizzled = false;
        return;
    }
    // m_VertexColorsSwizzled tells which order the stored bytes are in, so the swap is made only
    // when that differs from what the device wants. Repeated calls leave the colours alone.
    const bool target = GetGraphicsCaps().needsToSwizzleVertexColors;
    if (m_VertexColorsSwizzled == target)
        return;
    if (convert)
    {
        UnshareMeshData();
        SwapColorBytes(m_Shared->vertexData);
    }
    // With convert false only the flag changes, which is right only if the bytes are already in
    // the device's order.
    m_VertexColorsSwizzled = target;
}

void Mesh::UnswizzleVertexColors(bool convert)
{
    const ChannelInfo& color = m_Shared->vertexData.GetChannel(kShaderChannelColor);
    // Puts the colours back in the usual order. The flag is cleared even when nothing is
    // converted, so passing convert false declares the stored bytes to be in that order already.
    if (m_VertexColorsSwizzled && convert && color.format == kChannelFormatColor && color.dimension == 4)
    {
        UnshareMeshData();
        SwapColorBytes(m_Shared->vertexData);
    }
    m_VertexColorsSwizzled = false;
}

// --- Change tracking ---

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetObject(this, ClassID(Mesh));
    m_ObjectUsers.SendMessage(message, data);
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    // Dirty flags are only added to here; CreateMesh clears them after uploading, so several edits
    // before a draw cost one upload.
    m_VerticesDirty |= channels != 0;
    m_IndicesDirty |= indicesChanged;
    // Bone boxes and the collision mesh depend on positions and triangles, so a change to colours
    // or texture coordinates alone keeps them.
    if ((channels & (1u << kShaderChannelVertex)) || indicesChanged)
    {
        m_CachedBonesBounds.clear();
        m_CollisionMesh.Release();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// Marks and drops the same things as SetChannelsDirty does for vertices but sends no message, so
// the caller has to notify users where that matters.
void Mesh::VerticesChanged(uint32_t channels)
{
    m_VerticesDirty |= channels != 0;
    if (channels & (1u << kShaderChannelVertex))
    {
        m_CachedBonesBounds.clear();
        m_CollisionMesh.Release();
    }
}

void Mesh::IndicesChanged()
{
    m_IndicesDirty = true;
    m_CachedBonesBounds.clear();
    m_CollisionMesh.Release();
}

bool Mesh::IsLoadableVertexCount(uint64_t vertexCount, uint64_t vertexSize)
{
    // Multiplied in 64 bits, since a 32-bit product could wrap and let a huge mesh through: 100
    // million vertices of 48 bytes are 4.8 billion bytes, over the limit, but would wrap to about
    // 505 million.
    return vertexCount * vertexSize < 0xF0000000ull;
}

// --- Device side ---

void Mesh::CreateMesh()
{
    if (!m_VerticesDirty && !m_IndicesDirty)
        return;
    // The kept buffer set is dropped before the device check. Without a device the dirty flags
    // stay set, so a later call does the upload.
    m_OwnBuffersValid = false;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // An extra reference keeps the geometry alive while the device reads it. ReleaseSharedMeshData
    // below takes it over, so the two calls must stay paired.
    m_Shared->AddReference();
    const VertexData& data = m_Shared->vertexData;
    if (m_VerticesDirty)
    {
        const int mode = m_IsDynamic ? 1 : 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            // The streams lie one after another in a single block, each at its own offset. A
            // stream that is no longer filled loses its buffer in the other branch, which keeps
            // draws from binding old data.
            if (stream.channelMask != 0 && data.GetVertexCount() > 0 && data.GetDataPtr() != nullptr)
            {
                if (m_VertexStreams[s] == nullptr)
                    m_VertexStreams[s] = device.CreateVertexBuffer();
                if (m_VertexStreams[s] != nullptr)
                {
                    device.UpdateVertexBuffer(*m_VertexStreams[s], mode, size_t(stream.stride) * data.GetVertexCount(),
                                              data.GetDataPtr() + stream.offset);
                    device.SetVertexBufferName(m_VertexStreams[s], GetName());
                }
                m_VertexStreamStrides[s] = stream.stride;
            }
            else if (m_VertexStreams[s] != nullptr)
            {
                device.DeleteVertexBuffer(m_VertexStreams[s]);
                m_VertexStreams[s] = nullptr;
                m_VertexStreamStrides[s] = 0;
            }
        }
        m_VertexFormat = GetMeshVertexFormatCache().GetMeshVertexFormat(data.GetChannelsLayout());
    }
    if (m_IndicesDirty)
    {
        const dynamic_array<uint8_t>& indices = m_Shared->indexBuffer;
        // At least one whole 16-bit index is needed; with less, the old buffer is deleted instead
        // of being left to draw stale triangles.
        if (indices.size() > 1)
        {
            if (m_IndexBuffer == nullptr)
                m_IndexBuffer = device.CreateIndexBuffer();
            bool needsCopies = false;
            for (const SubMesh& subMesh : m_SubMeshes)
                needsCopies |= subMesh.topology == kPrimitiveQuads || subMesh.topology == kPrimitiveTriangleStrip;
            if (m_IndexBuffer != nullptr)
            {
                if (needsCopies)
                {
                    // Strips and quads also need triangle lists, which are added to a temporary
                    // copy so the mesh's own index buffer keeps its size and contents.
                    dynamic_array<uint16_t> upload(kMemTempAlloc);
                    upload.resize_uninitialized(indices.size() / 2);
                    memcpy(upload.data(), indices.data(), upload.size() * 2);
                    AppendTriangleCopies(m_SubMeshes, upload);
                    device.UpdateIndexBuffer(*m_IndexBuffer, 0, upload.size() * 2, upload.data());
                }
                else
                    device.UpdateIndexBuffer(*m_IndexBuffer, 1, indices.size(), indices.data());
            }
        }
        else if (m_IndexBuffer != nullptr)
        {
            device.DeleteIndexBuffer(m_IndexBuffer);
            m_IndexBuffer = nullptr;
        }
    }
    device.ReleaseSharedMeshData(m_Shared);
    m_VerticesDirty = m_IndicesDirty = false;
}

void Mesh::CheckIfBuffersLost()
{
    // Only buffers made for frequent updates can lose their contents (a device reset).
    if (!m_IsDynamic)
        return;
    // A lost buffer is only marked here; the following CreateMesh call fills it again from the
    // vertices in memory.
    for (VertexBuffer* stream : m_VertexStreams)
        if (stream != nullptr && stream->IsStorageLost())
            m_VerticesDirty = true;
    if (m_IndexBuffer != nullptr && m_IndexBuffer->IsStorageLost())
        m_IndicesDirty = true;
}

MeshBuffers Mesh::GetMeshBuffers(uint32_t channelMask, Mesh* additionalStreams)
{
    // Asked once per draw: the checks stay here, the work behind them out of line.
    if (m_IsReadable || m_KeepVertices)
    {
        if (m_IsDynamic)
            CheckIfBuffersLost();
        if (m_VerticesDirty || m_IndicesDirty)
            CreateMesh();
    }
    MeshBuffers buffers;
    // No format means that no vertex upload has happened yet, so the caller gets an empty set.
    if (m_VertexFormat == nullptr)
        return buffers;
    buffers.indexBuffer = m_IndexBuffer;
    // The mesh's streams, then the additional mesh's, as many as a draw binds.
    auto addStreams = [&buffers](const Mesh& mesh) {
        // Stops at the first missing stream, so streams after a gap are not bound.
        for (int s = 0; s < kMaxVertexStreams && mesh.m_VertexStreams[s] != nullptr &&
                        buffers.streamCount < int(MeshBuffers::kMaxStreams);
             ++s)
            buffers.streams[buffers.streamCount++] =
                VertexStreamSource{mesh.m_VertexStreams[s], mesh.m_VertexStreamStrides[s]};
    };
    addStreams(*this);
    MeshVertexFormat* additionalFormat = nullptr;
    if (additionalStreams != nullptr)
    {
        const int before = buffers.streamCount;
        addStreams(*additionalStreams);
        // The second mesh's format joins the declaration only if at least one of its streams was
        // added; otherwise the declaration would describe data that is not bound.
        if (buffers.streamCount != before)
            additionalFormat = additionalStreams->m_VertexFormat;
    }
    DeclarationMemo& memo = m_LastDeclaration;
    // Remembers the last declaration, so repeated draws with the same format, additional format
    // and channel mask skip the lookup. Only one combination is held, and alternating between two
    // looks up each time.
    if (memo.format != m_VertexFormat || memo.additional != additionalFormat || memo.channelMask != channelMask)
        memo = DeclarationMemo{m_VertexFormat, additionalFormat, channelMask,
                               m_VertexFormat->GetVertexDecl(channelMask, additionalFormat)};
    buffers.vertexDecl = memo.declaration;
    return buffers;
}

const MeshBuffers& Mesh::GetOwnMeshBuffers(uint32_t channelMask)
{
    // The same checks as GetMeshBuffers: a lost or changed buffer is made again (and the kept
    // set dropped) before the set is handed out.
    if (m_IsReadable || m_KeepVertices)
    {
        if (m_IsDynamic)
            CheckIfBuffersLost();
        if (m_VerticesDirty || m_IndicesDirty)
            CreateMesh();
    }
    // CreateMesh and UnloadFromGfxDevice clear the valid flag, so the stored set does not outlive
    // the buffers it points to. The returned reference is overwritten when another channel mask is
    // asked for.
    if (!m_OwnBuffersValid || m_OwnBuffersMask != channelMask)
    {
        m_OwnBuffers = GetMeshBuffers(channelMask, nullptr);
        m_OwnBuffersMask = channelMask;
        m_OwnBuffersValid = true;
    }
    return m_OwnBuffers;
}

void Mesh::ReloadToGfxDevice()
{
    m_VerticesDirty = m_IndicesDirty = true;
    // With data in memory the normal load path uploads it again; a mesh whose vertices were
    // dropped has to be read back from disk.
    if (m_IsReadable || HasVertexData())
        AwakeFromLoad(kDefaultAwakeFromLoad);
    else if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    SwizzleVertexColorsIfNeeded(true);
}

void Mesh::UnloadFromGfxDevice()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_IndexBuffer != nullptr)
            device.DeleteIndexBuffer(m_IndexBuffer);
        for (VertexBuffer*& stream : m_VertexStreams)
            if (stream != nullptr)
                device.DeleteVertexBuffer(stream);
    }
    // The pointers are cleared even when there is no device to delete through. Setting both dirty
    // flags makes the next CreateMesh rebuild everything from memory.
    m_IndexBuffer = nullptr;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_VertexStreams[s] = nullptr;
        m_VertexStreamStrides[s] = 0;
    }
    m_VertexFormat = nullptr;
    m_LastDeclaration = DeclarationMemo();
    m_OwnBuffersValid = false;
    m_VerticesDirty = m_IndicesDirty = true;
    InvalidateGpuSkinSourceBuffers();
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    // The order matters: the skin caches go first, UpdateVertexFormat then settles stream layout
    // and colour order, and only after that are the bytes uploaded. Reversed, the device would
    // receive the old layout.
    ClearSkinCache();
    UpdateVertexFormat();
    CreateMesh();
    // A skinned mesh keeps its vertices and indices even when it is not readable. For others,
    // unsharing first means that clearing the arrays does not empty geometry still held elsewhere.
    if (!m_IsReadable && m_Shared->skin.empty())
    {
        UnshareMeshData();
        if (!m_KeepVertices)
            m_Shared->vertexData.Clear();
        if (!m_KeepIndices)
            m_Shared->indexBuffer.clear();
    }
}

// --- Kernels ---

float InvSqrtOrZero(float x) { return x == 0.0f ? 0.0f : 1.0f / std::sqrt(x); }

// Adds up face normals at each vertex and then scales the sums to unit length. The caller provides
// room for vertexCount normals.
void CalculateNormals(const Vector3f* positions, uint32_t vertexCount, const uint32_t* triangles, size_t indexCount,
                      Vector3f* normals)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f(0, 0, 0);
    for (size_t t = 0; t + 2 < indexCount; t += 3)
    {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // A triangle naming a missing vertex is skipped whole, and one or two indices left over at
        // the end are ignored.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // The cross product is not normalised: its length is twice the triangle's area, so large
        // faces weigh more. Legs of 2 and 3 at a right angle give length 6, against 1 for legs of
        // 1 and 1.
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] = normals[a] + face;
        normals[b] = normals[b] + face;
        normals[c] = normals[c] + face;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = normals[v] * InvSqrtOrZero(SqrMagnitude(normals[v]));
}

void RegisterClass_Mesh();

void RegisterClass_Sprite();

void RegisterMeshesCoreClasses()
{
    // Pairs each class ID with its registration function; the functions are passed as pointers and
    // not called here.
    SetClassRegistrations({
        {ClassID(Mesh), &RegisterClass_Mesh},
        {ClassID(Sprite), &RegisterClass_Sprite},
    });
}
