#pragma once
// Combining several meshes, each optionally transformed, into one: the scripts' combine call and
// static batching both use it.
#include <cstddef>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    Mesh* additionalVertexStreams = nullptr; // replaces the mesh's channels it has
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);         // applied to texture coordinates 1
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0); // applied to texture coordinates 2
    int vertexOffset = 0;                                        // static batching's index pass
};

typedef dynamic_array<CombineInstance> CombineInstances;

// Checks the destination and the instances (with their messages), then combines the usable
// ones. Nothing changes when the destination is not readable or is among the inputs.
void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useTransforms);
// The vertex pass over usable instances: channel union, transforms, texture-coordinate widening
// with lightmap scale and offset, colours, bone weights with re-based bone indices.
void CombineMeshVertices(const CombineInstances& instances, const char* name, Mesh& destination, bool useTransforms);
// The index pass: one sub-mesh per instance, or one merged; mirroring transforms reverse the
// winding.
void CombineMeshIndices(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes,
                        bool useInstanceVertexOffsets);
