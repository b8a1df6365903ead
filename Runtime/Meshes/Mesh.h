#pragma once
// Mesh (class 43): geometry as vertex data, a 16-bit index buffer cut into sub-meshes, bind
// poses and bone weights, blend shapes and bounds, with copy-on-write shared data, the editing
// operations, the serialized form (MeshSerialization.cpp) and the upload to the device.
#include <cstdint>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/Meshes/BlendShapes.h"
#include "Runtime/Meshes/SubMesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/UserList.h"
#include "Runtime/Meshes/CollisionMeshData.h"

class IndexBuffer;
class VertexBuffer;
class MeshVertexFormat;

enum
{
    // Indices are 16-bit: a mesh holds at most 65535 vertices through SetVertices.
    kMaxMeshVertexCount = 65535,
    // A renderer draws one material slot per sub-mesh; beyond this many a script's count is a
    // fault (a hundred million empty sub-meshes would take gigabytes and minutes to make).
    kMaxSubMeshCount = 65535,
    kMeshDynamicBatchVertexLimit = 300
};

struct BoneInfluence // 32 bytes
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Two renormalised weights and their bones, for two-bone skinning.
struct BoneInfluence2 // 16 bytes
{
    float weight[2];
    int32_t boneIndex[2];
};

// The geometry several meshes and the device may share (reference counted).
class MeshGeometry : public SharedMeshData
{
public:
    MeshGeometry();
    // A private copy (vertex data, indices, bind poses, weights and skin caches).
    explicit MeshGeometry(const MeshGeometry& other);

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer; // 16-bit indices
    dynamic_array<Matrix4x4f> bindPose;
    dynamic_array<BoneInfluence> skin;
    dynamic_array<BoneInfluence2> skin2;
    dynamic_array<int32_t> skin1;
};

enum AppendTrianglesReturnCode
{
    kAppendTrianglesSubMeshOutOfBounds = 1,
    kAppendTrianglesWrongTopology = 4,
    kAppendTrianglesSuccess = 8
};

enum MeshIndexFlags : uint32_t
{
    kMeshIndices16Bit = 1,
    kMeshIndicesFromScript = 4,
    kMeshIndicesReserveOnly = 8,
    kMeshIndicesWholeMeshRange = 0x10,
    kMeshIndicesKeepBounds = 0x20
};

// A one-frame renderer that draws a mesh (no object, so not in the mesh's object users): told
// when the mesh goes away, after which it draws nothing.
class MeshIntermediateUser : public ListElement
{
public:
    virtual void OnMeshDeleted() = 0;

protected:
    ~MeshIntermediateUser() = default;
};

class Mesh : public NamedObject
{
    REGISTER_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Mesh)

public:
    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // --- Vertex data ---
    MeshGeometry& GetGeometry() { return *m_Shared; }
    const MeshGeometry& GetGeometry() const { return *m_Shared; }
    const VertexData& GetVertexData() const { return m_Shared->vertexData; }
    uint32_t GetVertexCount() const { return m_Shared->vertexData.GetVertexCount(); }
    bool HasVertexData() const { return m_Shared->vertexData.GetDataPtr() != nullptr; }
    uint32_t GetAvailableChannels() const { return m_Shared->vertexData.GetChannelMask(); }
    bool HasChannel(int channel) const { return m_Shared->vertexData.HasChannel(channel); }
    uint32_t GetVertexSize() const { return m_Shared->vertexData.GetVertexSize(); }

    StrideIterator<Vector3f> GetVertexBegin();
    StrideIterator<Vector3f> GetNormalBegin();
    StrideIterator<ColorRGBA32> GetColorBegin();
    StrideIterator<Vector2f> GetUvBegin(int set);
    StrideIterator<Vector4f> GetTangentBegin();

    void ExtractVertexArray(Vector3f* destination) const;
    void ExtractNormalArray(Vector3f* destination) const;
    void ExtractUvArray(int set, float* destination, int dimension) const;
    void ExtractTangentArray(Vector4f* destination) const;
    void ExtractColorArray(ColorRGBA32* destination) const;
    void ExtractColorArray(ColorRGBAf* destination) const;

    // --- Sub-meshes and indices ---
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMeshFast(size_t i) const { return m_SubMeshes[i]; }
    size_t GetSubMeshIndex(size_t i) const;
    const SubMesh& GetSubMesh(size_t i) const { return m_SubMeshes[GetSubMeshIndex(i)]; }
    const uint16_t* GetSubMeshBuffer16(size_t i) const;
    // The sub-mesh's indices that the index buffer holds (a stored count may claim more).
    size_t GetStoredIndexCount(size_t i) const;
    uint32_t GetTotalIndexCount() const { return uint32_t(m_Shared->indexBuffer.size() / 2); }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_Shared->indexBuffer; }
    int GetPrimitiveCount() const;
    int CalculateTriangleCount() const;
    uint32_t GetTopologyMask() const;
    bool IsSuitableSizeForDynamicBatching() const;
    int GetPreferredTexCoordChannel(int channel) const;
    DrawBuffersRange GetSubMeshDrawBuffersRange(size_t i, bool stripsAsTriangles) const;
    bool ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, size_t count) const;
    void UpdateSubMeshVertexRange(size_t i);
    void ByteSwapIndices();

    // --- Skinning data ---
    size_t GetBindposeCount() const { return m_Shared->bindPose.size(); }
    const Matrix4x4f* GetBindposes() const { return m_Shared->bindPose.empty() ? nullptr : m_Shared->bindPose.data(); }
    const BoneInfluence* GetBoneWeights() const { return m_Shared->skin.empty() ? nullptr : m_Shared->skin.data(); }
    bool VerifyBoneIndices(int boneCount);
    // 4: the bone influences; 2: two renormalised weights; 1: one bone index; else null.
    const void* GetSkinInfluence(int bonesPerVertex);
    // The influences of GetSkinInfluence (bonesPerVertex) in a static device vertex buffer, for
    // skinning on the GPU (32, 16 or 4 bytes a vertex for 4, 2 or 1 bones): made on first use
    // and kept, one per kind, until the skin changes or the mesh leaves the device (a device
    // reset: ReloadToGfxDevice's upload drops them, the next query makes them again). Null
    // without bone weights, without device buffers for the mesh, or when the device makes none.
    VertexBuffer* QueryGpuSkinSourceBuffer(int bonesPerVertex);
    // Deletes the influence buffers through the device.
    void InvalidateGpuSkinSourceBuffers();
    void ClearSkinCache();
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // --- Blend shapes ---
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetWriteBlendShapeDataInternal() { return m_Shapes; }
    size_t GetBlendShapeChannelCount() const { return m_Shapes.channels.size(); }
    // The mesh takes a copy of the data; the given data stays as it was.
    void SwapBlendShapeData(const BlendShapeData& data);

    // --- Settings ---
    bool GetIsReadable() const { return m_IsReadable; }
    bool CanAccessFromScript() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    int GetOwnerInstanceID() const { return m_OwnerID; }
    bool GetVertexColorsSwizzled() const { return m_VertexColorsSwizzled; }
    void MarkDynamic() { m_IsDynamic = true; }

    // --- Bounds ---
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    const AABB& GetBounds(size_t i) const { return m_SubMeshes[i].localAABB; }
    void SetBounds(const AABB& bounds);
    void SetBounds(size_t i, const AABB& bounds);
    void RecalculateBounds();
    void RecalculateSubmeshBounds(size_t i);

    // --- Channels ---
    void CreateDefaultFormatChannel(int channel);
    void CreateCustomFormatChannel(int channel, uint8_t format, uint8_t dimension);
    void RemoveChannel(int channel);
    void InitChannelsToDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    VertexStreamsLayout CalculateStreamsLayout() const;
    // Brings half and byte channels to float when the device cannot read them, then swizzles
    // colours as the device wants.
    void UpdateVertexFormat();
    void SwizzleVertexColorsIfNeeded(bool convert);
    void UnswizzleVertexColors(bool convert);

    // --- Editing (MeshEditing.cpp) ---
    void UnshareMeshData();
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t extraChannels, const VertexChannelFormats& formats,
                        const VertexStreamsLayout& streams);
    void ResizeVertices(uint32_t count, uint32_t channels);
    void SetVertexData(const void* data, uint32_t elementSize, uint32_t count, uint32_t destinationVertex, int stream);
    void GetVertexData(void* destination, uint32_t elementSize, uint32_t count, int stream);
    void SetVertices(const Vector3f* positions, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    void SetColors(const ColorRGBA32* colors, size_t count);
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetUv(int set, const float* values, int dimension, size_t count);
    // values may be null (with count 0): the channel goes.
    void SetUv(int set, const Vector2f* values, size_t count)
    {
        SetUv(set, reinterpret_cast<const float*>(values), 2, count);
    }
    void SetBindposes(const Matrix4x4f* poses, size_t count);
    bool SetBoneWeights(const BoneInfluence* weights, size_t count);

    // A count above kMaxSubMeshCount is logged (with the mesh) and changes nothing.
    void SetSubMeshCount(size_t count, bool recalculateBounds);
    bool SetIndicesComplex(const void* indices, size_t count, size_t subMesh, int topology, uint32_t flags);
    bool SetIndices(const uint32_t* indices, size_t count, size_t subMesh, int topology)
    {
        return SetIndicesComplex(indices, count, subMesh, topology, kMeshIndicesFromScript);
    }
    bool SetIndices(const uint16_t* indices, size_t count, size_t subMesh, int topology)
    {
        return SetIndicesComplex(indices, count, subMesh, topology, kMeshIndicesFromScript | kMeshIndices16Bit);
    }
    static AppendTrianglesReturnCode AppendTriangles(dynamic_array<uint32_t>& output, size_t subMesh,
                                                     const dynamic_array<SubMesh>& subMeshes,
                                                     const MeshGeometry& geometry);
    void AppendTriangles(dynamic_array<uint32_t>& output, size_t subMesh) const;
    void GetTriangles(dynamic_array<uint32_t>& output) const;
    void GetTriangles(dynamic_array<uint32_t>& output, size_t subMesh) const;
    void GetIndices(dynamic_array<uint32_t>& output, size_t subMesh) const;
    bool ExtractTriangle(uint32_t triangle, uint32_t* indices) const;

    // The owner's own copy of the mesh: the mesh itself when it already is that copy; else a copy
    // named "<name> Instance" (a mesh with CPU data), or the mesh (without CPU data) or a new one
    // taken over by the owner.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void RecalculateNormals();

    // --- Device side ---
    void UploadMeshData(bool markNoLongerReadable);
    MeshBuffers GetMeshBuffers(uint32_t channelMask, Mesh* additionalStreams = nullptr);
    // GetMeshBuffers without an additional mesh, kept from the previous call while the channels
    // and the device buffers stay the same (a renderer draws its mesh this way every frame).
    const MeshBuffers& GetOwnMeshBuffers(uint32_t channelMask);
    void UnloadFromGfxDevice();
    // After the device lost its buffers: uploads again from the vertex data still held (a
    // readable mesh or one that kept it), else re-reads the asset from its file first; the
    // vertex colours end in the device's byte order.
    void ReloadToGfxDevice();
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    MeshVertexFormat* GetMeshVertexFormat() const { return m_VertexFormat; }

    // --- Users ---
    void AddObjectUser(UserListNode& node) { m_ObjectUsers.AddUser(node); }
    // Links the user into the mesh's intermediate users (out of any list it was in).
    void AddIntermediateUser(MeshIntermediateUser& user) { m_IntermediateUsers.push_back(user); }
    size_t GetIntermediateUserCount() const { return m_IntermediateUsers.size_slow(); }
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);

    // --- Collision meshes (CollisionMeshData.h) ---
    // The kit triangle or convex mesh that the mesh colliders of this mesh share, cooked on
    // first use and dropped whenever the positions or triangles change; null without physics
    // or for a mesh that cannot be cooked.
    void* GetSharedKitMesh() { return m_CollisionMesh.GetTriangleMesh(*this); }
    void* GetSharedKitConvexMesh() { return m_CollisionMesh.GetConvexMesh(*this); }
    const CollisionMeshData& GetCollisionMeshData() const { return m_CollisionMesh; }
    // Drops the shared collision meshes now (the physics kit shuts down before meshes go away).
    void ReleaseCollisionMeshes() { m_CollisionMesh.Release(); }

    // The stored form's vertex count limit: larger stored counts are refused as damaged.
    static bool IsLoadableVertexCount(uint64_t vertexCount, uint64_t vertexSize);

    // The compressed mesh record needs these while it reads or writes the mesh.
    dynamic_array<SubMesh>& GetSubMeshesInternal() { return m_SubMeshes; }
    const dynamic_array<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    void SetVertexColorsSwizzledInternal(bool swizzled) { m_VertexColorsSwizzled = swizzled; }

private:
    template<class TransferFunction> void TransferMeshData(TransferFunction& transfer);
    template<class TransferFunction> void ReadLegacyVertexArrays(TransferFunction& transfer);
    void CreateMesh();
    void CheckIfBuffersLost();
    bool ExtractFloatPositions(dynamic_array<Vector3f>& positions) const;
    void RecalculateSubmeshBounds(size_t i, const Vector3f* positions);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void VerticesChanged(uint32_t channels);
    void IndicesChanged();
    void SetIndexData(size_t subMesh, size_t count, const void* indices, int topology, uint32_t flags);
    void SetChannelValues(int channel, uint8_t format, uint8_t dimension, const void* values, size_t elementSize,
                          size_t count, const char* name);
    void DestroySharedData();

    MeshGeometry* m_Shared;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<SubMesh> m_SubMeshes;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    dynamic_array<MinMaxAABB> m_CachedBonesBounds;
    int32_t m_MaxBoneIndex = -1; // -1 not computed, -2 invalid
    // The influence buffers for GPU skinning: four bones, two bones, one bone.
    VertexBuffer* m_SkinSourceBuffers[3] = {};
    AABB m_LocalAABB;
    UserList m_ObjectUsers;
    List<MeshIntermediateUser> m_IntermediateUsers;
    CollisionMeshData m_CollisionMesh;
    int32_t m_OwnerID = 0;
    IndexBuffer* m_IndexBuffer = nullptr;
    VertexBuffer* m_VertexStreams[kMaxVertexStreams] = {};
    uint32_t m_VertexStreamStrides[kMaxVertexStreams] = {};
    MeshVertexFormat* m_VertexFormat = nullptr;
    // The declaration GetMeshBuffers handed out last, with what it was looked up for: a mesh is
    // drawn with the same channels frame after frame, and a new vertex format (its channels
    // changed) or another additional mesh misses.
    struct DeclarationMemo
    {
        MeshVertexFormat* format = nullptr;
        MeshVertexFormat* additional = nullptr;
        uint32_t channelMask = 0;
        VertexDeclaration* declaration = nullptr;
    };
    DeclarationMemo m_LastDeclaration;
    // What GetOwnMeshBuffers handed out last; dropped whenever the device buffers change.
    MeshBuffers m_OwnBuffers;
    uint32_t m_OwnBuffersMask = 0;
    bool m_OwnBuffersValid = false;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    bool m_VertexColorsSwizzled = false;
};

// The face normals of the triangles summed per vertex (larger triangles weigh more) and
// normalised; a zero sum stays zero.
void CalculateNormals(const Vector3f* positions, uint32_t vertexCount, const uint32_t* triangles, size_t indexCount,
                      Vector3f* normals);
// 0 for 0, else 1 / sqrt(x).
float InvSqrtOrZero(float x);
// Fills the class-table rows of the mesh and sprite classes (production start-up calls this).
void RegisterMeshesCoreClasses();
