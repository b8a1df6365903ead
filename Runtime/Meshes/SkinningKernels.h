#pragma once
// Deforming one vertex stream on the processor: active blend shapes first, then each vertex's
// bone matrices blended by its weights transform position, normal and tangent. Nine scalar
// kernels (1, 2 or 4 bones; position, with normal, with normal and tangent) and nine SSE2
// kernels with the same results within rounding.
#include <cstdint>
#include "Runtime/Foundation/Jobs/JobTypes.h"

class Matrix4x4f;
struct BlendShapeData;

// One stream to skin. The stream holds position (3 floats at 0), normal (3 floats at the normal
// offset) and tangent (4 floats at the tangent offset); the influences are one record per
// vertex: a bone index (1 bone), {weight0, weight1, index0, index1} (2) or BoneInfluence (4).
struct CpuSkinningInfo
{
    int bonesPerVertex = 4;
    const void* influences = nullptr;
    int boneCount = 0;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    uint32_t inStride = 0;
    uint32_t outStride = 0;
    uint32_t normalOffset = 12;
    uint32_t tangentOffset = 24;
    bool hasNormals = false;
    bool hasTangents = false;
    uint32_t vertexCount = 0;
    const Matrix4x4f* matrices = nullptr; // 16-byte aligned, column-major
    const float* blendShapeWeights = nullptr;
    int blendShapeWeightCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    JobGroupID job;
};

// Blend shapes, then bones (vector kernels, else scalar); without either a byte copy (and a
// 3x3 transform when one matrix is given).
void SkinMeshDriver(CpuSkinningInfo& info);
bool SkinVerticesSSE(const CpuSkinningInfo& info);
void SkinVerticesScalar(const CpuSkinningInfo& info);
