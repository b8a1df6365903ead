/*
 * Turns a canvas's elements into meshes that can be drawn batch by batch. BuildCanvasBatches drops
 * the old meshes, orders the elements, groups them into batches and splits the batches over as
 * many meshes as needed. For each mesh, BuildBatchedMesh gathers the geometry, WriteGeometry
 * copies it into the mesh, and the material, texture block and placeholder flag of each batch are
 * stored beside it. The lists are indexed by batch within the mesh, so they must be filled in the
 * same order as the sub-meshes.
 */
#include "Runtime/UI/BatchedMeshes.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/CanvasBatching.h"

namespace
{
const int kBatchedMeshHideFlags = 61;

// Makes the mesh on first use and returns the same one until ReleaseBatchedMeshes clears the
// pointer. The mesh is created from code, so Reset and AwakeFromLoad are called by hand before it
// is used.
Mesh& EnsureMesh(BatchedMeshEntry& entry)
{
    if (entry.mesh == nullptr)
    {
        entry.mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        entry.mesh->Reset();
        entry.mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
        entry.mesh->SetHideFlags(kBatchedMeshHideFlags);
        entry.mesh->SetName("BatchedMesh");
    }
    return *entry.mesh;
}

// Splits the interleaved vertices into one array per channel, the form the mesh setters take.
// Indices are 16-bit, so a sub-mesh can only reach vertices 0 to 65535 of its mesh.
void WriteGeometry(const CanvasMeshGeometry& geometry, Mesh& mesh)
{
    const size_t count = geometry.vertices.size();
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uv0(count), uv1(count);
    std::vector<Vector4f> tangents(count);
    for (size_t i = 0; i < count; ++i)
    {
        const UIVertex& v = geometry.vertices[i];
        positions[i] = v.position;
        normals[i] = v.normal;
        colors[i] = v.color;
        uv0[i] = v.uv0;
        uv1[i] = v.uv1;
        tangents[i] = v.tangent;
    }
    mesh.SetVertices(positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetColors(colors.data(), count);
    mesh.SetUv(0, uv0.data(), count);
    mesh.SetUv(1, uv1.data(), count);
    mesh.SetTangents(tangents.data(), count);
    mesh.SetSubMeshCount(geometry.subMeshIndices.size(), false);
    for (size_t i = 0; i < geometry.subMeshIndices.size(); ++i)
    {
        // The flag keeps SetIndicesComplex from working out bounds, so they are set by hand from
        // the boxes gathered with the geometry. A box that is not valid becomes a default AABB.
        const std::vector<uint16_t>& indices = geometry.subMeshIndices[i];
        mesh.SetIndicesComplex(indices.data(), indices.size(), i, kPrimitiveTriangles,
                               kMeshIndices16Bit | kMeshIndicesKeepBounds);
        const MinMaxAABB& box = geometry.subMeshBounds[i];
        mesh.SetBounds(i, box.IsValid() ? AABB(box) : AABB());
    }
    mesh.SetBounds(geometry.bounds.IsValid() ? AABB(geometry.bounds) : AABB());
}

void BuildBatchedMesh(const CanvasBatch* batches, int batchCount, const std::vector<CanvasElement>& ordered,
                      float canvasAlpha, BatchedMeshEntry& entry)
{
    // When there is no geometry to write, the entry keeps the empty lists left by the release, and
    // so counts no sub-meshes.
    CanvasMeshGeometry geometry;
    if (!FillCanvasMeshGeometry(batches, batchCount, ordered, canvasAlpha, GetActiveColorSpace() == kLinearColorSpace,
                                geometry))
        return;
    WriteGeometry(geometry, EnsureMesh(entry));
    static const Tintral::FastPropertyName mainTex("_MainTex");
    entry.materials.assign(batchCount, 0);
    entry.propertyBlocks.resize(batchCount);
    entry.placeholderFlags.assign(batchCount, 0);
    for (int b = 0; b < batchCount; ++b)
    {
        if (!batches[b].drawable)
        {
            // A placeholder keeps its position in the lists, with material 0 and no block, so that
            // later batches still match their sub-mesh numbers.
            entry.placeholderFlags[b] = 1;
            continue;
        }
        // The first element speaks for the whole batch. Its index counts into the full ordered
        // list, not into this mesh's part of it.
        const CanvasElement& first = ordered[batches[b].firstElement];
        entry.materials[b] = first.materialKey;
        if (Texture* texture = dynamic_pptr_cast<Texture>(Object::IDToPointer(first.textureKey)))
        {
            entry.propertyBlocks[b] = std::make_unique<MaterialPropertyBlock>();
            entry.propertyBlocks[b]->AddPropertyTexture(mainTex, TextureDimension(texture->GetDimension()),
                                                        texture->GetTextureID());
        }
    }
}
} // namespace

// Defined here, where MaterialPropertyBlock is a complete type, as the unique_ptr members need.
// The destructor does not destroy the mesh, so ReleaseBatchedMeshes must run before an entry goes
// away.
BatchedMeshEntry::BatchedMeshEntry() = default;
BatchedMeshEntry::~BatchedMeshEntry() = default;
BatchedMeshEntry::BatchedMeshEntry(BatchedMeshEntry&&) noexcept = default;
BatchedMeshEntry& BatchedMeshEntry::operator=(BatchedMeshEntry&&) noexcept = default;

void ReleaseBatchedMeshes(BatchedMeshMap& meshes)
{
    for (auto& [key, entry] : meshes)
    {
        if (entry.mesh != nullptr)
            DestroySingleObject(entry.mesh);
        entry.mesh = nullptr;
        entry.materials.clear();
        entry.propertyBlocks.clear();
        entry.placeholderFlags.clear();
    }
}

int CountSubMeshes(const BatchedMeshMap& meshes)
{
    int count = 0;
    for (const auto& [key, entry] : meshes)
        count += entry.GetSubMeshCount();
    return count;
}

void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha, BatchedMeshMap& meshes)
{
    ReleaseBatchedMeshes(meshes);
    std::vector<CanvasElement> ordered;
    OrderCanvasElements(elements, count, ordered);
    const std::vector<CanvasBatch> batches = GroupCanvasBatches(ordered);
    const std::vector<std::pair<int, int>> split = SplitCanvasBatchesIntoMeshes(batches);
    // Entry 0 gets a mesh even when the split is empty, as with no elements.
    EnsureMesh(meshes[0]);
    for (size_t k = 0; k < split.size(); ++k)
        EnsureMesh(meshes[int(k)]);
    // Each split pair is a half-open range of batches: (3, 5) gives this mesh batches 3 and 4.
    for (size_t k = 0; k < split.size(); ++k)
        BuildBatchedMesh(&batches[split[k].first], split[k].second - split[k].first, ordered, canvasAlpha,
                         meshes[int(k)]);
}
