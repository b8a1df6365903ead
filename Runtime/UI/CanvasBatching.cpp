/*
 * Turns canvas elements into mesh data through free functions that keep no state between calls.
 * The copies written by OrderCanvasElements go to GroupCanvasBatches, whose batches refer back to
 * them by index, so the same vector has to reach FillCanvasMeshGeometry unchanged.
 * SplitCanvasBatchesIntoMeshes yields ranges of those batches, sized so that a range passes the
 * vertex limit in FillCanvasMeshGeometry unless a single batch exceeds it.
 */
#include "Runtime/UI/CanvasBatching.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
const int kBlockSize = 16;

struct SortRecord
{
    int depth;
    int elementIndex;
    int orderIndex;
    int materialKey;
    int textureKey;
};

struct CanvasRect
{
    float x, y, width, height;
};

CanvasRect RectOf(const CanvasElement& element)
{
    return {element.rectX, element.rectY, element.rectWidth, element.rectHeight};
}

// Touching edges overlap.
bool Overlap(const CanvasRect& a, const CanvasRect& b)
{
    // With y ranges that meet, x from 0 to 10 and x from 10 to 20 count as overlapping, so
    // elements laid edge to edge with different materials still get different depths.
    return a.y <= b.y + b.height && b.x <= a.x + a.width && a.x <= b.x + b.width && b.y <= a.y + a.height;
}

void Extend(CanvasRect& block, const CanvasRect& r)
{
    // The far edges are taken before x and y move, because width and height are relative to the
    // old corner. A block at x 0, width 10, extended by a rect at x -5, width 3, keeps its right
    // edge at 10 and becomes x -5, width 15.
    const float right = std::max(block.x + block.width, r.x + r.width);
    const float top = std::max(block.y + block.height, r.y + r.height);
    block.x = std::min(block.x, r.x);
    block.y = std::min(block.y, r.y);
    block.width = right - block.x;
    block.height = top - block.y;
}

bool DrawnBefore(const SortRecord& a, const SortRecord& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    // Within one depth the keys only bring equal states next to each other, which
    // GroupCanvasBatches needs because it joins neighbours alone.
    if (a.materialKey != b.materialKey)
        return a.materialKey < b.materialKey;
    if (a.textureKey != b.textureKey)
        return a.textureKey < b.textureKey;
    return a.orderIndex < b.orderIndex;
}

ColorRGBAf Linearised(const ColorRGBAf& c, bool linear)
{
    if (!linear)
        return c;
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// Not-a-number counts as 0.
uint8_t ToByte(float value)
{
    // Written as a negated comparison because comparisons with not-a-number are false, so it lands
    // here with the zero and negative values. Capping at 1 before scaling keeps the cast in range,
    // and 0.5 rounds: 0.5 becomes 128, 1 becomes 255.
    if (!(value > 0))
        return 0;
    return uint8_t(std::min(value, 1.0f) * 255.0f + 0.5f);
}
} // namespace

void OrderCanvasElements(const CanvasElement* elements, int count, std::vector<CanvasElement>& ordered,
                         std::vector<int>* depths)
{
    std::vector<SortRecord> records(count);
    // Rounded up so that a partly filled last block has its rectangle: 33 elements give (33 + 15)
    // / 16 = 3 blocks.
    std::vector<CanvasRect> blocks((count + kBlockSize - 1) / kBlockSize);
    for (int i = 0; i < count; ++i)
    {
        const CanvasElement& element = elements[i];
        const CanvasRect r = RectOf(element);
        SortRecord& record = records[i];
        record.elementIndex = i;
        // Placeholders of equal depth compare equal to one another, so the stable sort leaves them
        // in array order.
        record.orderIndex = element.placeholder ? 0 : element.orderIndex;
        record.materialKey = element.placeholder ? 0 : element.materialKey;
        record.textureKey = element.placeholder ? 0 : element.textureKey;
        // The block rectangle is updated before undrawn elements are left out. If an undrawn first
        // element were passed over, the block would start from a zero rectangle and always reach
        // to the origin.
        if (i % kBlockSize == 0)
            blocks[i / kBlockSize] = r;
        else
            Extend(blocks[i / kBlockSize], r);

        if (!element.placeholder && (element.vertexCount <= 0 || element.materialKey == 0))
        {
            record.depth = -1;
            continue;
        }
        int depth = 0;
        for (int block = 0; block <= i / kBlockSize; ++block)
        {
            // One test against the block's enclosing rectangle spares up to 16 element tests; a
            // hit only means that the elements must be looked at one by one.
            if (!Overlap(blocks[block], r))
                continue;
            // Stops at the element itself inside its own block: for element 20, block 1 runs from
            // 16 to 19.
            const int end = std::min(i, (block + 1) * kBlockSize);
            for (int j = block * kBlockSize; j < end; ++j)
            {
                if (records[j].depth == -1 || !Overlap(RectOf(elements[j]), r))
                    continue;
                const bool sameState =
                    elements[j].materialKey == element.materialKey && elements[j].textureKey == element.textureKey;
                // Equal state may share a depth, since such elements can go into one batch in
                // order; a different state must be drawn later. With A of material 1 at depth 0
                // and B of material 2 over it at depth 1, a C of material 1 over A alone stays at
                // 0, but over both it gets 2.
                depth = std::max(depth, sameState ? records[j].depth : records[j].depth + 1);
            }
        }
        record.depth = depth;
    }
    // Must come before the sort, while record i still belongs to element i.
    if (depths != nullptr)
    {
        depths->resize(count);
        for (int i = 0; i < count; ++i)
            (*depths)[i] = records[i].depth;
    }
    std::stable_sort(records.begin(), records.end(), &DrawnBefore);
    // The elements are read again below, so the input array must not be the storage of this
    // vector.
    ordered.clear();
    for (const SortRecord& record : records)
        if (record.depth != -1)
            ordered.push_back(elements[record.elementIndex]);
}

std::vector<CanvasBatch> GroupCanvasBatches(const std::vector<CanvasElement>& ordered)
{
    std::vector<CanvasBatch> batches;
    const int count = int(ordered.size());
    for (int first = 0; first < count;)
    {
        CanvasBatch batch;
        batch.firstElement = first;
        if (ordered[first].placeholder)
        {
            batch.elementCount = 1;
            batches.push_back(batch);
            ++first;
            continue;
        }
        int end = first;
        // The first element matches itself, so each run holds at least one element and the outer
        // loop advances. Depth is not compared: the last elements of one depth and the first of
        // the next join when their keys agree.
        while (end < count && !ordered[end].placeholder && ordered[end].materialKey == ordered[first].materialKey &&
               ordered[end].textureKey == ordered[first].textureKey)
            batch.vertexCount += ordered[end++].vertexCount;
        batch.elementCount = end - first;
        batch.drawable = true;
        batches.push_back(batch);
        first = end;
    }
    return batches;
}

std::vector<std::pair<int, int>> SplitCanvasBatchesIntoMeshes(const std::vector<CanvasBatch>& batches)
{
    std::vector<std::pair<int, int>> meshes;
    int64_t total = 0;
    int first = 0;
    for (int b = 0; b < int(batches.size()); ++b)
    {
        total += batches[b].vertexCount;
        // The test on b keeps a range from being empty. Batches of 40000, 30000 and 10000 vertices
        // give [0, 1) and [1, 3): the second brings the total to 70000, which closes the first
        // mesh, and counting restarts at 30000.
        if (total > kMaxCanvasMeshVertices && b > first)
        {
            meshes.emplace_back(first, b);
            first = b;
            total = batches[b].vertexCount;
        }
    }
    if (!batches.empty())
        meshes.emplace_back(first, int(batches.size()));
    return meshes;
}

void TransformUIVertices(const ColorRGBAf& tint, const Matrix4x4f& matrix, const UIVertex* source,
                         UIVertex* destination, int count, bool linearColorSpace, MinMaxAABB& bounds)
{
    const Vector3f xAxis(matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0));
    const float length = Magnitude(xAxis);
    // One factor serves all three axes, so lengths are kept only under uniform scale. A collapsed
    // x axis falls back to 1 instead of dividing by nearly zero.
    const float normalScale = length > 0.000001f ? 1.0f / length : 1.0f;
    const auto rotate = [&matrix, normalScale](const Vector3f& v) {
        return Vector3f((matrix.Get(0, 0) * v.x + matrix.Get(0, 1) * v.y + matrix.Get(0, 2) * v.z) * normalScale,
                        (matrix.Get(1, 0) * v.x + matrix.Get(1, 1) * v.y + matrix.Get(1, 2) * v.z) * normalScale,
                        (matrix.Get(2, 0) * v.x + matrix.Get(2, 1) * v.y + matrix.Get(2, 2) * v.z) * normalScale);
    };
    const float inverse255 = 1.0f / 255.0f;
    for (int i = 0; i < count; ++i)
    {
        const UIVertex& in = source[i];
        UIVertex& out = destination[i];
        out.position = matrix.MultiplyPoint3(in.position);
        // The box is only extended, so the caller decides what it holds at the start.
        bounds.Encapsulate(out.position);
        out.normal = rotate(in.normal);
        const ColorRGBAf color = Linearised(ColorRGBAf(in.color.r * inverse255, in.color.g * inverse255,
                                                       in.color.b * inverse255, in.color.a * inverse255),
                                            linearColorSpace);
        out.color = ColorRGBA32(ToByte(color.r * tint.r), ToByte(color.g * tint.g), ToByte(color.b * tint.b),
                                ToByte(color.a * tint.a));
        out.uv0 = in.uv0;
        out.uv1 = in.uv1;
        const Vector3f tangent = rotate(Vector3f(in.tangent.x, in.tangent.y, in.tangent.z));
        out.tangent = Vector4f(tangent.x, tangent.y, tangent.z, in.tangent.w);
    }
}

bool FillCanvasMeshGeometry(const CanvasBatch* batches, int batchCount, const std::vector<CanvasElement>& ordered,
                            float canvasAlpha, bool linearColorSpace, CanvasMeshGeometry& geometry)
{
    geometry = CanvasMeshGeometry();
    int64_t total = 0;
    for (int b = 0; b < batchCount; ++b)
        total += batches[b].vertexCount;
    if (total > kMaxCanvasMeshVertices)
    {
        ErrorString(
            Format("Canvas element contains more than %d vertices. This is not supported", kMaxCanvasMeshVertices));
        return false;
    }
    // Sized once before filling, so the pointers into the array passed to TransformUIVertices stay
    // valid.
    geometry.vertices.resize(size_t(total));
    geometry.subMeshIndices.resize(batchCount);
    geometry.subMeshBounds.resize(batchCount);

    // The canvas alpha as a byte, kept within 0..255 whatever the groups' alphas were.
    const float baseAlpha = float(ToByte(canvasAlpha)) / 255.0f;
    const ColorRGBAf base = Linearised(ColorRGBAf(1, 1, 1, baseAlpha), linearColorSpace);
    int first = 0;
    for (int b = 0; b < batchCount; ++b)
    {
        const CanvasBatch& batch = batches[b];
        // A placeholder keeps its empty sub-mesh, so sub-mesh b still corresponds to batch b.
        if (!batch.drawable)
            continue;
        std::vector<uint16_t>& indices = geometry.subMeshIndices[b];
        for (int e = batch.firstElement; e < batch.firstElement + batch.elementCount; ++e)
        {
            const CanvasElement& element = ordered[e];
            if (element.vertexCount <= 0 || element.vertices == nullptr)
                continue;
            const ColorRGBAf color = Linearised(element.color, linearColorSpace);
            const ColorRGBAf tint(base.r * color.r, base.g * color.g, base.b * color.b,
                                  base.a * color.a * element.groupAlpha);
            TransformUIVertices(tint, element.matrix, element.vertices, &geometry.vertices[first], element.vertexCount,
                                linearColorSpace, geometry.subMeshBounds[b]);
            // Indices count from the start of the mesh, not of the batch. With first at 4, one
            // quad yields 4, 5, 6, 6, 7, 4. The total checked above keeps the largest index at
            // 65534, within 16 bits.
            for (int quad = first; quad + 4 <= first + element.vertexCount; quad += 4)
                for (int corner : {0, 1, 2, 2, 3, 0})
                    indices.push_back(uint16_t(quad + corner));
            first += element.vertexCount;
        }
        // A batch that collected no vertices has an empty box, whose corners must not enter the
        // mesh's bounds.
        if (geometry.subMeshBounds[b].IsValid())
        {
            geometry.bounds.Encapsulate(geometry.subMeshBounds[b].GetMin());
            geometry.bounds.Encapsulate(geometry.subMeshBounds[b].GetMax());
        }
    }
    return true;
}
