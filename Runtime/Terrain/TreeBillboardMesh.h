#pragma once
// The billboard meshes of mesh trees: four vertices per tree, all at the tree's foot, whose
// texture coordinates say where its picture lies in the imposter texture and where the corner
// lies in billboard space; the billboard shader turns each quad toward the camera.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Terrain/TreePlacement.h"

class Mesh;
class TreeDatabase;

// One corner, 32 bytes: position, colour, texture coordinates 0 and 1.
struct TreeBillboardVertex
{
    Vector3f position; // the tree's foot
    uint8_t color[4];  // red, green, blue, alpha (blue and red swapped for swizzled meshes)
    float uv0[2];      // u: the area's left or right edge; v: minus or plus half the size
    float uv1[2];      // the corner's offset: minus or plus half the width, minus bottom or top
};
static_assert(sizeof(TreeBillboardVertex) == 32, "the billboard vertex layout is 32 bytes");

// Billboards one mesh holds: its indices are 16-bit.
constexpr size_t kMaxBillboardsPerMesh = 0x10000 / 4;

// The four corners of instance's billboard and its world box.
void MakeTreeBillboard(const TreeDatabase& database, int instance, const TreePlacement& placement, bool swapColors,
                       TreeBillboardVertex corners[4], AABB& box);
// Refills the mesh with the billboards of the instances (and, when asked, their indices in list
// order); past kMaxBillboardsPerMesh the rest of the list is left out.
void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const dynamic_array<int>& instances,
                           const TreePlacement& placement, bool withIndices);
// Two triangles per billboard, in the order given (billboard b uses vertices 4b to 4b + 3).
void SetBillboardIndices(Mesh& mesh, const dynamic_array<int>& order);
