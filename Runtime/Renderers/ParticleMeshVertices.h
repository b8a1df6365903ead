#pragma once
// The vertices of mesh particles: what each cached mesh offers (its streams), the vertex layout a
// draw writes (the channels the material asks for: normals, tangents and up to four texture
// coordinate channels, each as wide as the widest mesh's), and the copy of one mesh for one
// particle, moved, turned and scaled by it and tinted with its colour.
//
// Invariants: the layout is the packed single-stream layout of its channel mask in channel order
// (position, normal, colour, texture coordinates 0..u-1, tangent); a wanted tangent brings the
// normal; channels a mesh lacks are written as zero (colour: white, so the particle's colour
// shows).
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Meshes/VertexData.h"

class Mesh;

namespace Particles
{
constexpr int kParticleMeshTexCoordChannels = 4;

// One float stream of a mesh (null: the channel reads as zero).
struct ParticleMeshStream
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint8_t dimension = 0;
};

struct ParticleMeshSource
{
    uint32_t vertexCount = 0;
    ParticleMeshStream positions, normals, tangents, colors;
    ParticleMeshStream texCoords[kParticleMeshTexCoordChannels];
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

// The mesh's streams; false for a mesh without vertices or without a float position of at least
// three components (nothing to copy). Normals need three float components, tangents four,
// colours the 4-byte colour format; texture coordinates are float, of any width.
bool BuildParticleMeshSource(const Mesh& mesh, const uint16_t* indices, uint32_t indexCount,
                             ParticleMeshSource& source);

struct ParticleMeshLayout
{
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    VertexChannelsLayout layout;
};

// The draw's layout for the material's channel source map (ChannelAssigns::GetSourceMap) and the
// meshes drawn.
ParticleMeshLayout BuildParticleMeshLayout(uint32_t sourceMap, const ParticleMeshSource* sources, int sourceCount);

// Writes the mesh's vertices for one particle at out (layout.stride bytes each): positions by
// scaled (the particle's placement with its size), normals and tangents (w kept) by the rotation
// part of placement, colours modulated by the particle's colour.
void CopyParticleMeshVertices(const ParticleMeshSource& source, const ParticleMeshLayout& layout,
                              const Matrix4x4f& placement, const Matrix4x4f& scaled, ColorRGBA32 color, uint8_t* out);
} // namespace Particles
