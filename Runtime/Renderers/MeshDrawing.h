#pragma once
// Drawing a mesh's sub-mesh on a device: the buffers of the channels the pass reads (with the
// vertex streams of an additional mesh beside them) and the sub-mesh's index range, as the
// device layer's mesh draw does.
class ChannelAssigns;
class GfxDevice;
class Mesh;

// An index past the last sub-mesh (or negative) draws the last one; a mesh without sub-meshes
// or without device buffers draws nothing.
void DrawMeshSubMesh(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh,
                     Mesh* additionalStreams);
