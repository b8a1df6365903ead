/*
 * Copies meshes into a particle draw's vertex buffer. BuildParticleMeshSource first records where
 * each mesh keeps its channels, BuildParticleMeshLayout then combines the records of all meshes of
 * a draw with the channels the material reads into one vertex layout, and CopyParticleMeshVertices
 * writes one mesh for one particle in that layout. The records hold pointers into the mesh and the
 * index list, not copies, so both must stay alive and unchanged until the last copy is done.
 */
#include "Runtime/Renderers/ParticleMeshVertices.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Meshes/Mesh.h"

namespace Particles
{
namespace
{
// A channel that is absent, in another format or too narrow yields the empty stream, so callers
// need to test only data. The dimension stays 0 along with a null pointer, which keeps such a
// channel from widening the layout.
ParticleMeshStream StreamOf(const VertexData& vertices, int channel, uint8_t format, uint8_t minDimension)
{
    ParticleMeshStream stream;
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (info.dimension < minDimension || info.dimension == 0 || info.format != format)
        return stream;
    stream.data = vertices.GetChannelPointer(channel);
    stream.stride = vertices.GetChannelStride(channel);
    stream.dimension = stream.data != nullptr ? info.dimension : 0;
    return stream;
}

// Unaligned reads and writes: a loaded layout may put a float at any byte.
template<class T> T Read(const ParticleMeshStream& stream, uint32_t i)
{
    T value;
    std::memcpy(&value, stream.data + size_t(stream.stride) * i, sizeof(T));
    return value;
}

// Nothing checks the size: T must be as wide as the channel in the layout, 12 bytes for position
// and normal, 4 for the colour, 16 for the tangent.
template<class T> void Write(uint8_t* vertex, const ChannelInfo& channel, const T& value)
{
    std::memcpy(vertex + channel.offset, &value, sizeof(T));
}

// Adding 1 to the mesh's value makes 255 an exact one: 256 * b >> 8 is b again, so a white mesh
// leaves the particle's colour untouched. A mesh value of 127 with a particle value of 200 gives
// 128 * 200 >> 8 = 100, and 0 always gives 0.
ColorRGBA32 ModulateParticleColor(ColorRGBA32 mesh, ColorRGBA32 particle)
{
    auto channel = [](uint8_t a, uint8_t b) { return uint8_t(((uint32_t(a) + 1u) * uint32_t(b)) >> 8); };
    return ColorRGBA32(channel(mesh.r, particle.r), channel(mesh.g, particle.g), channel(mesh.b, particle.b),
                       channel(mesh.a, particle.a));
}
} // namespace

bool BuildParticleMeshSource(const Mesh& mesh, const uint16_t* indices, uint32_t indexCount, ParticleMeshSource& source)
{
    // Cleared first, so a failed build never leaves streams of an earlier mesh behind.
    source = ParticleMeshSource();
    const VertexData& vertices = mesh.GetVertexData();
    if (vertices.GetVertexCount() == 0 || vertices.GetDataPtr() == nullptr)
        return false;
    source.positions = StreamOf(vertices, kShaderChannelVertex, kChannelFormatFloat, 3);
    if (source.positions.data == nullptr)
        return false;
    source.vertexCount = vertices.GetVertexCount();
    source.normals = StreamOf(vertices, kShaderChannelNormal, kChannelFormatFloat, 3);
    source.tangents = StreamOf(vertices, kShaderChannelTangent, kChannelFormatFloat, 4);
    source.colors = StreamOf(vertices, kShaderChannelColor, kChannelFormatColor, 4);
    for (int j = 0; j < kParticleMeshTexCoordChannels; ++j)
        source.texCoords[j] = StreamOf(vertices, kShaderChannelTexCoord0 + j, kChannelFormatFloat, 1);
    source.indices = indices;
    source.indexCount = indexCount;
    return true;
}

ParticleMeshLayout BuildParticleMeshLayout(uint32_t sourceMap, const ParticleMeshSource* sources, int sourceCount)
{
    ParticleMeshLayout result;
    // Position and colour are written whatever the material reads; the other channels join only on
    // demand, which keeps the vertices small.
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const bool tangents = (sourceMap & (1u << kShaderChannelTangent)) != 0;
    if (tangents)
        mask |= 1u << kShaderChannelTangent;
    if (tangents || (sourceMap & (1u << kShaderChannelNormal)) != 0)
        mask |= 1u << kShaderChannelNormal;
    VertexChannelFormats formats;
    formats.channels[kShaderChannelVertex] = {kChannelFormatFloat, 3};
    formats.channels[kShaderChannelNormal] = {kChannelFormatFloat, 3};
    formats.channels[kShaderChannelColor] = {kChannelFormatColor, 4};
    formats.channels[kShaderChannelTangent] = {kChannelFormatFloat, 4};
    // The texture coordinate channels the material reads, up to the highest one: each as wide as
    // the widest mesh's (at least 2), zeros where a mesh has fewer components or none.
    int used = 0;
    for (int j = 0; j < kParticleMeshTexCoordChannels; ++j)
    {
        uint8_t width = 2;
        // One layout serves all meshes of the draw, so the widest decides: with meshes of 2 and 3
        // components each vertex gets 3.
        for (int k = 0; k < sourceCount; ++k)
            width = std::max(width, std::min<uint8_t>(sources[k].texCoords[j].dimension, 4));
        formats.channels[kShaderChannelTexCoord0 + j] = {kChannelFormatFloat, width};
        // Keeps the highest channel read, not the number of channels: a material reading 0 and 2
        // gives used = 3, and channel 1 is written as well.
        if ((sourceMap & (1u << (kShaderChannelTexCoord0 + j))) != 0)
            used = j + 1;
    }
    for (int j = 0; j < used; ++j)
        mask |= 1u << (kShaderChannelTexCoord0 + j);
    result.channelMask = mask;
    result.stride = BuildPackedChannelsLayout(mask, formats, result.layout);
    return result;
}

// out needs room for source.vertexCount * layout.stride bytes. The layout must have been built
// with this source among its meshes, or wider texture coordinates are cut to the layout's width.
void CopyParticleMeshVertices(const ParticleMeshSource& source, const ParticleMeshLayout& layout,
                              const Matrix4x4f& placement, const Matrix4x4f& scaled, ColorRGBA32 color, uint8_t* out)
{
    const VertexChannelsLayout& channels = layout.layout;
    const bool normals = channels.channels[kShaderChannelNormal].dimension != 0;
    const bool tangents = channels.channels[kShaderChannelTangent].dimension != 0;
    for (uint32_t v = 0; v < source.vertexCount; ++v)
    {
        uint8_t* vertex = out + size_t(layout.stride) * v;
        Write(vertex, channels.channels[kShaderChannelVertex],
              scaled.MultiplyPoint3(Read<Vector3f>(source.positions, v)));
        // Normals, like the tangents below, go through placement and not scaled, because the
        // particle's size would otherwise change their length.
        if (normals)
            Write(vertex, channels.channels[kShaderChannelNormal],
                  source.normals.data != nullptr ? placement.MultiplyVector3(Read<Vector3f>(source.normals, v))
                                                 : Vector3f::zero);
        const ColorRGBA32 meshColor =
            source.colors.data != nullptr ? Read<ColorRGBA32>(source.colors, v) : ColorRGBA32(255, 255, 255, 255);
        Write(vertex, channels.channels[kShaderChannelColor], ModulateParticleColor(meshColor, color));
        for (int j = 0; j < kParticleMeshTexCoordChannels; ++j)
        {
            const ChannelInfo& target = channels.channels[kShaderChannelTexCoord0 + j];
            if (target.dimension == 0)
                continue;
            // The zeros fill whatever the mesh does not supply: a 2-component channel in a
            // 3-component target leaves the third at 0. Taking the smaller dimension keeps the
            // copy within both the source's components and the target's.
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const ParticleMeshStream& stream = source.texCoords[j];
            if (stream.data != nullptr)
                std::memcpy(values, stream.data + size_t(stream.stride) * v,
                            sizeof(float) * std::min<size_t>(stream.dimension, target.dimension));
            std::memcpy(vertex + target.offset, values, sizeof(float) * target.dimension);
        }
        if (tangents)
        {
            Vector4f tangent(0.0f, 0.0f, 0.0f, 0.0f);
            if (source.tangents.data != nullptr)
            {
                const Vector4f given = Read<Vector4f>(source.tangents, v);
                // Only x, y and z are a direction and turn with the particle; w is passed through
                // because it carries the bitangent's sign.
                const Vector3f turned = placement.MultiplyVector3(Vector3f(given.x, given.y, given.z));
                tangent = Vector4f(turned.x, turned.y, turned.z, given.w);
            }
            Write(vertex, channels.channels[kShaderChannelTangent], tangent);
        }
    }
}
} // namespace Particles
