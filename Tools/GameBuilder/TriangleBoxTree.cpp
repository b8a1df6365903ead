/*
 * Builds a bounding box tree over a triangle soup and tests segments against it. Triangles are
 * first appended to the tree's arrays; the build then sorts a list of triangle numbers by
 * recursive median splits while it emits nodes depth first, and finally rewrites the index array
 * in that sorted order. A query walks the node array from front to back without a stack, stepping
 * into boxes the segment meets and jumping over the subtrees of those it misses. Nodes and index
 * order belong together, so triangles added after a build are not found until the tree is built
 * again.
 */
#include "Tools/GameBuilder/TriangleBoxTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Working state of one build. It only reads the tree: the split moves triangle numbers in `order`,
// and the tree's own indices stay as they were until the recursion is over.
struct TreeBuild
{
    const TriangleBoxTree& tree;
    std::vector<int32_t> order; // triangles in leaf order
    std::vector<TriangleBoxTree::Node> nodes;

    const float* Vertex(int32_t triangle, int corner) const
    {
        return &tree.vertices[size_t(tree.indices[size_t(triangle) * 3 + size_t(corner)]) * 3];
    }

    // Starts from an inverted box, so the first vertex sets both limits on each axis.
    void Bounds(size_t begin, size_t end, float* lo, float* hi) const
    {
        std::fill(lo, lo + 3, 3.4e38f);
        std::fill(hi, hi + 3, -3.4e38f);
        for (size_t k = begin; k < end; ++k)
            for (int corner = 0; corner < 3; ++corner)
                for (int axis = 0; axis < 3; ++axis)
                {
                    lo[axis] = std::min(lo[axis], Vertex(order[k], corner)[axis]);
                    hi[axis] = std::max(hi[axis], Vertex(order[k], corner)[axis]);
                }
    }

    // The sum of the three corners, three times the real centroid. The factor is the same for
    // every triangle, so comparisons come out the same without the division.
    float Centroid(int32_t triangle, int axis) const
    {
        return Vertex(triangle, 0)[axis] + Vertex(triangle, 1)[axis] + Vertex(triangle, 2)[axis];
    }

    void Subdivide(size_t begin, size_t end)
    {
        // The node is kept by index, not by reference, because the recursive calls push more nodes
        // and may move the array.
        const size_t at = nodes.size();
        nodes.push_back({});
        Bounds(begin, end, nodes[at].min, nodes[at].max);
        if (end - begin <= 4)
        {
            nodes[at].first = int32_t(begin);
            nodes[at].count = int32_t(end - begin);
            return;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (nodes[at].max[a] - nodes[at].min[a] > nodes[at].max[axis] - nodes[at].min[axis])
                axis = a;
        // A split happens only with five or more triangles, so both halves are non-empty and the
        // recursion ends even when all centroids coincide. Five triangles split into two and
        // three.
        const size_t middle = begin + (end - begin) / 2;
        // Only a partition around the median is needed, not a full sort; the halves are ordered
        // further by their own calls.
        std::nth_element(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(middle),
                         order.begin() + std::ptrdiff_t(end),
                         [&](int32_t x, int32_t y) { return Centroid(x, axis) < Centroid(y, axis); });
        Subdivide(begin, middle);
        Subdivide(middle, end);
        // Known only after both children are in place. For five triangles the root is node 0 and
        // its leaves are nodes 1 and 2, so `first` becomes -3.
        nodes[at].first = -int32_t(nodes.size() - at);
        nodes[at].count = 0;
    }
};

// The segment's parameter range inside the box (slab test); false when it misses.
bool SegmentMeetsBox(const Vector3f& a, const Vector3f& d, const float* lo, const float* hi)
{
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The segment hardly moves along this axis, so dividing by the step is avoided: it is
        // either between the two planes for its whole length or misses the box.
        if (std::fabs(d[axis]) < 1e-12f)
        {
            if (a[axis] < lo[axis] || a[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - a[axis]) / d[axis], t1 = (hi[axis] - a[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        // The three axes' ranges are intersected, starting from the segment's own 0 to 1; an empty
        // intersection is a miss. A segment that just touches the box still counts.
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// The segment a + t d crosses the triangle at a t inside (low, high).
bool SegmentCrossesTriangle(const Vector3f& a, const Vector3f& d, const Vector3f& p0, const Vector3f& p1,
                            const Vector3f& p2, float low, float high)
{
    // The Möller-Trumbore test: u and v are the hit's barycentric coordinates and t its place
    // along d. Both faces of a triangle count, as the sign of the determinant is not tested.
    const Vector3f e1 = p1 - p0, e2 = p2 - p0;
    const Vector3f h = Cross(d, e2);
    const float det = Dot(e1, h);
    if (std::fabs(det) < 1e-12f)
        return false; // parallel: the segment lies beside or in the triangle's plane
    const float inverse = 1.0f / det;
    const Vector3f s = a - p0;
    const float u = Dot(s, h) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(d, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, q) * inverse;
    return t > low && t < high;
}
} // namespace

void TriangleBoxTree::AddTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Every triangle brings its own three vertices; corners shared with a neighbour are stored
    // again.
    const int32_t first = int32_t(vertices.size() / 3);
    for (const Vector3f& v : {a, b, c})
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

void BuildTriangleBoxTree(TriangleBoxTree& tree)
{
    const size_t triangles = tree.indices.size() / 3;
    TreeBuild build{tree, std::vector<int32_t>(triangles), {}};
    std::iota(build.order.begin(), build.order.end(), 0);
    if (triangles > 0)
        build.Subdivide(0, triangles);
    // Leaves count in whole triangles, so the three indices of each move together. Vertices stay
    // where they are.
    std::vector<int32_t> indices;
    indices.reserve(tree.indices.size());
    for (const int32_t t : build.order)
        indices.insert(indices.end(), tree.indices.begin() + t * 3, tree.indices.begin() + t * 3 + 3);
    tree.indices = std::move(indices);
    tree.nodes = std::move(build.nodes);
}

bool SegmentCrossesTriangles(const TriangleBoxTree& tree, const Vector3f& a, const Vector3f& b, float margin)
{
    const Vector3f d = b - a;
    const float length = Magnitude(d);
    // With both margins cut off nothing would be left to test. Written as a negation so that a NaN
    // length is turned away too.
    if (!(length > 2.0f * margin))
        return false;
    // The margin as a fraction of the segment: length 10 and margin 1 accept hits between 0.1 and
    // 0.9.
    const float low = margin / length, high = 1.0f - margin / length;
    const auto vertex = [&](int32_t index) {
        const float* v = &tree.vertices[size_t(index) * 3];
        return Vector3f(v[0], v[1], v[2]);
    };
    for (size_t i = 0; i < tree.nodes.size();)
    {
        const TriangleBoxTree::Node& node = tree.nodes[i];
        const bool meets = SegmentMeetsBox(a, d, node.min, node.max);
        if (meets && node.first >= 0)
            for (int32_t t = node.first; t < node.first + node.count; ++t)
                if (SegmentCrossesTriangle(a, d, vertex(tree.indices[size_t(t) * 3]),
                                           vertex(tree.indices[size_t(t) * 3 + 1]),
                                           vertex(tree.indices[size_t(t) * 3 + 2]), low, high))
                    return true;
        // A met inner node steps to its first child, and a leaf steps to the node after it. A
        // missed inner node jumps its whole subtree: with `first` -3 at node 0 the walk goes on at
        // node 3.
        i += meets || node.first >= 0 ? 1 : size_t(-node.first);
    }
    return false;
}
