/*
 * Turns meshes, text, sprites and procedural geometry into draw calls on a GfxDevice. Placed
 * meshes set a world matrix, draw, and restore the device's matrices, while the raw variants draw
 * with whatever matrices are set. Both fetch buffers for the channels the pass reads and end in
 * DrawMeshBuffersRaw, which picks one sub-mesh range. Sprites, and text on OpenGL, are written
 * into the device's dynamic vertex buffer instead. Procedural draws pass no vertex data and add
 * themselves to the frame statistics.
 */
#include "Runtime/GfxDevice/DrawUtil.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
// Bit 2 of a transform type: an odd number of negative scale axes (mirrored winding).
const int kTransformOddNegativeScale = 4;

void DrawMeshWithWorld(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh,
                       const Matrix4x4f& world, int transformType, int subMesh)
{
    // Held by value, because the device's own matrices change before these are put back.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Cameras: draw in the view of the camera that is rendering now, when one is (the camera
    // subsystem, once built).
    device.SetWorldMatrixAndType(world, transformType);

    // The source map has one bit for each mesh channel the pass reads. When the mesh can't supply
    // buffers for it, the draw is skipped but the matrices are still restored.
    const uint32_t mask = channels.GetSourceMap();
    MeshBuffers buffers;
    // Here -1 draws every sub-mesh, one call apiece. Through DrawMeshRaw the same -1 goes straight
    // to DrawMeshBuffersRaw and draws just the last one.
    if (subMesh == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            if (mesh.GetMeshBuffers(buffers, mask, nullptr))
                DrawUtil::DrawMeshBuffersRaw(device, buffers, mesh, channels, i);
    }
    else if (mesh.GetMeshBuffers(buffers, mask, nullptr))
        DrawUtil::DrawMeshBuffersRaw(device, buffers, mesh, channels, subMesh);

    // Setting the view resets the world matrix, so the world goes back last.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Clamping comes first because a value above 1 would wrap in the byte. Halves round up: 0.5 gives
// 127.5, stored as 128.
uint8_t ToColorByte(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Copies `count` vertices and indices into a dynamic-buffer chunk and draws them as
// triangles; `writeVertices` fills the mapped vertex memory.
template<typename WriteVertices>
void DrawThroughDynamicVBO(GfxDevice& device, const ChannelAssigns& channels, uint32_t channelMask,
                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                           WriteVertices writeVertices)
{
    // The stride follows from the channel mask, and the vertex declaration below is built from the
    // same mask, so the writer must lay out its vertices to match it.
    const uint32_t stride = GetVertexStride(channelMask);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    uint16_t* indexOut = nullptr;
    // The pointers are valid only after a successful GetChunk and until ReleaseChunk, so all
    // writing happens in between. A failed request draws nothing.
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertexOut, &indexOut))
        return;
    writeVertices(static_cast<uint8_t*>(vertexOut), stride);
    if (indexCount > 0)
        std::memcpy(indexOut, indices, size_t(indexCount) * sizeof(uint16_t));
    // The chunk has to be released before DrawChunk, which draws the data just written.
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(channelMask)));
}
}

namespace DrawUtil
{
void DrawMesh(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, const Matrix4x4f& matrix,
              int subMesh)
{
    // A negative determinant means mirrored geometry. Scale (-1, 1, 1) gives -1 and sets the flag;
    // (-1, -1, 1) gives +1, since two mirrorings cancel out, and leaves it clear.
    DrawMeshWithWorld(device, channels, mesh, matrix, matrix.GetDeterminant() < 0.0 ? kTransformOddNegativeScale : 0,
                      subMesh);
}

void DrawMesh(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, const Vector3f& position,
              const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f world;
    QuaternionToMatrix4x4(rotation, world);
    // Elements 12 to 14 are the translation column of the column-major matrix. They are set after
    // the rotation, which fills the matrix. A rotation never mirrors, so the transform type is 0.
    world[12] = position.x;
    world[13] = position.y;
    world[14] = position.z;
    DrawMeshWithWorld(device, channels, mesh, world, 0, subMesh);
}

void DrawMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh, int subMesh,
                 const MeshDrawSource* dataSource)
{
    MeshBuffers buffers;
    if (mesh.GetMeshBuffers(buffers, channels.GetSourceMap(), dataSource))
        DrawMeshBuffersRaw(device, buffers, mesh, channels, subMesh);
}

void DrawMeshBuffersRaw(GfxDevice& device, const MeshBuffers& buffers, const MeshDrawSource& mesh,
                        const ChannelAssigns& channels, int subMesh)
{
    const int count = mesh.GetSubMeshCount();
    // Compared as unsigned, so -1 also selects the last sub-mesh.
    uint32_t index = count > 0 ? uint32_t(count - 1) : 0u;
    // Clamps to the last sub-mesh: with three of them, 1 stays 1 and 7 becomes 2. A mesh that
    // reports none still asks for range 0.
    if (uint32_t(subMesh) < index)
        index = uint32_t(subMesh);
    // Hull and domain stages work on patches instead of plain triangles, so the mesh is told when
    // either is active as it gives the range.
    const bool tessellated = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    const DrawBuffersRange range = mesh.GetSubMeshRange(int(index), tessellated);
    const int streamCount = std::clamp(int(buffers.streamCount), 0, int(MeshBuffers::kMaxStreams));
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, streamCount, &range, 1, buffers.vertexDecl, channels);
}

void DrawTextMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const MeshDrawSource& mesh,
                     uint32_t channelMask)
{
    // Other renderers draw the mesh's own buffers, as sub-mesh 0, and ignore channelMask.
    if (device.GetRenderer() != kGfxRendererOpenGL)
    {
        DrawMeshRaw(device, channels, mesh, 0, nullptr);
        return;
    }
    const MeshRawData raw = mesh.GetRawData();
    // An index count of zero is accepted without an index pointer; indices that are announced but
    // absent are not.
    if (!raw.vertices || raw.vertexCount == 0 || (raw.indexCount > 0 && !raw.indices))
        return;
    // The vertices are copied as one block, so the raw data must already be interleaved exactly as
    // channelMask describes; a wider mask would read past its end.
    DrawThroughDynamicVBO(
        device, channels, channelMask, raw.vertexCount, raw.indices, raw.indexCount,
        [&raw](uint8_t* out, uint32_t stride) { std::memcpy(out, raw.vertices, size_t(raw.vertexCount) * stride); });
}

void DrawSpriteRaw(GfxDevice& device, const ChannelAssigns& channels, const SpriteRenderGeometry& sprite,
                   const ColorRGBAf& color)
{
    if (sprite.indexCount < 1 || sprite.vertexCount == 0 || !sprite.vertices || !sprite.indices)
        return;
    const uint32_t mask = channels.GetSourceMap();
    uint8_t rgba[4] = {ToColorByte(color.r), ToColorByte(color.g), ToColorByte(color.b), ToColorByte(color.a)};
    // Swaps red and blue for devices that expect the other byte order. Doing it once here covers
    // all vertices, as they share one colour.
    if (GetGraphicsCaps().needsToSwizzleVertexColors)
        std::swap(rgba[0], rgba[2]);
    auto offsetOf = [mask](ShaderChannel channel) {
        // -1 marks a channel the pass does not read, and the writer below skips it. Offsets depend
        // on the whole mask, as channels are packed one after another.
        return (mask & (1u << channel)) ? int(GetVertexChannelOffset(mask, channel)) : -1;
    };
    const int position = offsetOf(kShaderChannelVertex), normal = offsetOf(kShaderChannelNormal);
    const int colorAt = offsetOf(kShaderChannelColor), uv = offsetOf(kShaderChannelTexCoord0);
    const int tangent = offsetOf(kShaderChannelTangent);
    // Sprites are flat, so one normal and one tangent serve every vertex: the normal faces -z and
    // the tangent runs along +x.
    static const float kNormal[3] = {0.0f, 0.0f, -1.0f};
    static const float kTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
    DrawThroughDynamicVBO(device, channels, mask, sprite.vertexCount, sprite.indices, sprite.indexCount,
                          [&](uint8_t* out, uint32_t stride) {
                              // Channels a sprite has no values for stay zero.
                              std::memset(out, 0, size_t(sprite.vertexCount) * stride);
                              for (uint32_t i = 0; i < sprite.vertexCount; ++i, out += stride)
                              {
                                  const SpriteVertex& v = sprite.vertices[i];
                                  if (position >= 0)
                                      std::memcpy(out + position, &v.pos.x, 12);
                                  if (normal >= 0)
                                      std::memcpy(out + normal, kNormal, 12);
                                  if (colorAt >= 0)
                                      std::memcpy(out + colorAt, rgba, 4);
                                  if (uv >= 0)
                                      std::memcpy(out + uv, &v.uv.x, 8);
                                  if (tangent >= 0)
                                      std::memcpy(out + tangent, kTangent, 16);
                              }
                          });
}

void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // A count of 0 or 1 needs no instancing support and goes through on any device.
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.collecting)
    {
        const int elements = vertexCount * instanceCount;
        stats.draw.calls++;
        stats.draw.batches++;
        stats.draw.tris += elements;
        stats.draw.trisSent += elements;
        stats.draw.verts += elements;
    }
}

void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, ComputeBufferID arguments,
                            uint32_t argsOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Both capabilities are needed here, since the instance count comes from the argument buffer
    // and can't be checked on the CPU as DrawProcedural does.
    if (!caps.hasInstancing || !caps.hasIndirectDraw)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (arguments == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    device.DrawNullGeometryIndirect(topology, arguments, argsOffset);
    // The real counts sit in the argument buffer, which is not read back, so each counter rises by
    // one per call whatever the size of the draw.
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.collecting)
    {
        stats.draw.calls++;
        stats.draw.batches++;
        stats.draw.tris++;
        stats.draw.trisSent++;
        stats.draw.verts++;
    }
}
}
