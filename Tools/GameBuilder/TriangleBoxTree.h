#pragma once
// Triangles in world space with a tree of boxes over them, as the engine's height meshes store it:
// nodes in depth-first order, a leaf holding `count` triangles from `first` (the triangles laid
// out leaf after leaf), an inner node's `first` minus the number of nodes of its subtree (itself
// included), so a walk that skips a subtree jumps past it. Built for the navigation mesh's height
// meshes and, for the realtime GI bake, to find what stands between two points.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct TriangleBoxTree
{
    struct Node
    {
        float min[3];
        float max[3];
        int32_t first;
        int32_t count;
    };
    std::vector<float> vertices;  // x, y, z a vertex
    std::vector<int32_t> indices; // three a triangle
    std::vector<Node> nodes;

    void AddTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c);
};

// Orders the triangles leaf after leaf (at most four a leaf, split at the median along the
// longest side) and fills the nodes.
void BuildTriangleBoxTree(TriangleBoxTree& tree);
// Whether a triangle of the built tree crosses the segment from a to b strictly between its ends
// (closer than `margin` to either end does not count; a triangle the segment lies in does not).
bool SegmentCrossesTriangles(const TriangleBoxTree& tree, const Vector3f& a, const Vector3f& b, float margin);
