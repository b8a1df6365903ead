// Particle geometry: the quads of every render mode checked against corners worked out here from
// the camera's own axes and the particle's size (not from the view matrix the code uses), the
// size limit of perspective and orthographic cameras, the texture-sheet rectangles and the next
// frame in the tangent, the normals' bend, and the draw order of the sort modes.
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSorting.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/Renderers/ParticleGeometry.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"

using namespace RenderersTests;
using namespace Particles;

namespace
{
// Absolute tolerance per component. World positions reach the checks after a trip through the view
// matrix and its inverse, so exact equality would fail on rounding.
constexpr float kGeometryTolerance = 1e-4f;

// One particle as a test describes it. The tests fill it by position in braces and drop trailing
// members, as in {centre, size}, so the member order is part of its use and new members belong at
// the end.
struct ParticleSetup
{
    Vector3f position;
    float size = 1.0f;
    // In radians; a quarter turn is 1.5707963.
    float rotation = 0.0f;
    Vector3f velocity = Vector3f::zero;
    // Time already lived. FillStorage subtracts it from a start lifetime of 10, so it has to stay
    // below 10 for a particle that still has life left.
    float age = 0.0f;
};

// Appends the particles to both containers in the same order, so that index i means the same
// particle in each. The sheet fractions are left empty; Quads fills them when a test wants a
// sheet.
void FillStorage(const std::vector<ParticleSetup>& setups, ParticleArrays& particles, ParticleRenderData& data)
{
    for (const ParticleSetup& setup : setups)
    {
        ScriptParticle p{};
        p.position = setup.position;
        p.velocity = setup.velocity;
        p.rotationAxis = Vector3f(0, 1, 0);
        p.rotation = setup.rotation;
        p.size = setup.size;
        p.color = ColorRGBA32(10, 20, 30, 40);
        p.randomSeed = 7;
        p.startLifetime = 10.0f;
        // lifetime counts what remains: an age of 3 is stored as 7, and the sorting test gets the
        // age back as startLifetime - lifetime.
        p.lifetime = 10.0f - setup.age;
        particles.AddParticle(p);
        data.colors.push_back(p.color);
        data.sizes.push_back(setup.size);
    }
}

// Puts the camera away from the origin and turned, so that view axes and world axes differ and a
// result left in the wrong space does not match by accident. Tests call MakeTurnedCamera first,
// then Quads, which runs the parameter and vertex steps and returns four vertices per particle,
// particle i starting at 4 * i.
class ParticleGeometry : public RenderersFixture
{
protected:
    // A camera turned 30 degrees about Y at (3, 2, -10), 60 degrees of view, far plane 100,
    // aspect 1.5; the render manager's current camera.
    Camera& MakeTurnedCamera()
    {
        Camera& camera = MakeCurrentCamera();
        Transform& transform = TransformOf(camera.GetGameObject());
        transform.SetLocalPosition(Vector3f(3, 2, -10));
        // EulerToQuaternion gets radians here, about 0.5236 for 30 degrees, whereas SetFov below
        // takes degrees.
        transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, 30.0f * 3.14159265f / 180.0f, 0)));
        camera.SetFov(60.0f);
        camera.SetFar(100.0f);
        camera.SetAspect(1.5f);
        return camera;
    }

    // The quads of the particles as the given camera sees them, positions turned back into world
    // space.
    std::vector<ParticleBillboardVertex> Quads(const Camera* camera, const ParticleGeometrySettings& settings,
                                               const std::vector<ParticleSetup>& setups, float sheet = -1.0f,
                                               int tilesX = 1, int tilesY = 1)
    {
        ParticleArrays particles;
        ParticleRenderData data;
        FillStorage(setups, particles, data);
        // A negative sheet means no texture sheet. Zero is a valid position, the start of the
        // first frame, so the test must be >= and the default must lie below zero.
        if (sheet >= 0.0f)
            data.sheetFractions.assign(setups.size(), sheet);
        // The same view matrix serves the parameters, the vertices and the inverse; mixing two
        // would break the way back to world space.
        const Matrix4x4f view = camera->GetWorldToCameraMatrix();
        ParticleGeometryParams params;
        BuildParticleGeometryParams(settings, camera, tilesX, tilesY, sheet >= 0.0f, view, params);
        Matrix4x4f inverseView;
        Matrix4x4f::Invert_General3D(view, inverseView);
        std::vector<ParticleBillboardVertex> vertices(4 * setups.size());
        FillBillboardVertices(vertices.data(), params, settings, particles, data, 0, setups.size(), view, inverseView);
        // Only the positions are turned back. The normals stay as FillBillboardVertices wrote
        // them, and the tests compare them directly with world directions.
        for (ParticleBillboardVertex& vertex : vertices)
            vertex.position = inverseView.MultiplyPoint3(vertex.position);
        return vertices;
    }
};

// Checks the components one by one, so a failure shows which axis is off, and does not stop the
// test, so the remaining corners are still checked.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, kGeometryTolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, kGeometryTolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, kGeometryTolerance) << what;
}

// Spells out the expected corner signs for three rotations instead of computing them with sine and
// cosine, so a wrong turning direction cannot cancel out between test and code.
TEST_F(ParticleGeometry, BillboardCornersLieOnTheCamerasAxesAtTheParticlesSize)
{
    Camera& camera = MakeTurnedCamera();
    const Transform& eye = TransformOf(camera.GetGameObject());
    const Vector3f right = eye.TransformDirection(Vector3f(1, 0, 0));
    const Vector3f up = eye.TransformDirection(Vector3f(0, 1, 0));
    // The camera looks along its local +z, so a quad that faces it has the local -z direction as
    // its normal.
    const Vector3f backward = eye.TransformDirection(Vector3f(0, 0, -1));
    const float kHalfPi = 1.5707963f;
    struct Case
    {
        float size, rotation;
        // Corner k lies at centre + h (rightSign[k] right + upSign[k] up).
        float rightSign[4], upSign[4];
    };
    // In the second row h is 0.25, and corner 0, at the top left when unturned, is expected at
    // centre + 0.25 right + 0.25 up, the top right.
    const Case cases[] = {
        {2.0f, 0.0f, {-1, 1, 1, -1}, {1, 1, -1, -1}},        // top left, top right, bottom right, bottom left
        {0.5f, kHalfPi, {1, 1, -1, -1}, {1, -1, -1, 1}},     // a quarter turn clockwise
        {3.0f, 2 * kHalfPi, {1, -1, -1, 1}, {-1, -1, 1, 1}}, // upside down
    };
    const Vector3f centre(1.0f, 0.5f, 4.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        ParticleGeometrySettings settings;
        settings.maxParticleSize = 10.0f; // nothing limited
        const std::vector<ParticleBillboardVertex> quad = Quads(&camera, settings, {{centre, c.size, c.rotation}});
        const float h = c.size * 0.5f;
        // Texture coordinates belong to the corner index, not to the place on screen: corner 0
        // keeps (0, 1) in every rotation, which is what makes the image turn with the quad.
        const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            ExpectNear(centre + right * (h * c.rightSign[k]) + up * (h * c.upSign[k]), quad[k].position, "corner");
            ExpectNear(backward, quad[k].normal, "a flat normal faces the camera");
            EXPECT_FLOAT_EQ(u[k], quad[k].uv[0]);
            EXPECT_FLOAT_EQ(v[k], quad[k].uv[1]);
            EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), quad[k].color);
        }
    }
}

// A normalDirection of 0 bends the normals fully outward, while the default settings of the test
// above give flat ones. The expected direction comes from the returned corners, so this test does
// not depend on where the corners should lie.
TEST_F(ParticleGeometry, BentNormalsPointFromTheQuadsCentreThroughItsCorners)
{
    Camera& camera = MakeTurnedCamera();
    ParticleGeometrySettings settings;
    settings.normalDirection = 0.0f;
    const Vector3f centre(0, 0, 5);
    const std::vector<ParticleBillboardVertex> quad = Quads(&camera, settings, {{centre, 1.0f, 0.3f}});
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(1.0f, Magnitude(quad[k].normal), kGeometryTolerance);
        ExpectNear(Normalize(quad[k].position - centre), quad[k].normal, "outward normal");
    }
}

TEST_F(ParticleGeometry, TheSizeLimitIsAFractionOfTheViewportWidthAtTheParticlesDepth)
{
    Camera& camera = MakeTurnedCamera();
    const Transform& eye = TransformOf(camera.GetGameObject());
    const Vector3f forward = eye.TransformDirection(Vector3f(0, 0, 1));
    const float halfAngle = camera.GetFov() * 0.5f * 3.14159265f / 180.0f;
    struct Case
    {
        bool orthographic;
        float depth, size, maxParticleSize;
    };
    const Case cases[] = {
        {false, 10.0f, 100.0f, 0.5f}, // limited to half the width at depth 10
        {false, 40.0f, 100.0f, 0.5f}, // the limit grows with the depth
        {false, 10.0f, 0.1f, 0.5f},   // small particles keep their size
        {true, 10.0f, 100.0f, 0.25f}, // orthographic: the same limit at every depth
        {true, 60.0f, 100.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.orthographic ? "orthographic" : "perspective") << " at " << c.depth);
        camera.SetOrthographic(c.orthographic);
        // Half the height of the orthographic view: the width is 2 * 4 * 1.5 = 12, and a limit of
        // 0.25 gives 3 at depth 10 and at depth 60 alike.
        camera.SetOrthographicSize(4.0f);
        ParticleGeometrySettings settings;
        settings.maxParticleSize = c.maxParticleSize;
        // Lies on the view axis, so the distance from the camera is also the depth the limit
        // depends on.
        const Vector3f centre = eye.GetPosition() + forward * c.depth;
        const std::vector<ParticleBillboardVertex> quad = Quads(&camera, settings, {{centre, c.size}});
        const float viewportWidth = c.orthographic ? 2.0f * 4.0f * camera.GetAspect()
                                                   : 2.0f * c.depth * std::tan(halfAngle) * camera.GetAspect();
        const float expected = std::min(c.size, viewportWidth * c.maxParticleSize);
        // The tolerance is relative because the expected edges run from 0.1 to more than 34.
        EXPECT_NEAR(expected, Magnitude(quad[1].position - quad[0].position), expected * 1e-3f);
    }
    camera.SetOrthographic(false);
}

// The position is a fraction of the whole sheet. With 4 x 2 = 8 frames, 0.6 gives 4.8: frame 4,
// blended 0.8 of the way to frame 5. Frame 4 starts at u = 0 and v = 1 - 0.5 = 0.5, since rows
// count down from the top.
TEST_F(ParticleGeometry, SheetFramesPickTheirRectangleAndCarryTheNextFrameInTheTangent)
{
    Camera& camera = MakeTurnedCamera();
    struct Case
    {
        float position;
        float u0, v0;       // corner 0 of the current frame
        float nextU, nextV; // corner 0 of the next frame
        float blend;
    };
    // A 4 x 2 sheet: frame 4 is column 0 of row 1 (the lower row); frame 7 the last; the next
    // rectangle of the last frame lies below the sheet.
    const Case cases[] = {
        {0.6f, 0.0f, 0.5f, 0.25f, 0.5f, 0.8f},
        {0.0f, 0.0f, 1.0f, 0.25f, 1.0f, 0.0f},
        {0.9f, 0.75f, 0.5f, 0.0f, 0.0f, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        const std::vector<ParticleBillboardVertex> quad =
            Quads(&camera, ParticleGeometrySettings(), {{Vector3f(0, 0, 0), 1.0f}}, c.position, 4, 2);
        EXPECT_NEAR(c.u0, quad[0].uv[0], 1e-5f);
        EXPECT_NEAR(c.v0, quad[0].uv[1], 1e-5f);
        // Corner 2 is diagonally opposite corner 0, one tile to the right (1/4) and one tile down
        // (1/2).
        EXPECT_NEAR(c.u0 + 0.25f, quad[2].uv[0], 1e-5f);
        EXPECT_NEAR(c.v0 - 0.5f, quad[2].uv[1], 1e-5f);
        EXPECT_NEAR(c.nextU, quad[0].nextFrame[0], 1e-5f);
        EXPECT_NEAR(c.nextV, quad[0].nextFrame[1], 1e-5f);
        EXPECT_NEAR(c.blend, quad[0].nextFrame[2], 1e-4f);
        // For the last frame this expects 0 - 0.5 = -0.5: the next rectangle runs on below the
        // sheet and does not wrap to frame 0.
        EXPECT_NEAR(c.nextV - 0.5f, quad[2].nextFrame[1], 1e-5f);
    }
}

TEST_F(ParticleGeometry, StretchedQuadsRunFromTheParticleBackAlongItsVelocity)
{
    Camera& camera = MakeTurnedCamera();
    const Transform& eye = TransformOf(camera.GetGameObject());
    const Vector3f right = eye.TransformDirection(Vector3f(1, 0, 0));
    struct Case
    {
        const char* what;
        float speed, lengthScale, velocityScale, size;
        // lengthScale * size + velocityScale * speed for a moving particle; the last case gives 1
        // * 0.5 + 0.5 * 4 = 2.5. At rest there is no direction to stretch along, so the length is
        // 0 and not 2.
        float length; // from corner 0 (the particle) to corner 1 (the tail)
    };
    const Case cases[] = {
        {"at rest the quad has no length", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f},
        {"two sizes long whatever the speed", 1.0f, 2.0f, 0.0f, 1.0f, 2.0f},
        {"two sizes long at five times the speed", 5.0f, 2.0f, 0.0f, 1.0f, 2.0f},
        {"plus the velocity scale per unit of speed", 4.0f, 1.0f, 0.5f, 0.5f, 0.5f + 2.0f},
    };
    const Vector3f centre(0, 2, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometrySettings settings;
        settings.renderMode = kGeometryStretched;
        settings.lengthScale = c.lengthScale;
        settings.velocityScale = c.velocityScale;
        settings.maxParticleSize = 10.0f;
        const std::vector<ParticleBillboardVertex> quad =
            Quads(&camera, settings, {{centre, c.size, 0.0f, right * c.speed}});
        EXPECT_NEAR(c.length, Magnitude(quad[1].position - quad[0].position), 1e-3f);
        // Corners 0 and 3 form the head edge. Its midpoint must be the particle itself, so
        // stretching moves the tail and never the head, even when the quad has no length.
        ExpectNear(centre, (quad[0].position + quad[3].position) * 0.5f, "the head is at the particle");
        EXPECT_NEAR(c.size, Magnitude(quad[0].position - quad[3].position), 1e-4f) << "the width is the size";
        // A particle at rest has a zero edge whose dot product is 0, which would fail the strict
        // comparison.
        if (c.speed > 0.0f)
            EXPECT_LT(Dot(quad[1].position - quad[0].position, right), 0.0f) << "the tail trails behind";
    }
}

// In these two modes the size measures the diagonal: for size 2 the corners lie 1 from the centre
// and an edge is 1.414 long, whereas a camera-facing billboard of that size has edges of 2.
TEST_F(ParticleGeometry, FlatQuadsLieInTheGroundPlaneAndUprightOnesStandAlongY)
{
    Camera& camera = MakeTurnedCamera();
    const Vector3f centre(1, 1, 6);
    for (int mode : {int(kGeometryFlat), int(kGeometryUpright)})
    {
        SCOPED_TRACE(mode);
        ParticleGeometrySettings settings;
        settings.renderMode = mode;
        settings.maxParticleSize = 10.0f;
        const float size = 2.0f;
        const std::vector<ParticleBillboardVertex> quad = Quads(&camera, settings, {{centre, size}});
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(size * 0.5f, Magnitude(quad[k].position - centre), 1e-4f) << "corners on the diagonals";
        EXPECT_NEAR(size * 0.5f * std::sqrt(2.0f), Magnitude(quad[1].position - quad[0].position), 1e-4f);
        if (mode == kGeometryFlat)
        {
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(centre.y, quad[k].position.y, 1e-4f);
            ExpectNear(Vector3f(0, 1, 0), quad[0].normal, "a flat quad faces up");
        }
        else
        {
            // Upright: one edge level, the other along Y, facing the camera horizontally.
            const Vector3f level = quad[1].position - quad[0].position;
            const Vector3f standing = quad[2].position - quad[1].position;
            EXPECT_NEAR(0.0f, level.y, 1e-4f);
            EXPECT_NEAR(0.0f, standing.x, 1e-4f);
            EXPECT_NEAR(0.0f, standing.z, 1e-4f);
            EXPECT_NEAR(0.0f, quad[0].normal.y, 1e-4f);
            // Checks just the side the normal points to; the camera is also higher than the
            // particle, so a level normal cannot aim straight at it.
            EXPECT_GT(Dot(quad[0].normal, TransformOf(camera.GetGameObject()).GetPosition() - centre), 0.0f);
        }
    }
}

TEST(ParticleSorting, SortModesOrderByDepthOrAge)
{
    // Camera at the origin looking along -z (the view matrix of an identity camera transform).
    Matrix4x4f view = Matrix4x4f::identity;
    // Points in front of the camera get a negative view z, so distances 5, 1 and 9 become -5, -1
    // and -9, and farthest first means ascending view z.
    view.Get(2, 2) = -1.0f;
    struct Case
    {
        int32_t mode;
        std::vector<float> expectedAges; // the ages in draw order
    };
    // Particle ages 1, 3, 2 at distances 5, 1, 9 from the camera.
    const Case cases[] = {
        {kOrderByDepth, {2, 1, 3}},      // farthest first
        {kOrderOldestLast, {1, 2, 3}},   // youngest first
        {kOrderYoungestLast, {3, 2, 1}}, // oldest first
        {kOrderNone, {1, 3, 2}},         // storage order
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ParticleArrays particles;
        ParticleRenderData data;
        // Each size equals the particle's age, which turns data.sizes into a label: after sorting
        // it shows whether the render values followed their particle.
        FillStorage({{Vector3f(0, 0, 5), 1.0f, 0.0f, Vector3f::zero, 1.0f},
                     {Vector3f(0, 0, 1), 3.0f, 0.0f, Vector3f::zero, 3.0f},
                     {Vector3f(0, 0, 9), 2.0f, 0.0f, Vector3f::zero, 2.0f}},
                    particles, data);
        SortParticles(view, particles, c.mode, &data);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(c.expectedAges[i], particles.startLifetime[i] - particles.lifetime[i]) << i;
            EXPECT_FLOAT_EQ(c.expectedAges[i], data.sizes[i]) << "render values move with their particle";
        }
    }
}

// Checks a larger set through the key function itself, then pins the direction with the farthest
// particle, since ascending keys alone would not show which end is drawn first.
TEST(ParticleSorting, ManyParticlesEndInKeyOrderAndHostileDepthsDoNotOverflow)
{
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(2, 2) = -1.0f;
    ParticleArrays particles;
    ParticleRenderData data;
    std::vector<ParticleSetup> setups;
    // 7919 shares no factor with 500, so the depths 0 to 499 each occur once in scrambled order:
    // 0, 419, 338 and so on.
    for (int i = 0; i < 500; ++i)
        setups.push_back({Vector3f(0, 0, float((i * 7919) % 500)), 1.0f});
    // Far beyond the range of a 64-bit integer, one in front of the camera and one behind it, so a
    // key that converts the depth to an integer has to cope with both.
    setups.push_back({Vector3f(0, 0, 1e30f), 1.0f});
    setups.push_back({Vector3f(0, 0, -1e30f), 1.0f});
    FillStorage(setups, particles, data);
    SortParticles(view, particles, kOrderByDepth, &data);
    // Starts at 1 because each step looks back at the particle before; equal keys are allowed.
    for (size_t i = 1; i < particles.GetCount(); ++i)
        EXPECT_LE(ParticleSortKey(view, particles, kOrderByDepth, i - 1),
                  ParticleSortKey(view, particles, kOrderByDepth, i));
    EXPECT_EQ(1e30f, particles.position[0].z) << "the farthest first";
}
} // namespace
