/*
 * Builds the cube and sphere vertices on the CPU and keeps each mesh in a device vertex buffer of
 * its own. The buffer getters go through FetchBuffer, which hands out the slot's buffer or, when
 * there is none or its storage is lost, creates one and uploads a vertex list held in a
 * function-local static. The two slots are shared by the whole process, so a pointer handed out
 * holds only until a fetch finds the storage lost or ReleaseSkyboxMeshes runs. The layout
 * functions describe the same vertices and must match the vertex structs byte for byte.
 */
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"

#include <cmath>
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
const uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// A null buffer means "not built"; the count is 0 until the first fetch.
struct SkyboxBuffer
{
    VertexBuffer* buffer = nullptr;
    int vertexCount = 0;
};
SkyboxBuffer gCube;
SkyboxBuffer gSphere;

struct Triangle
{
    Vector3f a, b, c;
};

// Normalizing puts the midpoint back on the unit sphere: between (1, 0, 0) and (0, 1, 0) the plain
// midpoint has length 0.71 and becomes (0.71, 0.71, 0). Opposite points would give a zero vector;
// the octahedron's edges span 90 degrees, so that does not arise.
Vector3f Midpoint(const Vector3f& p, const Vector3f& q) { return Normalize((p + q) * 0.5f); }

std::vector<Triangle> Subdivide(const std::vector<Triangle>& input)
{
    std::vector<Triangle> output;
    output.reserve(input.size() * 4);
    for (const Triangle& t : input)
    {
        // Three corner triangles and the middle one replace each triangle, all listed in the
        // winding of the input.
        const Vector3f ab = Midpoint(t.a, t.b), bc = Midpoint(t.b, t.c), ca = Midpoint(t.c, t.a);
        output.push_back({t.a, ab, ca});
        output.push_back({ab, t.b, bc});
        output.push_back({bc, ca, ab});
        output.push_back({t.c, ca, bc});
    }
    return output;
}

// Splits the triangles near the horizon (no vertex higher than `limit`) into three, at the
// midpoints of the two edges that meet at the vertex most apart in height.
std::vector<Triangle> RefineHorizon(const std::vector<Triangle>& input, float limit)
{
    std::vector<Triangle> output;
    output.reserve(input.size() * 3);
    for (const Triangle& t : input)
    {
        // The absolute height makes the refinement the same above and below the horizon; a
        // triangle exactly at the limit is still split.
        const float highest = std::max(std::fabs(t.a.y), std::max(std::fabs(t.b.y), std::fabs(t.c.y)));
        if (highest > limit)
        {
            output.push_back(t);
            continue;
        }
        const float dA = std::fabs(t.b.y - t.c.y), dB = std::fabs(t.b.y - t.a.y), dC = std::fabs(t.c.y - t.a.y);
        Vector3f apex, p, q;
        // Each difference belongs to the edge opposite the vertex it is named for, except that dB
        // is edge a-b and dC edge c-a. With heights a = 0, b = 0, c = 0.2, dB is 0 and the others
        // 0.2, so c becomes the apex. The order apex, p, q is a rotation of a, b, c in every
        // branch, which keeps the winding.
        if (dA > dB && dB < dC)
            apex = t.c, p = t.a, q = t.b;
        else if (dA >= dB)
            apex = t.b, p = t.c, q = t.a;
        else if (dA < dC)
            apex = t.a, p = t.b, q = t.c;
        else
            apex = t.b, p = t.c, q = t.a;
        const Vector3f m1 = Midpoint(p, apex), m2 = Midpoint(q, apex);
        output.push_back({apex, m1, m2});
        // The part below the apex is a quad p, q, m2, m1; it is cut along its shorter diagonal to
        // avoid thin triangles.
        if (SqrMagnitude(m2 - p) > SqrMagnitude(m1 - q))
        {
            output.push_back({m1, p, q});
            output.push_back({m2, m1, q});
        }
        else
        {
            output.push_back({m2, m1, p});
            output.push_back({m2, p, q});
        }
    }
    return output;
}

template<class Vertex>
VertexBuffer* FetchBuffer(GfxDevice& device, SkyboxBuffer& slot, const std::vector<Vertex>& (*build)())
{
    // The old buffer object is deleted first, since the slot holds the only pointer to it here.
    if (slot.buffer != nullptr && slot.buffer->IsStorageLost())
    {
        device.DeleteVertexBuffer(slot.buffer);
        slot.buffer = nullptr;
    }
    if (slot.buffer != nullptr)
        return slot.buffer;
    const std::vector<Vertex>& vertices = build();
    slot.buffer = device.CreateVertexBuffer();
    // Set even when no buffer could be created; the slot then stays null and the next fetch tries
    // again.
    slot.vertexCount = int(vertices.size());
    if (slot.buffer != nullptr)
        device.UpdateVertexBuffer(*slot.buffer, kGfxBufferModeStatic, vertices.size() * sizeof(Vertex),
                                  vertices.data());
    return slot.buffer;
}

const std::vector<SkyboxCubeVertex>& CubeVertices()
{
    // Built once and kept, so a lost buffer is filled again without computing the vertices anew.
    static const std::vector<SkyboxCubeVertex> vertices = BuildSkyboxCubeVertices();
    return vertices;
}
const std::vector<SkyboxSphereVertex>& SphereVertices()
{
    static const std::vector<SkyboxSphereVertex> vertices = BuildSkyboxSphereVertices();
    return vertices;
}

VertexDeclaration* Layout(GfxDevice& device, uint32_t channelMask, int texCoordDimension)
{
    VertexChannelsLayout layout;
    // Offsets 0, 12 and 16 are those of position, colour and texture coordinate in both vertex
    // structs; a channel outside the mask keeps the layout's default entry.
    const auto set = [&](ShaderChannel channel, uint8_t offset, uint8_t format, uint8_t dimension) {
        if ((channelMask & (1u << channel)) == 0)
            return;
        layout.channels[channel] = {0, offset, format, dimension};
    };
    set(kShaderChannelVertex, 0, kChannelFormatFloat, 3);
    set(kShaderChannelColor, 12, kChannelFormatColor, 4);
    set(kShaderChannelTexCoord0, 16, kChannelFormatFloat, uint8_t(texCoordDimension));
    return device.GetVertexDeclaration(layout);
}
} // namespace

std::vector<SkyboxCubeVertex> BuildSkyboxCubeVertices()
{
    // Per face: the four corners (x, y, z) as two triangles (0 1 2) (0 2 3), with the texture
    // coordinates (0,1) (1,1) (1,0) (0,0) of those corners.
    static const float kFaces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +z
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -z
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +x
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -x
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +y
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -y
    };
    static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
    std::vector<SkyboxCubeVertex> vertices;
    vertices.reserve(36);
    for (const auto& face : kFaces)
        for (int corner : kCorners)
            vertices.push_back(
                {face[corner][0], face[corner][1], face[corner][2], kOpaqueWhite, kUV[corner][0], kUV[corner][1]});
    return vertices;
}

std::vector<SkyboxSphereVertex> BuildSkyboxSphereVertices()
{
    const Vector3f up(0, 1, 0), down(0, -1, 0), px(1, 0, 0), nx(-1, 0, 0), pz(0, 0, 1), nz(0, 0, -1);
    // Both meshes wind their triangles so that the cross product of the first two edges points to
    // the centre, where the camera is.
    std::vector<Triangle> triangles = {{up, nz, px},   {up, px, pz},   {up, pz, nx},   {up, nx, nz},
                                       {down, px, nz}, {down, pz, px}, {down, nx, pz}, {down, nz, nx}};
    // Three rounds turn 8 triangles into 8 * 4 * 4 * 4 = 512.
    for (int round = 0; round < 3; ++round)
        triangles = Subdivide(triangles);
    triangles = RefineHorizon(triangles, 0.5f);
    // The second pass takes the output of the first, so the band up to 0.25 is split twice.
    triangles = RefineHorizon(triangles, 0.25f);
    std::vector<SkyboxSphereVertex> vertices;
    vertices.reserve(triangles.size() * 3);
    for (const Triangle& t : triangles)
        for (const Vector3f* p : {&t.a, &t.b, &t.c})
            vertices.push_back({p->x, p->y, p->z, kOpaqueWhite, p->x, p->y, p->z});
    return vertices;
}

VertexBuffer* GetSkyboxCubeBuffer(GfxDevice& device) { return FetchBuffer(device, gCube, &CubeVertices); }
VertexBuffer* GetSkyboxSphereBuffer(GfxDevice& device) { return FetchBuffer(device, gSphere, &SphereVertices); }

int GetSkyboxSphereVertexCount(GfxDevice& device)
{
    // Fetching first fills in the count, which would otherwise be 0 before the sphere is first
    // drawn.
    GetSkyboxSphereBuffer(device);
    return gSphere.vertexCount;
}

VertexDeclaration* GetSkyboxCubeLayout(GfxDevice& device, uint32_t channelMask)
{
    return Layout(device, channelMask, 2);
}
VertexDeclaration* GetSkyboxSphereLayout(GfxDevice& device, uint32_t channelMask)
{
    return Layout(device, channelMask, 3);
}

void ReleaseSkyboxMeshes(GfxDevice& device)
{
    for (SkyboxBuffer* slot : {&gCube, &gSphere})
    {
        if (slot->buffer != nullptr)
            device.DeleteVertexBuffer(slot->buffer);
        // Clearing the slot lets a later fetch build the mesh again instead of using a deleted
        // buffer.
        slot->buffer = nullptr;
        slot->vertexCount = 0;
    }
}
