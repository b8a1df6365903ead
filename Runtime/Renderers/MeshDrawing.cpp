#include "Runtime/Renderers/MeshDrawing.h"
#include <algorithm>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"

void DrawMeshSubMesh(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh,
                     Mesh* additionalStreams)
{
    const size_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return;
    const MeshBuffers buffers = mesh.GetMeshBuffers(channels.GetSourceMap(), additionalStreams);
    if (buffers.indexBuffer == nullptr || buffers.vertexDecl == nullptr)
        return;
    // Compared as unsigned, so -1 also selects the last sub-mesh.
    const size_t index = std::min(size_t(uint32_t(subMesh)), count - 1);
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(index, false);
    VertexStreamSource streams[kMaxVertexStreams + 2];
    const int streamCount = std::clamp(buffers.streamCount, 0, int(kMaxVertexStreams + 2));
    for (int s = 0; s < streamCount; ++s)
    {
        streams[s].buffer = buffers.streams[s];
        streams[s].stride = buffers.strides[s];
    }
    device.DrawBuffers(buffers.indexBuffer, streams, streamCount, &range, 1, buffers.vertexDecl, channels);
}
