#pragma once
// The two meshes skyboxes are drawn with, kept directly in device vertex buffers: a cube of six
// faces of two triangles each (36 vertices; for six-sided skyboxes, one face per pass: face k is
// vertices 6k..6k+5, in the order +z, -z, +x, -x, +y, -y) and a finely tessellated unit sphere
// (an octahedron subdivided three times, refined twice near the horizon; every other skybox).
// Both are built on first use and built again when the device reports their storage lost;
// ReleaseSkyboxMeshes deletes them at device shutdown.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

class GfxDevice;
class VertexBuffer;
struct VertexDeclaration;

// 24 bytes: position, opaque white colour, 2-component texture coordinate.
struct SkyboxCubeVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
// 28 bytes: unit position, opaque white colour, texture coordinate equal to the position.
struct SkyboxSphereVertex
{
    float x, y, z;
    uint32_t color;
    float u, v, w;
};
static_assert(sizeof(SkyboxCubeVertex) == 24 && sizeof(SkyboxSphereVertex) == 28, "skybox vertex strides");

// The vertices the buffers hold.
std::vector<SkyboxCubeVertex> BuildSkyboxCubeVertices();
std::vector<SkyboxSphereVertex> BuildSkyboxSphereVertices();

VertexBuffer* GetSkyboxCubeBuffer(GfxDevice& device);
VertexBuffer* GetSkyboxSphereBuffer(GfxDevice& device);
int GetSkyboxSphereVertexCount(GfxDevice& device);
// Vertex, colour and first texture coordinate (2 or 3 components), limited to the mask.
VertexDeclaration* GetSkyboxCubeLayout(GfxDevice& device, uint32_t channelMask);
VertexDeclaration* GetSkyboxSphereLayout(GfxDevice& device, uint32_t channelMask);
void ReleaseSkyboxMeshes(GfxDevice& device);
