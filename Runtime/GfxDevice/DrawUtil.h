#pragma once
// Static drawing routines behind the scripting API's immediate drawing calls. Each issues its
// draw on the current device; errors are logged and the draw skipped.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GfxDevice;

// The sub-meshes of a mesh as draw ranges, with the buffers they are drawn from. Meshes
// implement it; DrawUtil needs nothing else of them.
class MeshDrawSource
{
public:
    virtual ~MeshDrawSource() = default;
    virtual int GetSubMeshCount() const = 0;
    virtual DrawBuffersRange GetSubMeshRange(int subMesh) const = 0;
    virtual IndexBuffer* GetIndexBuffer() const = 0;
    virtual const VertexStreamSource* GetStreams(int& outCount) const = 0;
    virtual struct VertexDeclaration* GetVertexDeclaration() const = 0;
};

namespace DrawUtil
{
// Draws one sub-mesh; an index past the last (or negative) selects the last sub-mesh, a mesh
// without sub-meshes uses 0.
void DrawMeshBuffersRaw(GfxDevice& device, const MeshDrawSource& mesh, const ChannelAssigns& channels, int subMesh);
// Without vertex buffers. Instances (count 2 or more) need instancing support.
void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount);
// Draw arguments from a compute buffer (0 = no buffer); needs instancing and indirect draws.
void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t argsOffset);
}
