#pragma once
// Triangle strips: turning strips into triangle lists, one strip built from a triangle list, and
// the triangle-list copies of a mesh's strip and quads sub-meshes.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Meshes/SubMesh.h"

// Appends the strip's non-degenerate triangles (odd ones with their first two indices swapped).
void Destripify(const uint16_t* strip, size_t count, dynamic_array<uint16_t>& triangles);
void Destripify(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
void Destripify(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
size_t CountTrianglesInStripUInt16(const uint16_t* strip, size_t count);
size_t CountTrianglesInStrip(const uint32_t* strip, size_t count);
// Writes the triangles and returns the end of the output.
uint16_t* DestripifyIndicesUInt16(const uint16_t* strip, size_t count, uint16_t* output);

// One strip covering every triangle of the list; false (strip empty) for an empty list or when
// an edge is shared by more than two triangles.
bool Stripify(const uint32_t* triangles, size_t count, dynamic_array<uint32_t>& strip);

// Appends the triangle-list copies of the quads and strip sub-meshes to the indices and records
// where each copy lies (the upload of devices that draw neither).
void AppendTriangleCopies(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices);
