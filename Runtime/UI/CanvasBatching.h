#pragma once
// The batching kernels of a canvas, free of objects: ordering the elements (each drawable
// element gets a depth from the earlier elements it overlaps; the copies are sorted by depth,
// material, texture and hierarchy order), grouping runs of equal material and texture into
// batches, splitting the batches over meshes of at most 65535 vertices, and filling one mesh's
// geometry (vertices transformed into canvas space and tinted on the processor, 16-bit quads).
// Every element's quads are formed from its own first vertex: a vertex count that is not a
// multiple of 4 leaves that element's trailing vertices without triangles and shifts nothing
// after it.
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/UI/CanvasBatchData.h"

// A run of ordered elements drawn with one call, or a nested canvas's placeholder.
struct CanvasBatch
{
    int vertexCount = 0;  // the sum over its elements; 0 for a placeholder
    int firstElement = 0; // index into the ordered copies
    int elementCount = 0;
    bool drawable = false; // false for a placeholder
};

// The largest vertex count of one batched mesh (16-bit indices).
const int kMaxCanvasMeshVertices = 65535;

// The drawable elements (and placeholders) in drawing order, as copies; `depths`, when given,
// receives every element's depth in array order (-1: not drawn).
void OrderCanvasElements(const CanvasElement* elements, int count, std::vector<CanvasElement>& ordered,
                         std::vector<int>* depths = nullptr);
std::vector<CanvasBatch> GroupCanvasBatches(const std::vector<CanvasElement>& ordered);
// [first, end) batch ranges, one per mesh: a mesh closes before the batch that would take it past
// 65535 vertices (a single larger batch still gets a mesh of its own, which then refuses it).
std::vector<std::pair<int, int>> SplitCanvasBatchesIntoMeshes(const std::vector<CanvasBatch>& batches);

// One mesh's worth of geometry: the vertices, each sub-mesh's triangle indices and bounds.
struct CanvasMeshGeometry
{
    std::vector<UIVertex> vertices;
    std::vector<std::vector<uint16_t>> subMeshIndices;
    std::vector<MinMaxAABB> subMeshBounds; // empty boxes where nothing was collected
    MinMaxAABB bounds;
};

// Fills `geometry` from the batches (one sub-mesh each) with the canvas alpha. A total of more
// than 65535 vertices logs "Canvas element contains more than 65535 vertices. This is not
// supported" and returns false with the geometry empty.
bool FillCanvasMeshGeometry(const CanvasBatch* batches, int batchCount, const std::vector<CanvasElement>& ordered,
                            float canvasAlpha, bool linearColorSpace, CanvasMeshGeometry& geometry);

// The vertex kernel: positions, normals and tangents through the matrix (normals and tangents by
// its 3x3 part divided by the length of its x axis), colours times the tint (linearised first in
// the linear colour space), texture coordinates copied; the bounds take every position.
void TransformUIVertices(const ColorRGBAf& tint, const Matrix4x4f& matrix, const UIVertex* source,
                         UIVertex* destination, int count, bool linearColorSpace, MinMaxAABB& bounds);
