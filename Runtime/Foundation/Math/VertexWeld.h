#pragma once
// Vertex welding: merges vertices that share a position (and, for skinned data, the same bone
// influences), compacts the vertex arrays in place and rewrites a 16-bit index array to the
// merged vertices. Used to shrink vertex data before collision meshes are built.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"

// The skinning weights of one vertex (32 bytes).
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

// Merges every vertex whose position equals an earlier one exactly (+0 equals -0, NaN never
// matches) and, when influences are given, whose four bone indices are equal and four weights
// within 0.000001 of it. remap is resized to the input vertex count and receives each input
// vertex's merged index. When something merged, the positions (and influences) shrink to the
// merged vertices, the first occurrences in their original order, and every index is
// rewritten; the result is true. Otherwise nothing changes, remap holds the identity and the
// result is false.
//
// boneInfluences is empty for data that is not skinned, or parallel to positions. Every index
// must be smaller than the vertex count (others are left unchanged) and the vertex count at most
// 65536; influences of another count than the positions, or more vertices, weld nothing.
bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence, 16>& boneInfluences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
