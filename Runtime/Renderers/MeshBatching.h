#pragma once
// Drawing a run of render-queue entries of mesh renderers (MeshRenderer and the mesh
// intermediate renderers) with as few device draws as the entries allow:
// - statically batched renderers that share a combined mesh are drawn with one draw of their
//   sub-meshes' index ranges (ranges that follow on in the index buffer joined into one);
// - small meshes are transformed on the CPU into one chunk of the device's dynamic buffer
//   (dynamic batching), when the run allows it;
// - every other entry is drawn on its own with its world matrix.
// A run ends where an entry cannot join it: another mesh kind or topology, a mirroring
// transform (the device flips the winding per draw, a batch has one), or a limit below.
#include <cstdint>

class BaseRenderer;
class ChannelAssigns;
class Mesh;
struct RenderMultipleMeshData;

enum
{
    // Indices of one static-batch draw and of one dynamic batch.
    kStaticBatchIndexLimit = 32000,
    kDynamicBatchIndexLimit = 32000,
    // Vertices of one dynamic batch (16-bit indices address them).
    kDynamicBatchVertexLimit = 0xFFFF,
    // A mesh joins a dynamic batch with at most 300 vertices and at most 900 vertex channels in
    // all (vertex count times the batch's channel count): transforming more costs more than the
    // draw it saves.
    kDynamicBatchMeshChannelLimit = 900
};

// The channels a dynamic batch of a pass carries: the pass's source channels, with every gap
// between the lowest and the highest of colour and the four texture coordinates filled (the
// batched vertex keeps the texture coordinates at the places the pass's bindings expect).
uint32_t GetDynamicBatchChannelMask(uint32_t sourceChannels);

// Whether `vertexCount` vertices of the mesh may join a dynamic batch of the channel mask: the
// mesh keeps its vertices on the CPU, has at most 300 of them here, and the vertices times the
// mask's channel count stay within 900.
bool CanDynamicBatchMesh(uint32_t channelMask, uint32_t vertexCount, const Mesh& mesh);

// What the batching reads of an entry's renderer; each mesh kind answers for its own renderers.
struct BatchEntryMesh
{
    Mesh* mesh = nullptr;
    int staticBatchID = 0;
    bool additionalStreams = false;
};
// A MeshRenderer's cached mesh, static-batch ID and whether it has additional vertex streams
// (MeshRenderer.cpp), and those streams.
BatchEntryMesh GetMeshRendererBatchEntry(const BaseRenderer& renderer);
Mesh* GetMeshRendererAdditionalStreams(const BaseRenderer& renderer);
// A mesh intermediate renderer's mesh (IntermediateRenderer.cpp).
BatchEntryMesh GetIntermediateRendererBatchEntry(const BaseRenderer& renderer);

// Draws every entry of the run (see the top of the file). Entries without a mesh, or whose
// mesh has no device buffers, draw nothing.
void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels);
