/*
 * Turns a mesh, a sub-mesh index and the pass's channels into a single device draw.
 * DrawMeshSubMesh chooses how the buffers are fetched, with or without additional streams, and
 * DrawMeshSubMeshBuffers limits the index, looks up the index range and issues the draw.
 */
#include "Runtime/Renderers/MeshDrawing.h"
#include <algorithm>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"

// With 3 sub-meshes, 1 stays 1, while 7 and -1 (0xFFFFFFFF) both give 2. A count of 0 would wrap
// to the largest size_t and leave the index unlimited, so the count must be tested before the
// call.
size_t ClampSubMeshIndex(int subMesh, size_t subMeshCount)
{
    // Compared as unsigned, so -1 also selects the last sub-mesh.
    return std::min(size_t(uint32_t(subMesh)), subMeshCount - 1);
}

void DrawMeshSubMesh(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh,
                     Mesh* additionalStreams)
{
    const size_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    if (additionalStreams == nullptr)
        DrawMeshSubMeshBuffers(device, channels, mesh, mesh.GetOwnMeshBuffers(channels.GetSourceMap()), subMesh);
    else
        DrawMeshSubMeshBuffers(device, channels, mesh, mesh.GetMeshBuffers(channels.GetSourceMap(), additionalStreams),
                               subMesh);
}

void DrawMeshSubMeshBuffers(GfxDevice& device, const ChannelAssigns& channels, const Mesh& mesh,
                            const MeshBuffers& buffers, int subMesh)
{
    const size_t count = mesh.GetSubMeshCount();
    if (count == 0 || buffers.indexBuffer == nullptr || buffers.vertexDecl == nullptr)
        return;
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(ClampSubMeshIndex(subMesh, count), false);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.vertexDecl,
                       channels);
}
