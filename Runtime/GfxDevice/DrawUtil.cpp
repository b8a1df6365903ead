#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace DrawUtil
{
void DrawMeshBuffersRaw(GfxDevice& device, const MeshDrawSource& mesh, const ChannelAssigns& channels, int subMesh)
{
    const int count = mesh.GetSubMeshCount();
    // Compared as unsigned, so -1 also selects the last sub-mesh.
    uint32_t index = count > 0 ? uint32_t(count - 1) : 0u;
    if (uint32_t(subMesh) < index)
        index = uint32_t(subMesh);
    const DrawBuffersRange range = mesh.GetSubMeshRange(int(index));
    int streamCount = 0;
    const VertexStreamSource* streams = mesh.GetStreams(streamCount);
    device.DrawBuffers(mesh.GetIndexBuffer(), streams, streamCount, &range, 1, mesh.GetVertexDeclaration(), channels);
}

void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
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

void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t argsOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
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
