// The skybox component and the sky drawing (six passes face by face on the cube, any other pass
// count over the sphere with only the base light modes, the device matrices kept), and the
// projector: its queue, its consistency clamps and its texture-space matrices.
#include <cmath>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/ReflectionProbes/ProbeRenderingDepth.h"
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"

namespace
{
using RenderingTests::RenderingFixture;
using RenderingTests::TestMaterials;

// Draws land in the recording device instead of on a screen, so the tests judge the sky by the
// vertex ranges in device.draws and by the matrices and builtin vectors left on the device.
class SkyboxDrawingTest : public RenderingTests::RecordingDeviceFixture
{
protected:
    // The first vertex and the vertex count of every draw, as "first+count".
    std::vector<std::string> DrawRanges() const
    {
        std::vector<std::string> ranges;
        for (const RecordingGfxDevice::Draw& draw : device.draws)
            ranges.push_back(std::to_string(draw.range.firstVertex) + "+" + std::to_string(draw.range.vertexCount));
        return ranges;
    }

    TestMaterials materials;
};

// Writes one pass per entry of lightModes, so the length of the list is the pass count that
// decides between cube and sphere. {"Always", "ShadowCaster"} gives a shader of two passes, tagged
// in that order.
std::string PassesText(const char* name, const std::vector<const char*>& lightModes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { ";
    for (const char* mode : lightModes)
        text += std::string("Pass { Tags { \"LightMode\" = \"") + mode + "\" } Color (1, 1, 1, 1) } ";
    return text + "} }";
}

TEST_F(SkyboxDrawingTest, SixPassesDrawOneCubeFaceEachOtherCountsTheSphere)
{
    Camera& camera = MakeCamera(Vector3f(1, 2, 3));
    // One draw of the whole sphere, starting at vertex 0. The count is asked for rather than
    // written out, so a finer or coarser sphere does not break the test.
    const std::string sphere = "0+" + std::to_string(GetSkyboxSphereVertexCount(device));
    struct Case
    {
        const char* name;
        std::vector<const char*> lightModes;
        std::vector<std::string> expected;
    };
    // With six passes, pass i draws the six vertices from 6 * i, so the fourth pass must give
    // "18+6". Of the three passes in the second case the ShadowCaster one is skipped, which leaves
    // two sphere draws.
    const Case cases[] = {
        {"six passes", std::vector<const char*>(6, "Always"), {"0+6", "6+6", "12+6", "18+6", "24+6", "30+6"}},
        // Only the base light modes reach the sphere.
        {"three passes", {"Always", "ShadowCaster", "ForwardBase"}, {sphere, sphere}},
        {"seven passes", std::vector<const char*>(7, "Vertex"), std::vector<std::string>(7, sphere)},
    };
    for (const Case& c : cases)
    {
        Kavri::Material* material = materials.Make(c.name, PassesText("Test/Sky", c.lightModes).c_str());
        // Copies by value, taken before the draw: references into the device would follow its
        // changes and the comparison below could not fail.
        const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(),
                         projection = device.GetProjectionMatrix();
        // The device is shared by the cases, so the draws of the material before must go or they
        // would be counted here too.
        device.draws.clear();
        DrawSkybox(material, camera);
        EXPECT_EQ(c.expected, DrawRanges()) << c.name;
        // Compared exactly, not nearly: the sky has to put the old matrices back, and a matrix
        // recomputed with rounding errors would fail.
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(world.GetPtr()[i], device.GetWorldMatrix().GetPtr()[i]) << c.name << " world kept";
            EXPECT_EQ(view.GetPtr()[i], device.GetViewMatrix().GetPtr()[i]) << c.name << " view kept";
            EXPECT_EQ(projection.GetPtr()[i], device.GetProjectionMatrix().GetPtr()[i]) << c.name;
        }
    }
    device.draws.clear();
    DrawSkybox(nullptr, camera);
    EXPECT_TRUE(device.draws.empty()) << "no material, no sky";
}

// A sun as the lighting layer would report it: warm, shining down and along +x.
bool FindTestSun(int, SunLight& sun)
{
    sun.color = ColorRGBAf(0.9f, 0.6f, 0.3f, 1.0f);
    // Already of unit length (0.36 + 0.64 = 1), so the expected direction is the same whether or
    // not the drawing code normalises it.
    sun.direction = Vector3f(0.6f, -0.8f, 0.0f);
    return true;
}

TEST_F(SkyboxDrawingTest, TheSkyIsLitByTheScenesSunExceptWhileAProbeRenders)
{
    static const BuiltinName kLightColor0("_LightColor0"), kLightPos0("_WorldSpaceLightPos0");
    Camera& camera = MakeCamera(Vector3f(0, 0, 0));
    Kavri::Material* material = materials.Make("sun sky", PassesText("Test/SunSky", {"Always"}).c_str());
    // The settings slot and the sun hook are shared state outside the fixture. Both are saved here
    // and put back at the end, so that later tests don't see this test's sun.
    Object* savedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    LightUpdateHooks& hooks = GetLightUpdateHooks();
    const auto savedFindSun = hooks.findSun;

    struct Case
    {
        const char* name;
        bool sun, probeRendering;
        Vector4f color, direction;
    };
    // The sun's direction is expected unchanged, with w = 0, both inside and outside a probe; only
    // the colour turns to zero while a probe renders. Without a sun the direction falls back to
    // (0, 0, -1).
    const Case cases[] = {
        {"no sun: no colour, the default direction", false, false, Vector4f(0, 0, 0, 0), Vector4f(0, 0, -1, 0)},
        {"the sun's colour and direction", true, false, Vector4f(0.9f, 0.6f, 0.3f, 1.0f), Vector4f(0.6f, -0.8f, 0, 0)},
        {"a probe's cube leaves out the colour", true, true, Vector4f(0, 0, 0, 0), Vector4f(0.6f, -0.8f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hooks.findSun = c.sun ? &FindTestSun : nullptr;
        // No case expects a 7, so a draw that leaves one of the vectors unset fails instead of
        // passing on the value of the case before.
        SetBuiltinVector(device, kLightColor0, Vector4f(7, 7, 7, 7));
        SetBuiltinVector(device, kLightPos0, Vector4f(7, 7, 7, 7));
        if (c.probeRendering)
        {
            // The scope object counts as probe rendering until the closing brace, so the draw has
            // to stay inside this block.
            const ProbeRenderingScope probe;
            DrawSkybox(material, camera);
        }
        else
            DrawSkybox(material, camera);
        const Vector4f color = GetBuiltinVector(device, kLightColor0), direction = GetBuiltinVector(device, kLightPos0);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(color[i], c.color[i]) << "colour " << i;
            EXPECT_FLOAT_EQ(direction[i], c.direction[i]) << "direction " << i;
        }
    }
    // Checks that the scope has undone its increment; a depth left above zero would take the sun's
    // colour from every later sky.
    EXPECT_EQ(GetReflectionProbeRenderingDepth(), 0);
    hooks.findSun = savedFindSun;
    // The slot goes back to the saved settings before the test's own object is destroyed, so the
    // context never points at a dead object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, savedSettings);
    DestroySingleObject(settings);
}

// Takes one camera through four states: no component, a component without material, one with a
// material, and the same one disabled. Only the third yields a material.
TEST_F(SkyboxDrawingTest, CameraSkyIsItsEnabledSkyboxComponentsMaterial)
{
    Camera& camera = MakeCamera();
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera)) << "no component and no scene settings";
    Skybox* skybox = static_cast<Skybox*>(Object::Produce(ClassID(Skybox)));
    skybox->Reset();
    Kavri::GameObject::AddComponentInternal(*camera.GetGameObjectPtr(), *skybox);
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera)) << "an empty component";
    Kavri::Material* material = materials.Make("sky", PassesText("Test/Sky", {"Always"}).c_str());
    skybox->SetMaterial(material);
    EXPECT_EQ(material, GetCameraSkyboxMaterial(camera));
    skybox->SetEnabled(false);
    EXPECT_EQ(nullptr, GetCameraSkyboxMaterial(camera)) << "a disabled component";
}

class ProjectorTest : public RenderingFixture
{
protected:
    // Builds a fresh object with a reset projector on it for each call. A test that sets only some
    // properties, such as the matrix test with its two clip planes, gets the others from Reset.
    Projector& MakeProjector(const Vector3f& position = Vector3f(0, 0, 0))
    {
        Kavri::GameObject& gameObject = MakeObject("projector", position);
        Projector* projector = static_cast<Projector*>(Object::Produce(ClassID(Projector)));
        projector->Reset();
        Kavri::GameObject::AddComponentInternal(gameObject, *projector);
        return *projector;
    }
    TestMaterials materials;
};

TEST_F(ProjectorTest, QueueIsTheMaterialsWithGeometryMovedAfterOpaque)
{
    Projector& projector = MakeProjector();
    struct Case
    {
        const char* queueTag; // null: no material
        int expected;
    };
    const Case cases[] = {{nullptr, 2501}, {"Geometry", 2501}, {"Transparent", 3000}, {"Overlay", 4000}};
    // One projector takes the materials in turn, so a queue remembered from an earlier material
    // would show up as a failure in the next case.
    for (const Case& c : cases)
    {
        Kavri::Material* material = nullptr;
        if (c.queueTag != nullptr)
            material =
                materials.Make(c.queueTag, (std::string("Shader \"Test/Q\" { SubShader { Tags { \"Queue\" = \"") +
                                            c.queueTag + "\" } Pass { Color (1, 1, 1, 1) } } }")
                                               .c_str());
        projector.SetMaterial(material);
        EXPECT_EQ(c.expected, projector.GetRenderQueue()) << (c.queueTag ? c.queueTag : "none");
    }
}

TEST_F(ProjectorTest, ConsistencyKeepsTheFrustumOpen)
{
    Projector& projector = MakeProjector();
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, fov;
        float expectedNear, expectedFar, expectedFov;
    };
    // The planes must end at least 0.01 apart: near 5 with far 1 gives far 5.01. An orthographic
    // far plane may stay in front of the near one, so 2.995 against 3 moves down to 2.99. A field
    // of view too close to zero becomes 1e-8 with its sign kept, as -1e-9 shows.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 60.0f, 0.01f, 0.02f, 60.0f},
        {false, 5.0f, 1.0f, 0.0f, 5.0f, 5.01f, 1e-8f},
        {true, 3.0f, 3.0f, -1e-9f, 3.0f, 3.01f, -1e-8f},
        {true, 3.0f, 2.995f, 60.0f, 3.0f, 2.99f, 60.0f},
    };
    for (const Case& c : cases)
    {
        projector.SetOrthographic(c.orthographic);
        projector.SetNearClipPlane(c.nearPlane);
        projector.SetFarClipPlane(c.farPlane);
        projector.SetFieldOfView(c.fov);
        // Runs once all values are set, because the far limit builds on the corrected near plane:
        // near 0 first becomes 0.01, and only then does far 0 become 0.01 + 0.01 = 0.02.
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, projector.GetNearClipPlane());
        EXPECT_FLOAT_EQ(c.expectedFar, projector.GetFarClipPlane());
        EXPECT_FLOAT_EQ(c.expectedFov, projector.GetFieldOfView());
    }
}

TEST_F(ProjectorTest, FarPlaneCentreMapsToTheTextureCentreAndUnitDistances)
{
    Projector& projector = MakeProjector(Vector3f(1, 2, 3));
    // Near 1 and far 11 put the plane centres at z = 3 + 1 = 4 and z = 3 + 11 = 14 for a projector
    // standing at z = 3.
    projector.SetNearClipPlane(1.0f);
    projector.SetFarClipPlane(11.0f);
    ProjectorRenderData data;
    projector.SetupProjectorRenderData(data);
    // The projector looks along its +z.
    const Vector3f farCentre(1, 2, 14), nearCentre(1, 2, 4);
    // Multiplies the matrix by the point as a column with w = 1 and returns all four components
    // undivided; the texture checks divide by the fourth themselves.
    const auto apply = [](const Matrix4x4f& m, const Vector3f& p) {
        float out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
        return std::vector<float>(out, out + 4);
    };
    const std::vector<float> texture = apply(data.projectorMatrix, farCentre);
    EXPECT_NEAR(0.5f, texture[0] / texture[3], 1e-5f);
    EXPECT_NEAR(0.5f, texture[1] / texture[3], 1e-5f);
    // Distance is measured from the projector itself and scaled by the far plane, so the far
    // centre gives 11 / 11 and the near centre 1 / 11. The clip value runs between the planes
    // instead: (11 - 1) / 10 = 1 at the far one and (1 - 1) / 10 = 0 at the near one.
    EXPECT_NEAR(1.0f, apply(data.distanceMatrix, farCentre)[0], 1e-5f);
    EXPECT_NEAR(1.0f, apply(data.clipMatrix, farCentre)[0], 1e-5f);
    EXPECT_NEAR(0.0f, apply(data.clipMatrix, nearCentre)[0], 1e-5f);
    EXPECT_NEAR(1.0f / 11.0f, apply(data.distanceMatrix, nearCentre)[0], 1e-5f);
}
} // namespace
