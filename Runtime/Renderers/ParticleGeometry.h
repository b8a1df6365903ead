#pragma once
// Particle geometry: the vertices a particle renderer streams through the device's dynamic
// buffer. Four render modes make one quad of four vertices per particle, built on the CPU in
// view space (camera-facing billboards, quads stretched along the velocity, quads lying in the
// world's XZ plane, upright quads turned about the world Y axis); the mesh mode copies one of up
// to four meshes per particle, moved, turned and scaled by the particle.
//
// A billboard vertex is 52 bytes (the packed default layout of position, normal, colour, texture
// coordinate 0 and tangent): the texture rectangle of the current sheet frame in texture
// coordinate 0, the next frame's rectangle and the blend weight between them in the tangent.
// Billboards are drawn with the view matrix set to the identity, in chunks of at most
// kMaxBillboardsPerChunk particles; a chunk the device refuses ends the system's draw.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

class ChannelAssigns;
class MeshVertexFormat;
class Camera;
class ParticleSystemRenderer;

namespace Particles
{
class ParticleArrays;
struct ParticleRenderData;
struct ParticleSystemCore;

enum ParticleGeometryMode : int32_t
{
    kGeometryBillboard = 0,
    kGeometryStretched = 1,
    kGeometryFlat = 2,
    kGeometryUpright = 3,
    kGeometryMesh = 4,
};

constexpr size_t kMaxBillboardsPerChunk = 5333;
constexpr uint32_t kMeshChunkVertexLimit = 65536;
constexpr uint32_t kMeshChunkIndexLimit = 32000;
constexpr uint32_t kMeshSeedOffset = 1135456673u;
constexpr float kNormalCornerScale = 0.70710677f;
constexpr float kAxisBillboardRotationOffset = 0.78539819f;
// Channel mask of a billboard vertex: position, normal, colour, texture coordinate 0, tangent.
constexpr uint32_t kBillboardChannelMask = 0x8F;

struct ParticleBillboardVertex
{
    Vector3f position; // view space
    Vector3f normal;   // world space
    ColorRGBA32 color;
    float uv[2];
    float nextFrame[4]; // u, v of the next sheet frame, blend weight, 0
};
static_assert(sizeof(ParticleBillboardVertex) == 52, "a billboard vertex is 52 bytes");

// The renderer's settings the geometry reads.
struct ParticleGeometrySettings
{
    int32_t renderMode = kGeometryBillboard;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
};

struct ParticleGeometryParams
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity = Vector3f::zero;
    int32_t numTilesX = 1, numTilesY = 1;
    float maxSizeSlope = 0.0f;
    float maxSizeOffset = 0.0f;
    float numFrames = 1.0f;
    float tileWidth = 1.0f, tileHeight = 1.0f;
    Vector3f axisX = Vector3f::zero, axisY = Vector3f::zero;
    bool animateSheet = false;
    float normalBend = 0.0f;
    Vector3f facingNormal = Vector3f::zero;
};

// The vertex format of billboard vertices (looked up once).
MeshVertexFormat& BillboardVertexFormat();

// The camera's part of the parameters; camera may be null (no size limit, no velocity).
void BuildParticleGeometryParams(const ParticleGeometrySettings& settings, const Camera* camera, int tilesX, int tilesY,
                                 bool animateSheet, const Matrix4x4f& viewMatrix, ParticleGeometryParams& params);

// Writes four vertices for each particle of [first, end) in modes 0 to 3 (mode 4 writes none).
// modelView = V x L, inverseView = V's inverse.
void FillBillboardVertices(ParticleBillboardVertex* out, const ParticleGeometryParams& params,
                           const ParticleGeometrySettings& settings, const ParticleArrays& particles,
                           const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& modelView,
                           const Matrix4x4f& inverseView);

// Draws all particles as quads in chunks (view matrix set to the identity for each draw and
// restored after); with out given, writes their vertices there and draws nothing.
void DrawBillboards(const ParticleGeometryParams& params, const ParticleGeometrySettings& settings,
                    const Matrix4x4f& modelView, const Matrix4x4f& inverseView, const ParticleArrays& particles,
                    const ParticleRenderData& data, const ChannelAssigns& channels, ParticleBillboardVertex* out);
} // namespace Particles
