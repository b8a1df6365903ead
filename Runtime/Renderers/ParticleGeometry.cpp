/*
 * Turns particle arrays into quads on the CPU and streams them to the device.
 * BuildParticleGeometryParams first works out what all particles of a draw share: size limit,
 * sheet tiling, quad axes and normal terms. FillBillboardVertices then picks one of four FillRange
 * instances, which computes four corners per particle and hands them to WriteQuad. DrawBillboards
 * runs that fill either into memory its caller supplies or chunk by chunk into the dynamic buffer.
 * Positions come out in view space but normals in world space, so the matrices passed in must
 * belong to the same view as the parameters.
 */
#include "Runtime/Renderers/ParticleGeometry.h"
#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Rendering/Camera/Camera.h"

namespace Particles
{
namespace
{
constexpr float kDegreesToRadians = 0.01745329238474369f;

// The texture rectangle of sheet frame n: its top-left corner's u and the bottom's v.
struct SheetRect
{
    float u, v;
};

// Frames run left to right and then down, while v grows upwards, so row 0 starts at 1 -
// tileHeight. On a 4 x 2 sheet frame 5 is column 1, row 1 and gives u = 0.25, v = 0. One past the
// last frame (8) gives v = -0.5, a whole texture below frame 0, which is the same picture when the
// texture repeats.
SheetRect FrameRect(const ParticleGeometryParams& params, int frame)
{
    const int column = frame % params.numTilesX;
    const int row = frame / params.numTilesX;
    return {float(column) * params.tileWidth, (1.0f - params.tileHeight) - float(row) * params.tileHeight};
}

// The world-space bend of a view-space corner direction: the inverse view's rotation times the
// normal bend, as three columns (x, y and z of the direction).
struct NormalBend
{
    Vector3f x, y, z;
};

// kSheet: the render data has sheet positions; kBend: the normals bend outwards (a bend below
// 1e-6, the cosine of a right angle in floats, leaves every normal facing).
template<bool kSheet, bool kBend>
void WriteQuad(ParticleBillboardVertex* quad, const ParticleGeometryParams& params, const NormalBend& bend,
               const Vector3f corners[4], const Vector3f directions[4], ColorRGBA32 color, float sheetPosition)
{
    float u0 = 0.0f, v0 = 0.0f, w = 1.0f, h = 1.0f;
    float nu = 0.0f, nv = 0.0f, blend = 0.0f;
    if constexpr (kSheet)
    {
        // The whole part of the scaled position picks the frame and the fraction is the blend
        // towards the next one: 0.3 on 8 frames is 2.4, so frame 2 blends into frame 3 with weight
        // 0.4.
        const float f = sheetPosition * params.numFrames;
        const int frame = int(f);
        blend = f - float(frame);
        const SheetRect current = FrameRect(params, frame);
        const SheetRect next = FrameRect(params, frame + 1);
        u0 = current.u;
        v0 = current.v;
        nu = next.u;
        nv = next.v;
        w = params.tileWidth;
        h = params.tileHeight;
    }
    // Corner order is top left, top right, bottom right, bottom left of the rectangle; the corners
    // and directions arrays have to follow the same order or the picture is turned on the quad.
    const float cornerU[4] = {0.0f, w, w, 0.0f};
    const float cornerV[4] = {h, h, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k)
    {
        ParticleBillboardVertex& vertex = quad[k];
        vertex.position = corners[k];
        if constexpr (kBend)
        {
            const Vector3f& d = directions[k];
            vertex.normal = params.facingNormal + bend.x * d.x + bend.y * d.y + bend.z * d.z;
        }
        else
        {
            vertex.normal = params.facingNormal;
        }
        vertex.color = color;
        vertex.uv[0] = u0 + cornerU[k];
        vertex.uv[1] = v0 + cornerV[k];
        vertex.nextFrame[0] = nu + cornerU[k];
        vertex.nextFrame[1] = nv + cornerV[k];
        vertex.nextFrame[2] = blend;
        vertex.nextFrame[3] = 0.0f;
    }
}

} // namespace

MeshVertexFormat& BillboardVertexFormat()
{
    static MeshVertexFormat* format = GetMeshVertexFormatCache().GetDefaultMeshVertexFormat(kBillboardChannelMask);
    return *format;
}

void BuildParticleGeometryParams(const ParticleGeometrySettings& settings, const Camera* camera, int tilesX, int tilesY,
                                 bool animateSheet, const Matrix4x4f& viewMatrix, ParticleGeometryParams& params)
{
    // Starting from the defaults keeps values of an earlier draw out; the branches below set only
    // one of the two size limit terms and rely on the other being zero.
    params = ParticleGeometryParams();
    params.viewMatrix = viewMatrix;
    if (camera != nullptr)
    {
        // The largest allowed size is a fraction of the far plane's length. An orthographic view
        // has the same limit at every depth. In perspective it shrinks towards the camera, and
        // since view-space z is negative in front of it, the slope is negative too: a limit of 50
        // at far = 100 gives -0.5, so a particle at z = -10 may be at most 5 wide.
        const float limit = camera->CalculateFarPlaneWorldSpaceLength() * settings.maxParticleSize;
        if (camera->GetOrthographic())
            params.maxSizeOffset = limit;
        else if (camera->GetFar() > 0.0f)
            params.maxSizeSlope = -limit / camera->GetFar();
        // Turned into view space because the stretched mode subtracts it from particle velocities
        // that are in view space as well.
        params.cameraVelocity = viewMatrix.MultiplyVector3(camera->GetVelocity());
    }
    else
    {
        // Without a camera nothing is limited: an offset no particle reaches.
        params.maxSizeOffset = -1.0f;
    }
    // At least one tile each way, so that neither the divisions below nor the remainder in
    // FrameRect meet a zero.
    params.numTilesX = std::max(tilesX, 1);
    params.numTilesY = std::max(tilesY, 1);
    params.numFrames = float(params.numTilesX) * float(params.numTilesY);
    params.tileWidth = 1.0f / float(params.numTilesX);
    params.tileHeight = 1.0f / float(params.numTilesY);
    params.animateSheet = animateSheet;

    Vector3f axisX(-1.0f, 0.0f, 0.0f), axisY(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == kGeometryUpright)
    {
        axisY = Vector3f(0.0f, 1.0f, 0.0f);
        // Elements 2, 6 and 10 are the view matrix's third row, the view's z axis in world space.
        // Its cross product with world up is a horizontal axis across the view. Looking straight
        // up or down makes that product vanish; the axis is then zero and the quad collapses to a
        // line instead of dividing by zero.
        const Vector3f backward(viewMatrix[2], viewMatrix[6], viewMatrix[10]);
        const Vector3f side = Cross(Vector3f(0.0f, 1.0f, 0.0f), backward);
        const float length = Magnitude(side);
        axisX = length > 0.00001f ? side / length : Vector3f::zero;
    }
    params.axisX = viewMatrix.MultiplyVector3(axisX);
    params.axisY = viewMatrix.MultiplyVector3(axisY);

    // The camera-facing part of every normal, in world space. The axis-aligned quads face along
    // their own plane's normal (up for flat quads, towards the camera for upright ones), taken
    // from the world-space axes: the view matrix mirrors z, which would turn a view-space cross
    // product around.
    Matrix4x4f inverseView;
    Matrix4x4f::Invert_General3D(viewMatrix, inverseView);
    Vector3f facing = inverseView.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    if (settings.renderMode == kGeometryFlat || settings.renderMode == kGeometryUpright)
    {
        const Vector3f n = Cross(axisX, axisY);
        const float length = Magnitude(n);
        facing = length > 0.00001f ? n / length : Vector3f::zero;
    }
    // normalDirection blends between normals bent outwards (0) and normals facing one way (1)
    // along a quarter circle. Billboard corner directions have length sqrt(2), hence their extra
    // factor; those of the other modes are unit length or zero. At 0.5 the facing part is 0.7071
    // and the billboard bend 0.5, which times sqrt(2) is again 0.7071, so the summed normal has
    // length 1.
    const float a = settings.normalDirection * 90.0f * kDegreesToRadians;
    params.facingNormal = facing * std::sin(a);
    params.normalBend = std::cos(a) * (settings.renderMode == kGeometryBillboard ? kNormalCornerScale : 1.0f);
}

namespace
{
// Particle i is read at index i from the arrays but written at 4 * (i - first), so out always
// points at the range's first quad. The template flags keep the sheet and bend tests out of the
// loop.
template<bool kSheet, bool kBend>
void FillRange(ParticleBillboardVertex* out, const ParticleGeometryParams& params,
               const ParticleGeometrySettings& settings, const ParticleArrays& particles,
               const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& modelView,
               const NormalBend& bend)
{
    const int mode = settings.renderMode;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f p = modelView.MultiplyPoint3(particles.position[i]);
        float size = data.sizes[i];
        // A negative limit means no limit: that is the case without a camera, where it is -1, and
        // for particles behind a perspective camera, where z is positive.
        const float limit = p.z * params.maxSizeSlope + params.maxSizeOffset;
        if (limit >= 0.0f && limit < size)
            size = limit;
        const float h = size * 0.5f;
        Vector3f corners[4], directions[4];
        if (mode == kGeometryBillboard)
        {
            const float r = particles.rotation[i];
            const float s = std::sin(r), c = std::cos(r);
            // A square turned by r with half side 1. At r = 0 the first two directions are (-1, 1)
            // and (1, 1), the top corners; the bottom ones are their opposites. Scaling by half
            // the size makes the side equal to the particle's size.
            directions[0] = Vector3f(s - c, c + s, 0.0f);
            directions[1] = Vector3f(c + s, c - s, 0.0f);
            directions[2] = directions[0] * -1.0f;
            directions[3] = directions[1] * -1.0f;
            for (int k = 0; k < 4; ++k)
                corners[k] = p + directions[k] * h;
        }
        else if (mode == kGeometryStretched)
        {
            const Vector3f v = modelView.MultiplyVector3(particles.velocity[i] + particles.moduleVelocity[i]) -
                               params.cameraVelocity * settings.cameraVelocityScale;
            const float speedSquared = SqrMagnitude(v);
            Vector3f tail = p;
            Vector3f side(1.0f, 0.0f, 0.0f);
            if (speedSquared > 0.00001f)
            {
                const float speed = std::sqrt(speedSquared);
                // The division by speed cancels the length of v, so the tail lies lengthScale *
                // size + velocityScale * speed behind the particle. With size 1, lengthScale 2,
                // velocityScale 0.1 and speed 5 that is 2 + 0.5 = 2.5. The length uses the
                // unlimited size; only the width follows the limited one.
                tail = p - v * (settings.lengthScale * data.sizes[i] / speed + settings.velocityScale);
                // The camera sits at the view-space origin, so the cross product of both ends is
                // perpendicular to the plane through the camera and the streak. Its x and y give
                // the widening direction on screen. A streak pointing straight at the camera has
                // none, and the zero side leaves a quad without area.
                const Vector3f across = Cross(tail, p);
                const float length = std::sqrt(across.x * across.x + across.y * across.y);
                side = length > 0.0f ? Vector3f(across.x / length, across.y / length, 0.0f) : Vector3f::zero;
            }
            // For a particle too slow to have a direction, tail is still p, so corners 0 and 1
            // coincide, as do 2 and 3, and the quad covers nothing.
            const Vector3f e = side * h;
            corners[0] = p + e;
            corners[1] = tail + e;
            corners[2] = tail - e;
            corners[3] = p - e;
            directions[0] = directions[1] = side;
            directions[2] = directions[3] = side * -1.0f;
        }
        else
        {
            // P and Q point at corners, not along edges. The offset of 45 degrees puts them on the
            // diagonals, so that at rotation 0 the quad's edges run parallel to axisX and axisY.
            const float r = particles.rotation[i] + kAxisBillboardRotationOffset;
            const float s = std::sin(r), c = std::cos(r);
            const Vector3f P = params.axisX * c + params.axisY * s;
            const Vector3f Q = params.axisY * c - params.axisX * s;
            directions[0] = P;
            directions[1] = Q;
            directions[2] = P * -1.0f;
            directions[3] = Q * -1.0f;
            for (int k = 0; k < 4; ++k)
                corners[k] = p + directions[k] * h;
        }
        // The sheet array may be empty when kSheet is false, so it is read only in the sheet
        // instances.
        WriteQuad<kSheet, kBend>(out + 4 * (i - first), params, bend, corners, directions, data.colors[i],
                                 kSheet ? data.sheetFractions[i] : 0.0f);
    }
}
} // namespace

void FillBillboardVertices(ParticleBillboardVertex* out, const ParticleGeometryParams& params,
                           const ParticleGeometrySettings& settings, const ParticleArrays& particles,
                           const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& modelView,
                           const Matrix4x4f& inverseView)
{
    const int mode = settings.renderMode;
    if (mode < kGeometryBillboard || mode > kGeometryUpright)
        return;
    // A sheet array shorter than the range counts as no sheet: the quads then show the whole
    // texture instead of reading past the array's end.
    const bool hasSheet = params.animateSheet && data.sheetFractions.size() >= end;
    const bool bends = std::fabs(params.normalBend) > 1e-6f;
    const NormalBend bend = {inverseView.GetAxisX() * params.normalBend, inverseView.GetAxisY() * params.normalBend,
                             inverseView.GetAxisZ() * params.normalBend};
    if (hasSheet)
    {
        if (bends)
            FillRange<true, true>(out, params, settings, particles, data, first, end, modelView, bend);
        else
            FillRange<true, false>(out, params, settings, particles, data, first, end, modelView, bend);
    }
    else if (bends)
        FillRange<false, true>(out, params, settings, particles, data, first, end, modelView, bend);
    else
        FillRange<false, false>(out, params, settings, particles, data, first, end, modelView, bend);
}

void DrawBillboards(const ParticleGeometryParams& params, const ParticleGeometrySettings& settings,
                    const Matrix4x4f& modelView, const Matrix4x4f& inverseView, const ParticleArrays& particles,
                    const ParticleRenderData& data, const ChannelAssigns& channels, ParticleBillboardVertex* out)
{
    // A caller passing out must have room for four vertices per particle, as nothing here limits
    // the count. It also does the drawing itself.
    const size_t count = particles.GetCount();
    if (out != nullptr)
    {
        FillBillboardVertices(out, params, settings, particles, data, 0, count, modelView, inverseView);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& buffer = device.GetDynamicVBO();
    for (size_t start = 0; start < count;)
    {
        // 12000 particles, for example, go out as chunks of 5333, 5333 and 1334.
        const size_t n = std::min(count - start, kMaxBillboardsPerChunk);
        void* vertices = nullptr;
        if (!buffer.GetChunk(sizeof(ParticleBillboardVertex), uint32_t(4 * n), 0, kPrimitiveQuads, &vertices, nullptr))
            return;
        FillBillboardVertices(static_cast<ParticleBillboardVertex*>(vertices), params, settings, particles, data, start,
                              start + n, modelView, inverseView);
        buffer.ReleaseChunk(uint32_t(4 * n), 0);
        // The vertices already are in view space; drawing them with the real view matrix would
        // apply it twice. It is put back after each chunk, so that later draws find it unchanged.
        device.SetViewMatrix(Matrix4x4f::identity);
        buffer.DrawChunk(channels, BillboardVertexFormat().GetVertexDecl(channels.GetSourceMap(), nullptr));
        device.SetViewMatrix(params.viewMatrix);
        start += n;
    }
}
} // namespace Particles
