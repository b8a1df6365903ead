/*
 * Builds camera-facing tree pictures as plain mesh data. GenerateBillboardMesh sizes the mesh, has
 * MakeTreeBillboard write four corners and a box per tree, and joins the boxes into the mesh
 * bounds. SetBillboardIndices can run later on its own to change the drawing order, because vertex
 * positions in the buffer follow the instance list and only the indices follow the order.
 */
#include "Runtime/Terrain/TreeBillboardMesh.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
uint8_t BillboardColorByte(uint8_t color, uint8_t lightmap)
{
    // Multiplies the two bytes as fractions of 255 and rounds: 255 with 255 stays 255, and 128
    // with 128 gives 0.252, stored as 64.
    const float value = std::clamp(float(color) * float(lightmap) / (255.0f * 255.0f), 0.0f, 1.0f);
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}
} // namespace

void MakeTreeBillboard(const TreeDatabase& database, int instance, const TreePlacement& placement, bool swapColors,
                       TreeBillboardVertex corners[4], AABB& box)
{
    const TreeInstance& tree = database.GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& record = database.GetPrototypes()[size_t(tree.index)];
    Rectf area(0, 0, 0, 0);
    // Without an area for this prototype the rectangle stays empty, and the left and right texture
    // edges are both 0.
    if (placement.areas != nullptr && size_t(tree.index) < placement.areas->size())
        area = (*placement.areas)[size_t(tree.index)];
    const Vector3f foot = TreeFoot(database, instance, placement);
    const float halfWidth = record.treeWidth * tree.widthScale * 0.5f;
    const float largest = std::max(record.treeWidth, record.treeHeight);
    const float halfSize = largest * tree.widthScale * 0.5f;
    // The picture is a square with the larger of width and height as its side, and the margin is
    // the spare space above and below the tree. For width 6, height 4 and visible height 3.5 at
    // scale 1, the margin is 1, top is 4.5 and bottom is 1.5, together the full 6.
    const float margin = (largest - record.treeHeight) * 0.5f;
    const float top = (record.treeVisibleHeight + margin) * tree.heightScale;
    const float bottom = (record.treeHeight - record.treeVisibleHeight + margin) * tree.heightScale;
    uint8_t color[4] = {
        BillboardColorByte(tree.color.r, tree.lightmapColor.r), BillboardColorByte(tree.color.g, tree.lightmapColor.g),
        BillboardColorByte(tree.color.b, tree.lightmapColor.b), BillboardColorByte(tree.color.a, tree.lightmapColor.a)};
    if (swapColors)
        std::swap(color[0], color[2]);
    const float left = area.x, right = area.x + area.width;
    // Corners run bottom left, bottom right, top left, top right. SetBillboardIndices depends on
    // this order.
    const float uv0[4][2] = {{left, -halfSize}, {right, -halfSize}, {left, halfSize}, {right, halfSize}};
    const float uv1[4][2] = {{-halfWidth, -bottom}, {halfWidth, -bottom}, {-halfWidth, top}, {halfWidth, top}};
    for (int i = 0; i < 4; ++i)
    {
        corners[i].position = foot;
        std::copy(color, color + 4, corners[i].color);
        corners[i].uv0[0] = uv0[i][0];
        corners[i].uv0[1] = uv0[i][1];
        corners[i].uv1[0] = uv1[i][0];
        corners[i].uv1[1] = uv1[i][1];
    }
    // Half the height below the visible top is the middle of the tree: 3.5 - 2 = 1.5 in the
    // example above, so the box spans -0.5 to 3.5 around the foot's height.
    const float centreHeight = (record.treeVisibleHeight - record.treeHeight * 0.5f) * tree.heightScale;
    box = AABB(foot + Vector3f(0, centreHeight, 0),
               Vector3f(halfWidth, record.treeHeight * tree.heightScale * 0.5f, halfWidth));
}

void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const dynamic_array<int>& instances,
                           const TreePlacement& placement, bool withIndices)
{
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    // At most 16384 billboards give 65536 vertices, so the highest vertex number, 65535, still
    // fits a 16-bit index.
    const uint32_t count = uint32_t(std::min(instances.size(), kMaxBillboardsPerMesh)) * 4u;
    mesh.ResizeVertices(count, channels, 0, GetDefaultChannelFormats(), VertexStreamsLayout::SingleStream());
    dynamic_array<TreeBillboardVertex> vertices(count, kMemTempAlloc);
    MinMaxAABB bounds;
    for (size_t b = 0; b < count / 4; ++b)
    {
        AABB box;
        MakeTreeBillboard(database, instances[b], placement, mesh.GetVertexColorsSwizzled(), &vertices[b * 4], box);
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    if (count > 0)
        mesh.SetVertexData(vertices.data(), sizeof(TreeBillboardVertex), count, 0, 0);
    // An empty list leaves the bounds invalid, so the zero box stands in for them.
    mesh.SetBounds(bounds.IsValid() ? AABB(bounds) : AABB::zero);
    mesh.SetChannelsDirty(channels, false);
    if (withIndices)
    {
        dynamic_array<int> order(count / 4, kMemTempAlloc);
        for (size_t b = 0; b < order.size(); ++b)
            order[b] = int(b);
        SetBillboardIndices(mesh, order);
    }
}

void SetBillboardIndices(Mesh& mesh, const dynamic_array<int>& order)
{
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1, false);
    dynamic_array<uint16_t> indices(order.size() * 6, kMemTempAlloc);
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Entries must be below kMaxBillboardsPerMesh: 16383 gives 65532, and its last corner
        // 65535, while a larger entry would wrap around.
        const uint16_t v = uint16_t(order[i] * 4);
        // The two triangles share the edge between corners 1 and 2 and wind the same way.
        const uint16_t quad[6] = {
            v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3)};
        std::copy(quad, quad + 6, &indices[i * 6]);
    }
    mesh.SetIndicesComplex(indices.data(), indices.size(), 0, kPrimitiveTriangles,
                           kMeshIndicesWholeMeshRange | kMeshIndices16Bit);
}
