// The stored form of a mesh and of the records it holds, for every transfer kind: one body each,
// plus what reading adds (older layouts, byte swapping, decompression) and what writing adds
// (compression).
#include <cstring>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshSerializeTraits.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// Shared by the byte array helper below and by the Mesh fields, so they all carry the same meta
// flag.
const TransferMetaFlags kMeshFieldFlags = kMetaInnerField;

// Reads one stored byte array (a baked collision mesh).
template<class TransferFunction>
void TransferStoredBytes(TransferFunction& transfer, const char* name, dynamic_array<uint8_t>& bytes)
{
    // A byte array can end at any offset, so the align after it puts the next field back on a
    // boundary. Reader and writer must both make that step, or every later field shifts.
    transfer.Transfer(bytes, name, kMeshFieldFlags);
    transfer.Align();
}
} // namespace

template<class TransferFunction>
void SerializeTraits<ChannelInfo>::Transfer(ChannelInfo& data, TransferFunction& transfer)
{
    transfer.Transfer(data.stream, "stream");
    transfer.Transfer(data.offset, "offset");
    transfer.Transfer(data.format, "format");
    transfer.Transfer(data.dimension, "dimension");
}
// The template body exists only in this source file, so other sources can link only to the
// instances made here. A new record type with its own body needs such a line too.
INSTANTIATE_TRAITS_TRANSFER(ChannelInfo)

template<class TransferFunction>
void SerializeTraits<Matrix4x4f>::Transfer(Matrix4x4f& data, TransferFunction& transfer)
{
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                           "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    // Elements go out row by row through Get, whatever order the matrix has in memory. Row 2,
    // column 1 takes name 2 * 4 + 1 = 9, which is "e21".
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
}
INSTANTIATE_TRAITS_TRANSFER(Matrix4x4f)

template<class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.TransferWithTypeString(topology, "topology", "int");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    // Version 1 data describes the topology with a strip flag, so the value read above is
    // replaced: nonzero becomes a triangle strip, zero plain triangles. The flag starts at 0, so
    // triangles are the result if the read leaves it untouched.
    if (transfer.IsOldVersion(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
    }
}
INSTANTIATE_TEMPLATE_TRANSFER(SubMesh)

template<class TransferFunction> void BoneInfluence::Transfer(TransferFunction& transfer)
{
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    // All four weights come before all four bone indices, each as its own named field. Because the
    // fields pass one at a time, TransferMeshData does not byte swap the skin by hand.
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(weight[k], kWeights[k]);
    for (int k = 0; k < 4; ++k)
        transfer.Transfer(boneIndex[k], kBones[k]);
}
INSTANTIATE_TEMPLATE_TRANSFER(BoneInfluence)

template<class TransferFunction> void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}
INSTANTIATE_TEMPLATE_TRANSFER(BlendShapeVertex)

template<class TransferFunction> void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // The two flags may leave the position off a boundary. Padding here lets the next shape in the
    // array start aligned.
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(MeshBlendShape)

template<class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The text passes through a temporary string, with a null name stored as an empty one. Only a
    // read copies it back, under the vertex data memory label.
    KavriStr text(name.c_str() != nullptr ? name.c_str() : "");
    transfer.Transfer(text, "name");
    if (transfer.IsReading())
        name.AssignText(text.c_str(), kMemVertexData);
    // The hash is stored beside the name and not recomputed from it on load, so code that changes
    // one must keep the other in step.
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}
INSTANTIATE_TEMPLATE_TRANSFER(MeshBlendShapeChannel)

template<class TransferFunction> void BlendShapeData::Transfer(TransferFunction& transfer)
{
    // The four arrays are read without being checked against each other. Mesh::Transfer does that
    // with IsBlendShapeDataConsistent once the vertex count is known.
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}
INSTANTIATE_TEMPLATE_TRANSFER(BlendShapeData)

template<class TransferFunction> void PackedBitVectorFloat::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(numItems, "m_NumItems");
    transfer.Transfer(range, "m_Range");
    transfer.Transfer(start, "m_Start");
    transfer.Transfer(data, "m_Data");
    // The packed bytes can have any length, so the stream is aligned before the bit size and again
    // after it.
    transfer.Align();
    transfer.Transfer(bitSize, "m_BitSize");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(PackedBitVectorFloat)

template<class TransferFunction> void PackedBitVectorInt::Transfer(TransferFunction& transfer)
{
    // Unlike the float form, integers are stored without a range or a start value.
    transfer.Transfer(numItems, "m_NumItems");
    transfer.Transfer(data, "m_Data");
    transfer.Align();
    transfer.Transfer(bitSize, "m_BitSize");
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(PackedBitVectorInt)

template<class TransferFunction> void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(weights, "m_Weights");
    transfer.Transfer(normalSigns, "m_NormalSigns");
    transfer.Transfer(tangentSigns, "m_TangentSigns");
    transfer.Transfer(floatColors, "m_FloatColors");
    transfer.Transfer(boneIndices, "m_BoneIndices");
    transfer.Transfer(triangles, "m_Triangles");
    transfer.Transfer(uvInfo, "m_UVInfo");
}
INSTANTIATE_TEMPLATE_TRANSFER(CompressedMesh)

template<class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    // Mask and count pass through locals, so a read leaves the members alone until
    // SetLoadedChannels receives both together with the channel table.
    uint32_t channelMask = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    transfer.Transfer(channelMask, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    dynamic_array<ChannelInfo> channels(kMemTempAlloc);
    // Every transfer other than a read hands over the whole table of kShaderChannelCount entries,
    // unused channels included. A read starts from an empty array and takes as many entries as
    // were stored, which is why the size is passed on below.
    if (!transfer.IsReading())
        channels.assign(m_Layout.channels, m_Layout.channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels");
    uint32_t dataSize = m_DataSize;
    if (transfer.IsReading())
    {
        // The layout has to be set before the bytes are read, because the checks below compare the
        // size it needs with the size stored. The bytes are consumed before any check, so the
        // stream position stays right even when the data is then dropped.
        SetLoadedChannels(channelMask, vertexCount, channels.data(), channels.size());
        transfer.TransferTypeless(&dataSize, "m_DataSize");
        AllocateData(dataSize);
        transfer.TransferTypelessData(dataSize, m_Data);
        if (m_CurrentChannels == 0 && m_VertexCount != 0)
        {
            // Vertices without any channel hold nothing, and a count nothing stored bounds would
            // make every later pass over the vertices as long as it claims.
            ErrorString("Vertex data has vertices but no channels; the vertices are dropped");
            Clear();
        }
        else if (m_DataSize > dataSize)
        {
            // The channels and count promise more bytes than were stored: nothing of it is used.
            ErrorString("Vertex data is smaller than its channels and vertex count need");
            Clear();
        }
        else if (m_DataSize == 0)
            FreeData();
    }
    else
    {
        transfer.TransferTypeless(&dataSize, "m_DataSize");
        transfer.TransferTypelessData(dataSize, m_Data);
    }
}
INSTANTIATE_TEMPLATE_TRANSFER(VertexData)

template<class TransferFunction> void Mesh::TransferMeshData(TransferFunction& transfer)
{
    // Geometry is passed uncompressed when the mesh has no compression or when only values are
    // being copied. The compression setting must already be known here, which is why
    // Mesh::Transfer passes m_MeshCompression before calling this.
    const bool raw = m_MeshCompression == 0 || transfer.IsFlagSet(kCopyValuesOnly);
    MeshGeometry& geometry = *m_Shared;
    const bool swapRaw = raw && transfer.ConvertEndianess();
    if (raw)
    {
        // Index and vertex data pass as plain bytes, which a transfer cannot swap by element, so
        // the swap is done here in place. Writing swaps before the transfer and again after it;
        // reading swaps only afterwards.
        if (swapRaw && !transfer.IsReading())
        {
            ByteSwapIndices();
            geometry.vertexData.SwapEndianness();
        }
        transfer.Transfer(geometry.indexBuffer, "m_IndexBuffer", kMeshFieldFlags);
        transfer.Align();
        transfer.Transfer(geometry.skin, "m_Skin", kMeshFieldFlags);
        // The version test relies on the SetVersion call in Mesh::Transfer. Data of version 5 or
        // lower holds one array per vertex attribute instead of a single vertex data block.
        if (transfer.IsVersionSmallerOrEqual(5))
            ReadLegacyVertexArrays(transfer);
        else
            transfer.Transfer(geometry.vertexData, "m_VertexData", kMeshFieldFlags);
        transfer.Align();
        // After a write this second swap returns the mesh in memory to native order; without it
        // the live mesh would be left swapped. After a read it is the swap that makes the loaded
        // bytes native.
        if (swapRaw)
        {
            ByteSwapIndices();
            geometry.vertexData.SwapEndianness();
        }
    }
    else
    {
        // A compressed mesh keeps the same fields in the same order, but passes empty temporaries
        // through them. Whatever a read finds there is discarded with the temporaries, and the
        // geometry comes from m_CompressedMesh.
        dynamic_array<uint8_t> indices(kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        VertexData vertexData;
        transfer.Transfer(indices, "m_IndexBuffer", kMeshFieldFlags);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", kMeshFieldFlags);
        transfer.Transfer(vertexData, "m_VertexData", kMeshFieldFlags);
        transfer.Align();
    }

    // The field is transferred in both cases so that the layout does not depend on the setting;
    // for a raw mesh it is written with nothing compressed into it.
    CompressedMesh compressed;
    if (!raw && transfer.IsWriting())
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kMeshFieldFlags);
    // A reader that matches older layouts may find no such field, and decompressing then would
    // replace the mesh with an empty one. The test asks about the last property, so no other
    // transfer may come between it and the line above.
    if (!raw && transfer.IsReading() && (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible()))
        compressed.Decompress(*this);
}

template<class TransferFunction> void Mesh::ReadLegacyVertexArrays(TransferFunction& transfer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv0, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    // A channel is requested only if its array holds something. Positions, normals and a first UV
    // set, for instance, give a mask with exactly those three bits.
    uint32_t mask = 0;
    mask |= positions.empty() ? 0 : 1u << kShaderChannelVertex;
    mask |= normals.empty() ? 0 : 1u << kShaderChannelNormal;
    mask |= colors.empty() ? 0 : 1u << kShaderChannelColor;
    mask |= uv0.empty() ? 0 : 1u << kShaderChannelTexCoord0;
    mask |= uv1.empty() ? 0 : 1u << kShaderChannelTexCoord1;
    mask |= tangents.empty() ? 0 : 1u << kShaderChannelTangent;
    // The positions alone decide the vertex count; the other arrays are cut or filled up to match
    // it.
    const uint32_t count = uint32_t(positions.size());
    // Storage is rebuilt only if the count or the channel set differs from what the mesh already
    // has.
    if (count != GetVertexCount() || mask != GetAvailableChannels())
        ResizeVertices(count, mask);
    VertexData& data = m_Shared->vertexData;
    // Arrays shorter than the positions leave the rest of their channel at its default.
    data.InitDefaults(0, count, mask);
    auto fill = [&data, count](int channel, const void* values, size_t size, size_t elementSize, uint8_t format,
                               uint8_t dimension) {
        const ChannelInfo& info = data.GetChannel(channel);
        // The copy is a plain byte copy, so it runs only if the channel has the same format and at
        // least as many components. Otherwise the channel keeps its defaults.
        if (info.dimension == 0 || info.format != format || info.dimension < dimension)
            return;
        uint8_t* out = data.GetChannelPointer(channel);
        const uint32_t stride = data.GetChannelStride(channel);
        // With 8 positions, an array of 10 UVs gives only its first 8, and an array of 5 fills
        // only the first 5 vertices.
        const size_t n = size < count ? size : count;
        // The source is tightly packed while the target steps by the channel's stride. With
        // 12-byte positions and a stride of 32, vertex 2 is copied from byte 24 to byte 64.
        for (size_t v = 0; v < n && out != nullptr; ++v)
            memcpy(out + v * stride, static_cast<const uint8_t*>(values) + v * elementSize, elementSize);
    };
    // The element size is both the copy length and the step through the source, so it must equal
    // the size of the array's type: 12 bytes for three floats, 8 for two, 16 for four, and 4 for a
    // packed colour.
    fill(kShaderChannelVertex, positions.data(), positions.size(), 12, kChannelFormatFloat, 3);
    fill(kShaderChannelNormal, normals.data(), normals.size(), 12, kChannelFormatFloat, 3);
    fill(kShaderChannelTexCoord0, uv0.data(), uv0.size(), 8, kChannelFormatFloat, 2);
    fill(kShaderChannelTexCoord1, uv1.data(), uv1.size(), 8, kChannelFormatFloat, 2);
    fill(kShaderChannelTangent, tangents.data(), tangents.size(), 16, kChannelFormatFloat, 4);
    fill(kShaderChannelColor, colors.data(), colors.size(), 4, kChannelFormatColor, 4);
}

template<class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Reading overwrites the geometry and byte swapping changes it in place, so the mesh must
    // first stop sharing it with others, who would otherwise see those changes.
    UnshareMeshData();
    // Colours are stored in one channel order whatever their state in memory. The earlier state is
    // remembered so that it can be restored after the geometry has passed.
    const bool wasSwizzled = m_VertexColorsSwizzled;
    UnswizzleVertexColors(true);

    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMeshFieldFlags);
    transfer.Transfer(m_Shapes, "m_Shapes", kMeshFieldFlags);
    transfer.Transfer(m_Shared->bindPose, "m_BindPose", kMeshFieldFlags);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMeshFieldFlags);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMeshFieldFlags);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMeshFieldFlags);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMeshFieldFlags);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMeshFieldFlags);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMeshFieldFlags);
    transfer.Align();

    // A remap pass only visits references to other objects, and the geometry holds none, so the
    // bulk data is skipped.
    if (!transfer.IsRemapPPtrTransfer())
        TransferMeshData(transfer);

    const ChannelInfo& color = m_Shared->vertexData.GetChannel(kShaderChannelColor);
    // The channel is looked up again after the transfer because a read may have replaced the
    // layout. Only four-component packed colours are swapped back: red 10 and blue 200 become red
    // 200 and blue 10.
    if (wasSwizzled && color.format == kChannelFormatColor && color.dimension == 4)
    {
        StrideIterator<ColorRGBA32> colors = GetColorBegin();
        for (uint32_t v = 0; v < GetVertexCount() && !colors.IsNull(); ++v)
            std::swap(colors[v].r, colors[v].b);
        m_VertexColorsSwizzled = true;
    }

    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMeshFieldFlags);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMeshFieldFlags);
    if (transfer.IsRemapPPtrTransfer())
        return;
    if (transfer.IsWriting())
    {
        // Writing stores both baked collision fields as empty arrays, so they keep their names and
        // places in the layout and carry no cooked data.
        dynamic_array<uint8_t> empty(kMemTempAlloc);
        transfer.Transfer(empty, "m_BakedConvexCollisionMesh", kMeshFieldFlags);
        transfer.Align();
        transfer.Transfer(empty, "m_BakedTriangleCollisionMesh", kMeshFieldFlags);
        transfer.Align();
    }
    else
    {
        // The collision meshes cooked ahead go to the physics module when a collider first
        // asks for them (CollisionMeshData.h).
        dynamic_array<uint8_t> convex(kMemPhysics), triangles(kMemPhysics);
        TransferStoredBytes(transfer, "m_BakedConvexCollisionMesh", convex);
        TransferStoredBytes(transfer, "m_BakedTriangleCollisionMesh", triangles);
        // Transfers that neither read nor write also take this branch to visit the two fields, but
        // only a read has bytes to hand over.
        if (transfer.IsReading())
            m_CollisionMesh.SetBakedMeshes(convex, triangles);
    }
    if (transfer.IsReading())
    {
        // Loaded records are checked once here, so that nothing later reads past what was stored.
        if (!IsBlendShapeDataConsistent(m_Shapes, GetVertexCount()))
        {
            ErrorStringObject("Mesh blend shapes refer to data that is not there; they are dropped", GetInstanceID());
            ClearBlendShapeData(m_Shapes);
        }
        // No skin at all is valid; otherwise there must be exactly one record per vertex, so 90
        // records for 100 vertices are dropped.
        if (!m_Shared->skin.empty() && m_Shared->skin.size() != GetVertexCount())
        {
            ErrorStringObject("Mesh bone weights do not match its vertex count; they are dropped", GetInstanceID());
            m_Shared->skin.clear();
        }
        for (SubMesh& subMesh : m_SubMeshes)
            if (subMesh.firstByte & 1)
            {
                // Indices are 16-bit: a range starting inside one reads nothing it meant.
                ErrorStringObject("Mesh sub-mesh starts inside an index; it is emptied", GetInstanceID());
                // The start is rounded down to a whole index, 7 becoming 6, and the count is
                // zeroed. The entry itself stays, so the numbering of the other sub-meshes does
                // not change.
                subMesh.firstByte &= ~1u;
                subMesh.indexCount = 0;
            }
        // Skinning results cached from earlier geometry no longer fit what was loaded, and both
        // dirty flags are set because vertices and indices may both have changed.
        ClearSkinCache();
        m_VerticesDirty = m_IndicesDirty = true;
    }
}

IMPLEMENT_REGISTER_CLASS(Mesh)
IMPLEMENT_OBJECT_SERIALIZE(Mesh)
