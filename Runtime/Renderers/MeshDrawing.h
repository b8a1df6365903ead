#pragma once
// Drawing a mesh's sub-mesh on a device: the buffers of the channels the pass reads (with the
// vertex streams of an additional mesh beside them) and the sub-mesh's index range, as the
// device layer's mesh draw does.
#include <cstddef>

class ChannelAssigns;
class GfxDevice;
class Mesh;
struct MeshBuffers;
struct VertexStreamSource;

// An index past the last sub-mesh (or negative) draws the last one; a mesh without sub-meshes
// or without device buffers draws nothing.
void DrawMeshSubMesh(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh,
                     Mesh* additionalStreams);
// The same with the mesh's buffers already fetched for the channels.
void DrawMeshSubMeshBuffers(GfxDevice& device, const ChannelAssigns& channels, const Mesh& mesh,
                            const MeshBuffers& buffers, int subMesh);
// The same sub-mesh choice: the index taken as unsigned, limited to the last sub-mesh (the
// mesh has at least one).
size_t ClampSubMeshIndex(int subMesh, size_t subMeshCount);
