// The legacy particle renderer: quad corners of every mode worked out from the particle and the
// view, the size limit, the sheet frames, the back-to-front order and the bounds.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Particles/LegacyShapeEmitters.h"
#include "Runtime/Renderers/LegacyParticleRenderer.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace RenderersTests;

namespace
{
Particle At(const Vector3f& position, float size, float rotation = 0.0f)
{
    Particle p = {};
    p.position = position;
    p.size = size;
    p.rotation = rotation;
    p.energy = p.startEnergy = 1.0f;
    p.color = ColorRGBA32(10, 20, 30, 255);
    return p;
}

void ExpectCorners(const Vector3f (&expected)[4], const LegacyParticleVertex* quad)
{
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(expected[k].x, quad[k].position.x, 1e-5f) << "corner " << k;
        EXPECT_NEAR(expected[k].y, quad[k].position.y, 1e-5f) << "corner " << k;
        EXPECT_NEAR(expected[k].z, quad[k].position.z, 1e-5f) << "corner " << k;
    }
}

TEST(LegacyParticleQuads, FacingQuadsAreSquaresAroundTheViewPosition)
{
    // The view moves everything 10 units away along -z: a particle at (1, 2, 0) sits at (1, 2, -10).
    LegacyQuadParams params;
    params.modelView.SetTranslate(Vector3f(0, 0, -10));
    const Particle particle = At(Vector3f(1, 2, 0), 2.0f);
    LegacyParticleVertex quad[4];
    BuildLegacyParticleQuads(params, &particle, 1, quad);
    const Vector3f square[4] = {{0, 3, -10}, {2, 3, -10}, {2, 1, -10}, {0, 1, -10}};
    ExpectCorners(square, quad);
    const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(u[k], quad[k].uv[0]);
        EXPECT_EQ(v[k], quad[k].uv[1]);
        EXPECT_EQ(Vector3f(0, 0, 1), quad[k].normal);
        EXPECT_EQ(10, quad[k].color.r);
    }

    // The size limit of a perspective view: limit(z) = -z x 0.1 gives 1 at 10 units.
    params.sizeSlope = -0.1f;
    params.sizeOffset = 0.0f;
    BuildLegacyParticleQuads(params, &particle, 1, quad);
    const Vector3f limited[4] = {{0.5f, 2.5f, -10}, {1.5f, 2.5f, -10}, {1.5f, 1.5f, -10}, {0.5f, 1.5f, -10}};
    ExpectCorners(limited, quad);

    // A quarter turn keeps the square (the corners move one place on).
    params.sizeOffset = 1e30f;
    params.sizeSlope = 0.0f;
    const Particle turned = At(Vector3f(1, 2, 0), 2.0f, 0.5f * 3.14159265f);
    BuildLegacyParticleQuads(params, &turned, 1, quad);
    const Vector3f quarter[4] = {{2, 3, -10}, {2, 1, -10}, {0, 1, -10}, {0, 3, -10}};
    ExpectCorners(quarter, quad);

    // Any other mode collapses the quad to the view origin.
    params.mode = 9;
    BuildLegacyParticleQuads(params, &particle, 1, quad);
    const Vector3f origin[4] = {};
    ExpectCorners(origin, quad);
}

TEST(LegacyParticleQuads, FlatAndStretchedQuadsFollowTheirAxes)
{
    // Flat, rotation 0, size 2 in world space: the corners around the position in the XZ plane.
    LegacyQuadParams params;
    params.mode = kQuadFlat;
    params.axisA = Vector3f(0, 0, 1);
    params.axisB = Vector3f(1, 0, 0);
    const Particle particle = At(Vector3f(3, 1, 2), 2.0f);
    LegacyParticleVertex quad[4];
    BuildLegacyParticleQuads(params, &particle, 1, quad);
    const Vector3f flat[4] = {{2, 1, 3}, {4, 1, 3}, {4, 1, 1}, {2, 1, 1}};
    ExpectCorners(flat, quad);

    // A tiny turn keeps a square of side 2.
    const Particle turned = At(Vector3f(3, 1, 2), 2.0f, 0.001f);
    BuildLegacyParticleQuads(params, &turned, 1, quad);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(2.0f, Magnitude(quad[(k + 1) % 4].position - quad[k].position), 1e-4f);

    // Stretched ahead along the velocity (along x), length scale 2 x size 1, width 1.
    LegacyQuadParams stretched;
    stretched.mode = kQuadStretchAhead;
    stretched.lengthScale = 2.0f;
    Particle moving = At(Vector3f(0, 0, -5), 1.0f);
    moving.velocity = Vector3f(4, 0, 0);
    BuildLegacyParticleQuads(stretched, &moving, 1, quad);
    const Vector3f ahead[4] = {{0, 0.5f, -5}, {2, 0.5f, -5}, {2, -0.5f, -5}, {0, -0.5f, -5}};
    ExpectCorners(ahead, quad);

    // Without velocity: a zero-length quad at the position.
    moving.velocity = Vector3f::zero;
    BuildLegacyParticleQuads(stretched, &moving, 1, quad);
    EXPECT_EQ(quad[0].position.x, quad[1].position.x);
}

class LegacyParticleRendererTest : public RenderersFixture
{
};

TEST_F(LegacyParticleRendererTest, SheetFramesFollowTheRemainingLife)
{
    LegacyParticleVertex quad[4];
    // A 4 x 2 sheet: frame 0 top left (0, 0.5, 0.25, 0.5); half a life shows frame 4 (left of the
    // bottom row); a full life frame 0; no energy left wraps 8 to 0.
    ParticleRenderer* renderer = static_cast<ParticleRenderer*>(Object::Produce(ClassID(ParticleRenderer)));
    renderer->Reset();
    renderer->SetXTile(4);
    renderer->SetYTile(2);
    ASSERT_EQ(8, renderer->GetUVFrameCount());
    const Rectf& first = renderer->GetUVFrames()[0];
    EXPECT_EQ(Rectf(0.0f, 0.5f, 0.25f, 0.5f), first);
    LegacyQuadParams params;
    params.frames = renderer->GetUVFrames();
    params.frameCount = 8;
    params.framesPerLife = 8.0f;
    struct Case
    {
        float energy, cycles;
        float u0, v0;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.75f, 2.0f, 0.0f, 0.5f}};
    for (const Case& c : cases)
    {
        Particle p = At(Vector3f::zero, 1.0f);
        p.energy = c.energy;
        params.framesPerLife = 8.0f * c.cycles;
        BuildLegacyParticleQuads(params, &p, 1, quad);
        EXPECT_EQ(c.u0, quad[0].uv[0]) << c.energy << " cycles " << c.cycles;
        EXPECT_EQ(c.v0, quad[0].uv[1]) << c.energy << " cycles " << c.cycles;
    }

    // A start energy of 0 and a huge cycle count stay within the table.
    Particle p = At(Vector3f::zero, 1.0f);
    p.startEnergy = 0.0f;
    params.framesPerLife = 1e30f;
    BuildLegacyParticleQuads(params, &p, 1, quad);
    EXPECT_EQ(0.0f, quad[0].uv[0]);

    // Script rectangles are used as given (frame mod 3); a changed tile count rebuilds the table.
    const Rectf three[3] = {Rectf(0, 0, 1, 1), Rectf(0.5f, 0.5f, 0.5f, 0.5f), Rectf(0, 0, 0.1f, 0.1f)};
    EXPECT_TRUE(renderer->SetUVFrames(three, 3));
    EXPECT_EQ(3, renderer->GetUVFrameCount());
    renderer->SetYTile(1);
    EXPECT_EQ(4, renderer->GetUVFrameCount());
    renderer->SetXTile(1);
    EXPECT_EQ(0, renderer->GetUVFrameCount()) << "a single tile needs no table";

    // A sheet of millions of tiles gets no table, with a warning.
    KavriTestSupport::LogCapture log;
    renderer->SetXTile(100000);
    renderer->SetYTile(100000);
    EXPECT_EQ(0, renderer->GetUVFrameCount());
    EXPECT_TRUE(log.Contains("more than the 65536 frames a sheet may have")) << log.Text();
    DestroySingleObject(renderer);
}

TEST(LegacyParticleQuads, BackToFrontOrderIsStable)
{
    ParticleArray particles(kMemParticles);
    const float depths[] = {-1.0f, -5.0f, -1.0f, -3.0f, -5.0f};
    for (int i = 0; i < 5; ++i)
    {
        Particle p = At(Vector3f(float(i), 0, depths[i]), 1.0f);
        particles.push_back(p);
    }
    SortLegacyParticlesByDepth(Matrix4x4f::identity, particles);
    // Farthest first; equal depths in their earlier order.
    const float xs[] = {1, 4, 3, 0, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(xs[i], particles[i].position.x) << i;
}

TEST_F(LegacyParticleRendererTest, BoundsAreTheParticlesWidenedByTheLargestSize)
{
    Kavri::GameObject& gameObject =
        MakeObject("sparks", {ClassID(EllipsoidParticleEmitter), ClassID(ParticleRenderer)});
    TransformOf(gameObject).SetLocalPosition(Vector3f(10, 0, 0));
    ParticleEmitter& emitter = *gameObject.QueryComponent<ParticleEmitter>();
    ParticleRenderer& renderer = *gameObject.QueryComponent<ParticleRenderer>();
    emitter.GetPrivateInfo().aabb = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    emitter.GetPrivateInfo().maxParticleSize = 1.0f;
    emitter.GetPrivateInfo().useWorldSpace = true;
    emitter.GetParticles().push_back(At(Vector3f(1, 1, 1), 1.0f));
    renderer.UpdateRenderer();
    const AABB& world = renderer.GetTransformInfo().worldAABB;
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 1, 1), world.GetCenter(), 1e-5f));
    EXPECT_NEAR(1.0f + 0.70710677f, world.GetExtent().x, 1e-5f);
    EXPECT_TRUE(CompareApproximately(Vector3f(-9, 1, 1), renderer.GetTransformInfo().localAABB.GetCenter(), 1e-5f));

    // A stretched-behind renderer also holds the tails: velocity (1, 0, 0), length 2 x size 1.
    renderer.SetRenderMode(kQuadStretchBehind);
    emitter.GetParticles()[0].velocity = Vector3f(1, 0, 0);
    renderer.BoundsChanged();
    const AABB& tails = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(-1.0f - 0.70710677f, tails.GetMin().x, 1e-5f);
}

// Renderer data as the first version stored it: the sheet was one count of tiles across.
struct StoredOldParticleRenderer
{
    int32_t animatedTextureCount = 4;
    float maxParticleSize = -1.0f;
    static const char* GetTypeString() { return "ParticleRenderer"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(maxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(animatedTextureCount, "m_AnimatedTextureCount");
    }
};

TEST_F(LegacyParticleRendererTest, OlderDataReadsItsTileCountAcross)
{
    Kavri::GameObject& gameObject = MakeObject("sparks", {ClassID(ParticleRenderer)});
    ParticleRenderer& renderer = *gameObject.QueryComponent<ParticleRenderer>();
    renderer.SetYTile(3);
    StoredOldParticleRenderer stored;
    TransferTest::ReadStoredThroughTypeTree(stored, renderer);
    EXPECT_EQ(4, renderer.GetXTile());
    EXPECT_EQ(3, renderer.GetYTile()) << "kept";
    renderer.CheckConsistency();
    EXPECT_EQ(0.0f, renderer.maxParticleSize) << "kept at 0 or above";
    renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(12, renderer.GetUVFrameCount());
}

// The legacy renderer on the recording device, its camera 10 units behind the origin.
class LegacyParticleDrawing : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        SetGfxDevice(&m_Device);
        m_Camera = &MakeCurrentCamera();
        m_Device.SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelColor, 1);
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RenderersFixture::TearDown();
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
    ChannelAssigns m_Channels;
};

TEST_F(LegacyParticleDrawing, OneChunkOfQuadsAroundEachParticleSeenFromTheCamera)
{
    Kavri::GameObject& gameObject =
        MakeObject("sparks", {ClassID(EllipsoidParticleEmitter), ClassID(ParticleRenderer)});
    ParticleEmitter& emitter = *gameObject.QueryComponent<ParticleEmitter>();
    ParticleRenderer& renderer = *gameObject.QueryComponent<ParticleRenderer>();
    renderer.Render(0, m_Channels);
    EXPECT_TRUE(m_Device.draws.empty()) << "no particles, no draw";

    emitter.GetPrivateInfo().useWorldSpace = true;
    emitter.GetParticles().push_back(At(Vector3f(1, 2, 0), 1.0f));
    emitter.GetParticles().push_back(At(Vector3f(-1, 0, 3), 0.5f));
    const Matrix4x4f view = m_Device.GetViewMatrix();
    renderer.Render(0, m_Channels);
    ASSERT_EQ(1u, m_Device.draws.size());
    const RecordingGfxDevice::Draw& draw = m_Device.draws[0];
    EXPECT_EQ(36u, draw.stride);
    ASSERT_EQ(8u * 36u, draw.vertices.size());
    EXPECT_EQ(0, std::memcmp(view.GetPtr(), m_Device.GetViewMatrix().GetPtr(), sizeof(float) * 16))
        << "the view comes back after the draw";
    // Corner 0 of each quad is its top left: back in world space, the particle's position moved
    // left and up by half its size (the camera looks along +z with y up).
    const Vector3f expected[2] = {Vector3f(0.5f, 2.5f, 0), Vector3f(-1.25f, 0.25f, 3)};
    for (size_t q = 0; q < 2; ++q)
    {
        LegacyParticleVertex vertex;
        std::memcpy(&vertex, draw.vertices.data() + 4 * q * sizeof(vertex), sizeof(vertex));
        const Vector3f world = m_Camera->GetCameraToWorldMatrix().MultiplyPoint3(vertex.position);
        EXPECT_TRUE(CompareApproximately(expected[q], world, 1e-4f))
            << "quad " << q << ": " << world.x << " " << world.y << " " << world.z;
    }
}

TEST_F(LegacyParticleRendererTest, AMeshFilterHandsItsMeshToTheMeshEmitterBesideIt)
{
    Kavri::GameObject& gameObject = MakeObject("shaped", {ClassID(MeshFilter), ClassID(MeshParticleEmitter)});
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(mesh, static_cast<Mesh*>(gameObject.QueryComponent<MeshParticleEmitter>()->GetMesh()));
    gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(nullptr, static_cast<Mesh*>(gameObject.QueryComponent<MeshParticleEmitter>()->GetMesh()));
    DestroySingleObject(mesh);
}
} // namespace
