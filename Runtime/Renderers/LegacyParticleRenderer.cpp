/*
 * Draws the particles of the emitter found beside the renderer as quads built on the CPU in view
 * space. UpdateRenderer shows or hides the renderer by whether particles exist, and
 * UpdateTransformInfo derives its bounds from the emitter's box. Render gathers the settings and
 * camera values with MakeQuadParams, sorts the particles if the mode asks for it, fills a dynamic
 * vertex chunk through BuildLegacyParticleQuads and draws it under an identity view matrix. The
 * table m_UVFrames, built from the tile counts or supplied by a caller, picks the part of the
 * texture a particle shows; an empty table means the whole texture.
 */
#include "Runtime/Renderers/LegacyParticleRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Position, normal, colour and texture coordinate 0.
constexpr uint32_t kLegacyParticleChannelMask = 0x0F;
// Half the square root of two: a square of side s reaches s * 0.7071 from its centre to a corner.
constexpr float kHalfSqrt2 = 0.70710677f;

// The format is looked up on the first call and the pointer is kept for later ones.
MeshVertexFormat& LegacyParticleVertexFormat()
{
    static MeshVertexFormat* format = GetMeshVertexFormatCache().GetDefaultMeshVertexFormat(kLegacyParticleChannelMask);
    return *format;
}

// The sort keys of the back-to-front mode: grown to the largest particle count sorted.
std::vector<float> gSortDepths;
// These buffers are shared by all renderers, so two sorts must not run at the same time.
std::vector<uint32_t> gSortOrder;
ParticleArray gSortScratch(kMemParticles);

// Installed as the emitter's update hook; an emitter with no particle renderer beside it is
// ignored.
void UpdateRendererOfEmitter(ParticleEmitter& emitter)
{
    if (ParticleRenderer* renderer = emitter.QueryComponent<ParticleRenderer>())
        renderer->UpdateManagerStateForEmitter();
}

// Caps a particle's size by a linear function of view depth. View z is negative in front of the
// camera and the perspective slope is negative too, so the cap grows with distance: at z = -10
// with a slope of -0.25 and no offset it is 2.5, and a size of 4 is cut to 2.5.
float Limited(float size, float z, const LegacyQuadParams& params)
{
    return std::min(size, z * params.sizeSlope + params.sizeOffset);
}

// Corners and texture coordinates are matched by index, so both must run round the quad in the
// same order. The normal points along view +z, towards the viewer, since the positions are in view
// space.
void WriteQuad(const Vector3f corners[4], const ColorRGBA32& color, const float u[4], const float v[4],
               LegacyParticleVertex* out)
{
    for (int k = 0; k < 4; ++k)
    {
        out[k].position = corners[k];
        out[k].normal = Vector3f(0.0f, 0.0f, 1.0f);
        out[k].color = color;
        out[k].uv[0] = u[k];
        out[k].uv[1] = v[k];
    }
}

// The sheet frame of a particle with the given remaining life fraction.
const Rectf& FrameOf(const LegacyQuadParams& params, const Particle& particle)
{
    // A start energy of zero can give 0 / 0; the self-comparison catches that NaN and treats the
    // particle as at the end of its life.
    float life = particle.energy / particle.startEnergy;
    life = life == life ? std::clamp(life, 0.0f, 1.0f) : 0.0f;
    // With 4 frames and 2 cycles framesPerLife is 8. A quarter of life remaining gives floor(0.75
    // * 8) = 6, and 6 mod 4 selects frame 2. At the very end 8 mod 4 wraps to frame 0, so the
    // index stays inside the table. Values that are not finite fall back to frame 0. The caller
    // must ensure that frameCount is at least 1.
    const double frame = std::floor(double(1.0f - life) * double(params.framesPerLife));
    const double wrapped =
        frame == frame && frame >= 0.0 && std::isfinite(frame) ? std::fmod(frame, double(params.frameCount)) : 0.0;
    return params.frames[uint32_t(wrapped)];
}
} // namespace

// Reorders the given array itself, so the emitter's particles stay in sorted order after drawing.
// Indices are sorted first, and each particle is then copied to scratch and back.
void SortLegacyParticlesByDepth(const Matrix4x4f& modelView, ParticleArray& particles)
{
    const size_t count = particles.size();
    if (count < 2)
        return;
    // This is the row of the matrix that produces view z. The translation is left out because it
    // adds the same amount to each depth and cannot alter the order.
    const Vector3f row(modelView[2], modelView[6], modelView[10]);
    // The key buffers never shrink, so they may be longer than this particle count; the sort below
    // is therefore bounded by count and not by end().
    gSortDepths.resize(std::max(gSortDepths.size(), count));
    gSortOrder.resize(std::max(gSortOrder.size(), count));
    for (size_t i = 0; i < count; ++i)
    {
        gSortDepths[i] = Dot(particles[i].position, row);
        gSortOrder[i] = uint32_t(i);
    }
    // Farthest first (most negative view depth); equal depths keep their order.
    std::stable_sort(gSortOrder.begin(), gSortOrder.begin() + std::ptrdiff_t(count),
                     [](uint32_t a, uint32_t b) { return gSortDepths[a] < gSortDepths[b]; });
    gSortScratch.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        gSortScratch[i] = particles[gSortOrder[i]];
    std::copy(gSortScratch.begin(), gSortScratch.begin() + std::ptrdiff_t(count), particles.begin());
}

// Writes four vertices per particle, so out needs room for 4 * count. The particle positions are
// in whatever space modelView starts from, and the results are in view space.
void BuildLegacyParticleQuads(const LegacyQuadParams& params, const Particle* particles, size_t count,
                              LegacyParticleVertex* out)
{
    // The sorted mode differs from the facing one in particle order, which is settled before this
    // call. The upright mode differs from the flat one in its axes, which arrive in params. Each
    // pair can therefore share its geometry code.
    int32_t mode = params.mode;
    if (mode == kQuadFacingSorted)
        mode = kQuadFacing;
    else if (mode == kQuadUpright)
        mode = kQuadFlat;
    const Matrix4x4f& mv = params.modelView;
    // Once one particle has a rotation, this stays set for the rest of the batch and selects the
    // rotated formulas. With rotation 0 the facing formulas give the same corners as the plain
    // ones, as sine is 0 and cosine is 1.
    bool rotatedSeen = false;
    // The corner order is top left, top right, bottom right, bottom left, with v = 1 at the top of
    // the image.
    static const float kWholeU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kWholeV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < count; ++i)
    {
        const Particle& particle = particles[i];
        const Vector3f p = mv.MultiplyPoint3(particle.position);
        Vector3f corners[4] = {Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero};
        if (particle.rotation != 0.0f)
            rotatedSeen = rotatedSeen || mode == kQuadFacing || mode == kQuadFlat;
        switch (mode)
        {
            case kQuadFacing:
            {
                // Half the limited size, because corners are offset from the centre in both
                // directions.
                const float h = Limited(particle.size, p.z, params) * 0.5f;
                if (!rotatedSeen)
                {
                    corners[0] = Vector3f(p.x - h, p.y + h, p.z);
                    corners[1] = Vector3f(p.x + h, p.y + h, p.z);
                    corners[2] = Vector3f(p.x + h, p.y - h, p.z);
                    corners[3] = Vector3f(p.x - h, p.y - h, p.z);
                }
                else
                {
                    // Positive angles turn the quad clockwise on screen: at 90 degrees sine is 1
                    // and cosine 0, so the top left corner moves to (h, h), the former top right.
                    const float sn = std::sin(particle.rotation), cs = std::cos(particle.rotation);
                    corners[0] = p + Vector3f((sn - cs) * h, (sn + cs) * h, 0.0f);
                    corners[1] = p + Vector3f((cs + sn) * h, (cs - sn) * h, 0.0f);
                    corners[2] = p + Vector3f((cs - sn) * h, -(sn + cs) * h, 0.0f);
                    corners[3] = p + Vector3f(-(cs + sn) * h, (sn - cs) * h, 0.0f);
                }
                break;
            }
            case kQuadStretchAhead:
            case kQuadStretchBehind:
            {
                // The streak follows the motion relative to a scaled share of the camera's
                // velocity. Both vectors are in the particles' own space, so this precedes the
                // move to view space.
                const Vector3f d = particle.velocity - params.cameraVelocity * params.cameraVelocityScale;
                const float speedSquared = SqrMagnitude(d);
                // L multiplies d, so the streak is lengthScale * size + velocityScale * speed
                // long. With a length scale of 2, size 0.5, speed 4 and velocity scale 0.1, L is 1
                // / 4 + 0.1 = 0.35 and the streak is 1.4 long. Nearly still particles get 0, which
                // avoids dividing by a vanishing speed.
                const float L =
                    speedSquared <= 0.00001f
                        ? 0.0f
                        : params.lengthScale * particle.size * (1.0f / std::sqrt(speedSquared)) + params.velocityScale;
                const bool ahead = mode == kQuadStretchAhead;
                const Vector3f t = mv.MultiplyPoint3(ahead ? particle.position + d * L : particle.position - d * L);
                // The size cap is taken at the far end of the streak, t, and not at the particle.
                const float h = Limited(particle.size, t.z, params) * 0.5f;
                Vector3f w;
                if (ahead)
                {
                    // The width runs at right angles to the streak's direction on screen. A streak
                    // pointing almost straight along the view has no usable direction there, so
                    // the x axis stands in and the division by e stays valid.
                    float ex = t.x - p.x, ey = t.y - p.y;
                    if (ex * ex + ey * ey < 0.00001f)
                    {
                        ex = 1.0f;
                        ey = 0.0f;
                    }
                    const float e = std::sqrt(ex * ex + ey * ey);
                    w = Vector3f(-ey * h / e, ex * h / e, 0.0f);
                }
                else
                {
                    // The cross product is perpendicular to both the line from the eye and the
                    // streak, which turns the broad side to the viewer. When the two are parallel
                    // or the streak has no length, the width is zero and the quad collapses.
                    const Vector3f c = Cross(p, p - t);
                    const float length = std::sqrt(c.x * c.x + c.y * c.y);
                    w = length > 0.0f ? Vector3f(c.x / length * h, c.y / length * h, 0.0f) : Vector3f::zero;
                }
                corners[0] = Vector3f(p.x + w.x, p.y + w.y, p.z);
                corners[1] = Vector3f(t.x + w.x, t.y + w.y, t.z);
                corners[2] = Vector3f(t.x - w.x, t.y - w.y, t.z);
                corners[3] = Vector3f(p.x - w.x, p.y - w.y, p.z);
                break;
            }
            case kQuadFlat:
            {
                // While no rotated particle has been met, the cap is taken half a diagonal farther
                // away than the centre: for size 2 at z = -10 that is about -11.41. Afterwards the
                // depth of the centre is used.
                const float limitZ = rotatedSeen ? p.z : p.z - kHalfSqrt2 * particle.size;
                const float h = Limited(particle.size, limitZ, params) * 0.5f;
                const Vector3f a = params.axisA * h, b = params.axisB * h;
                // Signs of the four corners along axis A and axis B; a rotation turns these pairs
                // before they are applied to the axes.
                static const float kAlpha[4] = {1.0f, 1.0f, -1.0f, -1.0f};
                static const float kBeta[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
                const float sn = rotatedSeen ? std::sin(particle.rotation) : 0.0f;
                const float cs = rotatedSeen ? std::cos(particle.rotation) : 1.0f;
                for (int k = 0; k < 4; ++k)
                {
                    const float alpha = cs * kAlpha[k] + sn * kBeta[k];
                    const float beta = cs * kBeta[k] - sn * kAlpha[k];
                    // The offset is added before the transform, so the quad lies in the particles'
                    // space and tilts with the view, unlike the facing mode, which offsets in view
                    // space.
                    corners[k] = mv.MultiplyPoint3(particle.position + a * alpha + b * beta);
                }
                break;
            }
            default: break; // unknown modes: four corners at the view origin
        }

        ColorRGBA32 color = particle.color;
        // For devices that expect red and blue exchanged. A copy is swapped, so the particle's own
        // colour is unchanged.
        if (params.swizzleColors)
            std::swap(color.r, color.b);
        if (params.frameCount < 1)
        {
            WriteQuad(corners, color, kWholeU, kWholeV, out + 4 * i);
        }
        else
        {
            const Rectf& r = FrameOf(params, particle);
            // Same corner order as the whole-texture coordinates: the upper edge of the frame is y
            // + height.
            const float u[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
            const float v[4] = {r.y + r.height, r.y + r.height, r.y, r.y};
            WriteQuad(corners, color, u, v, out + 4 * i);
        }
    }
}

// Starts hidden; UpdateRenderer makes it visible once the emitter has particles.
ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererLegacyParticle, label, mode), m_UVFrames(kMemParticles)
{
    SetVisible(false);
}

// The emitter side reaches the renderer through this single hook, so CleanupClass clears it to
// leave no call into a class that has been shut down.
void ParticleRenderer::InitializeClass() { SetLegacyRendererUpdateHook(&UpdateRendererOfEmitter); }
void ParticleRenderer::CleanupClass() { SetLegacyRendererUpdateHook(nullptr); }

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kQuadFacing;
    lengthScale = 2.0f;
    velocityScale = 0.0f;
    maxParticleSize = 0.25f;
    m_UVAnimation.xTile = 1;
    m_UVAnimation.yTile = 1;
    m_UVAnimation.cycles = 1.0f;
    cameraVelocityScale = 0.0f;
}

// The frame table is not serialized, so it is rebuilt from the tile counts after each load. Frames
// given through SetUVFrames are replaced by this.
void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The comparison is negated so that NaN, which fails every ordered comparison, is replaced
    // along with negative values.
    if (!(maxParticleSize >= 0.0f))
        maxParticleSize = 0.0f;
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    if (!(m_UVAnimation.cycles >= 0.0f))
        m_UVAnimation.cycles = 0.0f;
}

// Clamping comes before the comparison, so asking for 0 tiles on a sheet of 1 counts as no change.
// A real change rebuilds the table and discards frames set through SetUVFrames.
void ParticleRenderer::SetXTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    BuildUVFrames();
}

void ParticleRenderer::SetYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    BuildUVFrames();
}

void ParticleRenderer::BuildUVFrames()
{
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    // The product is taken in 64 bits: 65536 x 65536 tiles would wrap to 0 in 32 bits and slip
    // past the limit below.
    const uint64_t n = uint64_t(m_UVAnimation.xTile) * uint64_t(m_UVAnimation.yTile);
    // The old table is released first, so the early returns leave it empty and quads then show the
    // whole texture.
    m_UVFrames.resize_uninitialized(0);
    m_UVFrames.shrink_to_fit();
    if (n <= 1)
        return;
    // The table costs 16 bytes a tile: a sheet of millions of tiles would take its memory for
    // nothing visible, so such a sheet shows the whole texture instead.
    if (n > kMaxLegacyUVFrames)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "ParticleRenderer '%s': a sheet of %d x %d tiles is more than the %u frames a sheet may have; "
                      "particles show the whole texture.",
                      m_GameObject != nullptr ? m_GameObject->GetName() : "", int(m_UVAnimation.xTile),
                      int(m_UVAnimation.yTile), unsigned(kMaxLegacyUVFrames));
        WarningStringObject(message, GetInstanceID());
        return;
    }
    m_UVFrames.resize_uninitialized(size_t(n));
    const float width = 1.0f / float(m_UVAnimation.xTile), height = 1.0f / float(m_UVAnimation.yTile);
    for (uint32_t i = 0; i < uint32_t(n); ++i)
    {
        // Frames run left to right from the top row down, while v grows upwards. On a 4 x 2 sheet
        // frame 0 starts at (0, 0.5), and frame 5 is in column 1 of row 1: x = 0.25 and y = 1 -
        // 0.5 - 0.5 = 0.
        const float x = float(i % uint32_t(m_UVAnimation.xTile)) / float(m_UVAnimation.xTile);
        const float y = 1.0f - 1.0f / float(m_UVAnimation.yTile) -
                        float(i / uint32_t(m_UVAnimation.xTile)) / float(m_UVAnimation.yTile);
        m_UVFrames[i] = Rectf(x, y, width, height);
    }
}

// The old table is dropped even when the call returns false, which puts the whole texture back.
// The input must not point into the current table, because that is released before the copy.
bool ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    m_UVFrames.resize_uninitialized(0);
    m_UVFrames.shrink_to_fit();
    if (count <= 0 || frames == nullptr)
        return false;
    m_UVFrames.assign(frames, frames + count);
    return true;
}

// Bounds are marked as changed only while there are particles to enclose. Without an emitter the
// renderer is withdrawn through UpdateManagerState instead of merely being hidden.
void ParticleRenderer::UpdateRenderer()
{
    if (const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>())
    {
        const bool any = !emitter->GetParticles().empty();
        SetVisible(any);
        if (any)
            BoundsChanged();
    }
    else
    {
        UpdateManagerState(false);
    }
    Super::UpdateRenderer();
}

// Starts from the emitter's box of particle positions, widens it for the quads and fills both the
// local and the world box. With no emitter or no valid box, both become zero.
void ParticleRenderer::UpdateTransformInfo()
{
    Super::UpdateTransformInfo();
    const ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    const Transform* transform = GetTransform();
    if (emitter == nullptr)
    {
        m_TransformInfo.localAABB = AABB::zero;
        m_TransformInfo.worldAABB = AABB::zero;
        return;
    }
    const PrivateParticleInfo& info = emitter->GetPrivateInfo();
    {
        MinMaxAABB box = info.aabb;
        // Streaks in this mode trail behind the particles, beyond the box of positions, so their
        // tail ends are added. The length formula matches the one used for the quads, without the
        // camera's share.
        if (m_StretchParticles == kQuadStretchBehind)
        {
            for (const Particle& p : emitter->GetParticles())
            {
                const float speedSquared = SqrMagnitude(p.velocity);
                if (speedSquared > 0.00001f)
                    box.Encapsulate(p.position -
                                    p.velocity * (lengthScale * p.size / std::sqrt(speedSquared) + velocityScale));
            }
        }
        if (!box.IsValid())
        {
            m_TransformInfo.localAABB = AABB::zero;
            m_TransformInfo.worldAABB = AABB::zero;
            return;
        }
        // A quad may be turned any way about its particle, so the box grows on each axis by half
        // the diagonal of the largest one: a size of 2 adds about 1.41.
        const float e = info.maxParticleSize * kHalfSqrt2;
        const Vector3f grow(e, e, e);
        const AABB grown(MinMaxAABB(box.m_Min - grow, box.m_Max + grow));
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
        // The emitter's box is in the space it simulates in, so that side is stored directly and
        // the other is derived. Position and rotation are used without scale, like the matrix in
        // MakeQuadParams.
        if (info.useWorldSpace)
        {
            m_TransformInfo.worldAABB = grown;
            InverseTransformAABBPositionRotation(grown, position, rotation, m_TransformInfo.localAABB);
        }
        else
        {
            m_TransformInfo.localAABB = grown;
            TransformAABBPositionRotation(grown, position, rotation, m_TransformInfo.worldAABB);
        }
    }
}

// Collects what the quad builder needs for one draw. The result points into m_UVFrames, so it must
// not be kept across a change of the frame table. Colour swizzling is left to the caller.
LegacyQuadParams ParticleRenderer::MakeQuadParams(const ParticleEmitter& emitter, const Camera* camera,
                                                  const Matrix4x4f& view) const
{
    LegacyQuadParams params;
    params.mode = m_StretchParticles;
    params.cameraVelocityScale = cameraVelocityScale;
    params.lengthScale = lengthScale;
    params.velocityScale = velocityScale;
    const Transform* transform = GetTransform();
    const Vector3f cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f::zero;
    // Local particles are carried to the world and then to view space in one matrix, and the
    // camera's velocity is turned into their space so that it can be subtracted from theirs.
    // World-space particles need just the view.
    if (!emitter.GetPrivateInfo().useWorldSpace && transform != nullptr)
    {
        MultiplyMatrices4x4(view, transform->GetLocalToWorldMatrixNoScale(), params.modelView);
        params.cameraVelocity = transform->InverseTransformDirection(cameraVelocity);
    }
    else
    {
        params.modelView = view;
        params.cameraVelocity = cameraVelocity;
    }
    if (camera != nullptr)
    {
        // The maximum size is a fraction of the view's extent. Under a perspective camera the cap
        // shrinks in proportion to distance: a limit of 25 at a far plane of 100 gives a slope of
        // -0.25. An orthographic view has the same extent at each depth, so its cap is constant.
        const float limit = camera->CalculateFarPlaneWorldSpaceLength() * maxParticleSize;
        if (camera->GetOrthographic())
        {
            params.sizeSlope = 0.0f;
            params.sizeOffset = limit;
        }
        else
        {
            params.sizeSlope = camera->GetFar() != 0.0f ? -limit / camera->GetFar() : 0.0f;
            params.sizeOffset = 0.0f;
        }
    }
    if (m_StretchParticles == kQuadFlat)
    {
        params.axisA = Vector3f(0.0f, 0.0f, 1.0f);
        params.axisB = Vector3f(1.0f, 0.0f, 0.0f);
    }
    else if (m_StretchParticles == kQuadUpright)
    {
        params.axisA = Vector3f(0.0f, 1.0f, 0.0f);
        Vector3f forward(0.0f, 0.0f, 1.0f);
        if (camera != nullptr && camera->GetGameObjectPtr() != nullptr)
            if (const Transform* cameraTransform =
                    static_cast<const Transform*>(camera->GetGameObjectPtr()->QueryComponentTransform()))
                forward = RotateVectorByQuat(cameraTransform->GetRotation(), forward);
        // The side axis is horizontal and at right angles to the camera's direction, so upright
        // quads turn about y to face it. Looking straight up or down leaves no such direction, and
        // the zero axis then collapses the quads.
        const Vector3f side = Cross(Vector3f(0.0f, 1.0f, 0.0f), forward);
        const float length = Magnitude(side);
        params.axisB = length > 0.00001f ? side / length : Vector3f::zero;
    }
    params.frames = m_UVFrames.data();
    params.frameCount = uint32_t(m_UVFrames.size());
    // Frames passed during one life: the cycle count times the table size, so 2 cycles over 4
    // frames give 8.
    params.framesPerLife = m_UVAnimation.cycles * float(m_UVFrames.size());
    return params;
}

// Leaves early when there is nothing to draw or no chunk can be had; both exits come before the
// view matrix is changed.
void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    LegacyQuadParams params = MakeQuadParams(*emitter, GetRenderManager().GetCurrentCamera(), view);
    params.swizzleColors = GetGraphicsCaps().needsToSwizzleVertexColors;
    ParticleArray& particles = emitter->GetParticles();
    // Sorting must finish before the quads are built, since vertices are written in particle order
    // and that is the order of drawing.
    if (m_StretchParticles == kQuadFacingSorted)
        SortLegacyParticlesByDepth(params.modelView, particles);
    const size_t count = particles.size();
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* chunk = nullptr;
    if (!buffer.GetChunk(sizeof(LegacyParticleVertex), uint32_t(4 * count), 0, kPrimitiveQuads, &chunk, nullptr))
        return;
    BuildLegacyParticleQuads(params, particles.data(), count, static_cast<LegacyParticleVertex*>(chunk));
    buffer.ReleaseChunk(uint32_t(4 * count), 0);
    // The vertices are already in view space, so the view must not be applied again. The saved
    // matrix is put back after the draw for whatever is rendered next.
    device.SetViewMatrix(Matrix4x4f::identity);
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    buffer.DrawChunk(channels, LegacyParticleVertexFormat().GetVertexDecl(channels.GetSourceMap(), nullptr));
    device.SetViewMatrix(view);
}

template<class TransferFunction> void UVAnimation::Transfer(TransferFunction& transfer)
{
    const TransferMetaFlags kShown = TransferMetaFlags(0x800);
    transfer.Transfer(xTile, "x Tile", kShown);
    transfer.Transfer(yTile, "y Tile", kShown);
    transfer.Transfer(cycles, "cycles", kShown);
}
INSTANTIATE_TEMPLATE_TRANSFER(UVAnimation)

template<class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const TransferMetaFlags kShown = TransferMetaFlags(0x800);
    transfer.Transfer(cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", kShown);
    transfer.Transfer(lengthScale, "m_LengthScale", kShown);
    transfer.Transfer(velocityScale, "m_VelocityScale");
    transfer.Transfer(maxParticleSize, "m_MaxParticleSize");
    // Version 1 data holds a single tile count, which becomes the horizontal one; the vertical
    // count and the cycles keep the values they had before the transfer.
    if (transfer.IsOldVersion(1))
    {
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    }
    else
    {
        transfer.Transfer(m_UVAnimation, "UV Animation");
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(ParticleRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
