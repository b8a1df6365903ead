#pragma once
// Blend shapes: named per-vertex deformations of a mesh (channels of one or more frames of
// position, normal and tangent deltas), their lookups and their application to a vertex stream.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/ConstantString.h"

struct BlendShapeVertex // 40 bytes
{
    Vector3f vertex;  // position delta
    Vector3f normal;  // normal delta
    Vector3f tangent; // delta of the tangent's x, y, z
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape // one frame, 12 bytes
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    uint8_t padding[2] = {0, 0};

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0; // stored with the asset, never recomputed
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices;      // the deltas of all frames, frame after frame
    dynamic_array<MeshBlendShape> shapes;          // one entry per frame
    dynamic_array<MeshBlendShapeChannel> channels; // in channel index order
    dynamic_array<float> fullWeights;              // one per frame, parallel to shapes

    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The channel's name; "" when the index is negative or not below the channel count.
const char* GetBlendShapeChannelName(const BlendShapeData& data, int index);
// The first channel whose name equals the text byte for byte; -1 when none.
int FindBlendShapeChannelIndex(const BlendShapeData& data, const char* name);
int FindBlendShapeChannelIndexByHash(const BlendShapeData& data, uint32_t hash);
void ClearBlendShapeData(BlendShapeData& data);
// False when a channel names frames outside the shapes, a frame vertices outside the deltas, or
// a delta a vertex at or beyond the vertex count (loaded data is checked before it is applied).
bool IsBlendShapeDataConsistent(const BlendShapeData& data, uint32_t vertexCount);

// Where the stream's channels lie and how far each blend-shape channel is applied.
struct BlendShapeApplyInput
{
    const void* inVertices = nullptr;
    uint32_t inStride = 0;
    uint32_t normalOffset = 0;
    uint32_t tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    uint32_t vertexCount = 0;
    const float* weights = nullptr;
    int weightCount = 0;
    const BlendShapeData* data = nullptr;
};

// Copies the input stream to the destination, then adds every weighted frame. A weight above the
// last frame's full weight applies the last frame fully.
void ApplyBlendShapes(const BlendShapeApplyInput& input, void* destination);
