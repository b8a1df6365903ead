// Baking a skinned mesh renderer's current pose into a plain mesh: the same preparation as a
// draw, skinned at once on the calling thread into the target's own vertices.
#include <vector>
#include "Runtime/Meshes/SkinningKernels.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Renderers/SkinMeshDescription.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Copies the source's vertices (the given channels), indices, sub-meshes and colour order into
// the target, which holds no bone weights afterwards.
void CopyMeshForBaking(const Mesh& source, Mesh& target, uint32_t channels)
{
    target.SetBoneWeights(nullptr, 0);
    target.UnshareMeshData();
    MeshGeometry& geometry = target.GetGeometry();
    VertexData copy(source.GetVertexData(), channels);
    geometry.vertexData.Swap(copy);
    geometry.indexBuffer = source.GetIndexBuffer();
    target.GetSubMeshesInternal() = source.GetSubMeshes();
    target.SetVertexColorsSwizzledInternal(source.GetVertexColorsSwizzled());
}
} // namespace

void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* source = m_CachedMesh;
    if (source == nullptr || source == &target)
        return;
    // The renderer's own transform is the root for the time of the bake.
    const PPtr<Transform> rootBone = m_RootBone;
    m_RootBone = PPtr<Transform>();
    if (SkinMeshDescription* description = PrepareSkinCommon(kPrepareNoVertexBuffer))
    {
        CopyMeshForBaking(*source, target, m_SourceChannels);
        VertexData& vertices = target.GetGeometry().vertexData;
        description->cpu.outVertices = vertices.GetDataPtr() + vertices.GetStream(0).offset;
        SkinMeshDriver(description->cpu);
        FreeSkinMeshDescription(description);
        target.SetChannelsDirty(1u << kShaderChannelVertex, true);

        const size_t boneCount = source->GetBindposeCount();
        std::vector<Matrix4x4f> poses(boneCount);
        Transform* own = GetTransform();
        const Matrix4x4f root = own != nullptr ? own->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        MinMaxAABB bounds;
        if (boneCount > 0 && CalculateAnimatedPosesWithRoot(root, poses.data(), boneCount) &&
            CalculateBoneBasedBounds(poses.data(), boneCount, bounds))
            target.SetBounds(AABB(bounds));
    }
    m_RootBone = rootBone;
}
