#pragma once
// Static drawing routines behind the scripting API's immediate drawing calls: meshes with their
// own matrices, sub-mesh draws, text meshes and sprites through the dynamic buffer, and the
// procedural draws (ProceduralDraw.h). Meshes and sprites reach it as MeshDrawSource and
// SpriteRenderGeometry. Each issues its draw on the current device; errors are logged and the
// draw skipped.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ProceduralDraw.h"

class ChannelAssigns;
class GfxDevice;
class Matrix4x4f;
class Quaternionf;
struct ColorRGBAf;
struct VertexDeclaration;

// A mesh's vertex bytes and 16-bit indices as stored on the CPU (text meshes are drawn from
// them on OpenGL).
struct MeshRawData
{
    const uint8_t* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

// What drawing needs of a mesh: its sub-meshes as draw ranges and its device buffers. Meshes
// implement it; DrawUtil needs nothing else of them.
class MeshDrawSource
{
public:
    virtual ~MeshDrawSource() = default;
    virtual int GetSubMeshCount() const = 0;
    // With `asPatches` the range's topology is patches (a tessellation stage is active).
    virtual DrawBuffersRange GetSubMeshRange(int subMesh, bool asPatches) const = 0;
    // The buffers holding the channels of the mask, the second stream taken from
    // `secondStream` when given; false when the mesh has no device data.
    virtual bool GetMeshBuffers(MeshBuffers& out, uint32_t channelMask, const MeshDrawSource* secondStream) const = 0;
    virtual MeshRawData GetRawData() const = 0;
};

// One vertex of a sprite mesh (the sprite's own and the one drawn): position in world units
// relative to the pivot, then the texture coordinate (20 bytes).
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are five packed floats");
// A sprite's render geometry: its vertices and 16-bit triangle indices.
struct SpriteRenderGeometry
{
    const SpriteVertex* vertices = nullptr;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
};

namespace DrawUtil
{
// With a world matrix (which may carry scale), in the device's current view. Sub-mesh -1
// draws every sub-mesh. The device's view and world matrices are as before afterwards.
void DrawMesh(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, const Matrix4x4f& matrix,
              int subMesh);
// With a position and rotation (no scale).
void DrawMesh(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, const Vector3f& position,
              const Quaternionf& rotation, int subMesh);
// One sub-mesh with the current matrices, the second stream from `dataSource` when given.
void DrawMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, int subMesh,
                 const MeshDrawSource* dataSource);
// Draws one sub-mesh of given buffers; an index past the last (or negative) selects the last
// sub-mesh, a mesh without sub-meshes uses 0.
void DrawMeshBuffersRaw(GfxDevice& device, const MeshBuffers& buffers, const MeshDrawSource& mesh,
                        const ChannelAssigns& channels, int subMesh);
// Sub-mesh 0 of a text mesh whose vertices hold the channels of `channelMask`. OpenGL draws
// it from the CPU copy through the dynamic buffer.
void DrawTextMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh,
                     uint32_t channelMask);
// The sprite's geometry through the dynamic buffer with one vertex colour.
void DrawSpriteRaw(GfxDevice& device, const ChannelAssigns& channels, const SpriteRenderGeometry& sprite,
                   const ColorRGBAf& color);
}
