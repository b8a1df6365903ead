/*
 * Adds weighted per-vertex deltas to a copy of an interleaved vertex stream, with lookups,
 * clearing and a range check for the data behind it. ApplyBlendShapes turns a channel's weight
 * into one or two frame weights, and ApplyFrame walks that frame's slice of the shared delta
 * array. Application indexes the arrays directly, so it relies on data for which
 * IsBlendShapeDataConsistent returned true with the same vertex count.
 */
#include "Runtime/Meshes/BlendShapes.h"
#include <cstring>

namespace
{
const float kBlendShapeEpsilon = 0.0001f;

// The floats go through memcpy because the address is a byte offset into a stream and need not be
// aligned for float.
void AddScaled(uint8_t* at, const Vector3f& delta, float weight)
{
    float value[3];
    memcpy(value, at, sizeof(value));
    value[0] += delta.x * weight;
    value[1] += delta.y * weight;
    value[2] += delta.z * weight;
    memcpy(at, value, sizeof(value));
}

void ApplyFrame(const BlendShapeData& data, int frame, float weight, const BlendShapeApplyInput& input,
                uint8_t* destination)
{
    // Written as a negated comparison so that a NaN weight is skipped too.
    if (!(weight > kBlendShapeEpsilon))
        return;
    // A single-frame channel can arrive here above 1: weight 150 against a full weight of 100
    // gives 1.5, applied as 1.
    weight = weight > 1.0f ? 1.0f : weight;
    const MeshBlendShape& shape = data.shapes[frame];
    const bool normals = input.hasNormals && shape.hasNormals;
    // Tangent deltas are applied only where normal deltas are.
    const bool tangents = normals && input.hasTangents && shape.hasTangents;
    for (uint32_t k = 0; k < shape.vertexCount; ++k)
    {
        const BlendShapeVertex& delta = data.vertices[shape.firstVertex + k];
        // The position is taken to lie at offset 0 of each vertex; only normals and tangents have
        // offsets of their own.
        uint8_t* vertex = destination + size_t(delta.index) * input.inStride;
        AddScaled(vertex, delta.vertex, weight);
        if (normals)
            AddScaled(vertex + input.normalOffset, delta.normal, weight);
        if (tangents)
            AddScaled(vertex + input.tangentOffset, delta.tangent, weight);
    }
}
} // namespace

const char* GetBlendShapeChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || size_t(index) >= data.channels.size())
        return "";
    const char* name = data.channels[index].name.c_str();
    return name != nullptr ? name : "";
}

int FindBlendShapeChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
    {
        const char* channelName = data.channels[i].name.c_str();
        if (strcmp(channelName != nullptr ? channelName : "", name) == 0)
            return int(i);
    }
    return -1;
}

int FindBlendShapeChannelIndexByHash(const BlendShapeData& data, uint32_t hash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == hash)
            return int(i);
    return -1;
}

void ClearBlendShapeData(BlendShapeData& data)
{
    data.vertices.clear();
    data.vertices.shrink_to_fit();
    data.shapes.clear();
    data.shapes.shrink_to_fit();
    data.channels.clear();
    data.fullWeights.clear();
    data.fullWeights.shrink_to_fit();
}

bool IsBlendShapeDataConsistent(const BlendShapeData& data, uint32_t vertexCount)
{
    if (data.fullWeights.size() != data.shapes.size())
        return false;
    // Negative values are refused before the casts, and the sums are made in 64 bits so that a
    // huge start plus count cannot wrap around and pass.
    for (const MeshBlendShapeChannel& channel : data.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > data.shapes.size())
            return false;
    for (const MeshBlendShape& shape : data.shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > data.vertices.size())
            return false;
    for (const BlendShapeVertex& vertex : data.vertices)
        if (vertex.index >= vertexCount)
            return false;
    return true;
}

void ApplyBlendShapes(const BlendShapeApplyInput& input, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    memcpy(out, input.inVertices, size_t(input.vertexCount) * input.inStride);
    const BlendShapeData& data = *input.data;
    const int channelCount = int(data.channels.size());
    for (int i = 0; i < input.weightCount && i < channelCount; ++i)
    {
        const float w = input.weights[i];
        if (!(w > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[i];
        const int frameCount = channel.frameCount;
        if (frameCount <= 0)
            continue;
        const int first = channel.frameIndex;
        const float* fullWeights = data.fullWeights.data() + first;
        // Below the first full weight the first frame fades in from nothing: with full weights 50
        // and 100, weight 25 applies frame 0 at 0.5.
        if (w < fullWeights[0] || frameCount == 1)
        {
            ApplyFrame(data, first, w / fullWeights[0], input, out);
            continue;
        }
        // Past the last frame's full weight the last frame applies fully.
        if (w >= fullWeights[frameCount - 1])
        {
            ApplyFrame(data, first + frameCount - 1, 1.0f, input, out);
            continue;
        }
        // Finds the two frames around the weight. With full weights 30, 60 and 100, weight 70
        // stops at k = 1 and t = 10 / 40 = 0.25, so frame 1 applies at 0.75 and frame 2 at 0.25.
        int k = 0;
        while (k < frameCount - 2 && w > fullWeights[k + 1])
            ++k;
        const float t = (w - fullWeights[k]) / (fullWeights[k + 1] - fullWeights[k]);
        ApplyFrame(data, first + k, 1.0f - t, input, out);
        ApplyFrame(data, first + k + 1, t, input, out);
    }
}
