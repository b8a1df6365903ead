#pragma once
// One sub-mesh: a range of a mesh's 16-bit index buffer drawn with one topology (a renderer draws
// one material slot per sub-mesh), the vertices it reaches and their bounds, and where the
// triangle-list copy of a strip or quads sub-mesh lies in the uploaded indices. Its serialized form
// is with the mesh's (MeshSerialization.cpp).
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct SubMesh
{
    int32_t topology = kPrimitiveTriangles; // GfxPrimitiveType
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // Where the triangle-list copy of a strip or quads sub-mesh lies in the uploaded indices.
    uint32_t triangleCopyFirstByte = 0;
    uint32_t triangleCopyIndexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
