// Matrices, lights, material and fog of the fixed-function path: what reaches GL and when.
#include <memory>
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"

using GLTestTables::Call;
using GLTestTables::RealGLDevice;
using GLTestTables::RecordingGL;

namespace
{
// Gathers calls of several names in the order they were made, which separate CallsOf lookups would
// lose. A call is added once per matching name, so the names should be distinct.
std::vector<Call> FixedFunctionCallsOf(RecordingGL& gl, std::initializer_list<const char*> names)
{
    std::vector<Call> found;
    for (const Call& call : gl.Calls())
        for (const char* name : names)
            if (call.name == name)
                found.push_back(call);
    return found;
}
}

TEST(GLFixedFunctionTests, TheModelviewMatrixIsViewTimesWorld)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    Matrix4x4f view, world, expected;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    world.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    world.Get(0, 3) = 5.0f; // a translation too, so the order matters
    // View times world moves x by 5 + 1 = 6. The reverse order would scale the view's 1 by 2 first
    // and give 2 + 5 = 7, so a swapped product fails on the first row.
    MultiplyMatrices4x4(view, world, expected);
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    const Matrix4x4f& worldView = device.GetWorldViewMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(worldView.GetPtr()[i], expected.GetPtr()[i]) << "element " << i;
    // Both calls must return a reference to the same stored matrix, not to a copy made per call.
    EXPECT_EQ(&device.GetWorldMatrix(), &device.GetWorldMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(device.GetWorldMatrix().GetPtr()[i], world.GetPtr()[i]);
}

TEST(GLFixedFunctionTests, MaterialLightsAndFogAreSentOnlyWhenTheyChange)
{
    RecordingGL gl;
    GetGraphicsCaps().maxLights = 8;
    auto device = std::make_unique<GfxDeviceGL>();
    GfxMaterialParams material;
    material.diffuse[0] = 1.0f;
    material.shininess = 2.0f; // clamped to 1 before it is scaled

    struct Case
    {
        const char* what;
        int colorMaterial;
        std::vector<Call> second; // what the second, equal SetMaterial sends
    };
    // While colour material is on, GL overwrites the tracked material properties with the vertex
    // colour. The device cannot rely on what it sent last and has to send just those properties
    // again, even for an equal material.
    const Case cases[] = {
        {"no colour material", 0, {}},
        {"emission follows the vertex colour", 1, {{"Materialfv", {GL_FRONT, GL_EMISSION, 1}}}},
        {"ambient and diffuse follow the vertex colour",
         2,
         {{"Materialfv", {GL_FRONT, GL_AMBIENT, 1}}, {"Materialfv", {GL_FRONT, GL_DIFFUSE, 1}}}},
    };
    for (const Case& c : cases)
    {
        // Forgets the cached state of the previous case. Without it the shininess of 128 would
        // count as already sent and the Materialf check would fail from the second case on.
        device->InvalidateState();
        device->SetFFLighting(true, false, c.colorMaterial);
        device->SetMaterial(material);
        EXPECT_EQ(gl.CallsOf("Materialf"), (std::vector<Call>{{"Materialf", {GL_FRONT, GL_SHININESS, 128.0}}}))
            << c.what;
        gl.ClearCalls();
        device->SetMaterial(material);
        EXPECT_EQ(FixedFunctionCallsOf(gl, {"Materialfv", "Materialf"}), c.second) << c.what;
        gl.ClearCalls();
    }

    // A directional light points the other way; the same light again changes nothing it kept.
    GfxVertexLight light;
    light.type = 1;
    light.position[0] = 1.0f;
    light.quadAtten = 0.5f;
    device->SetLight(2, light);
    EXPECT_EQ(gl.CallsOf("Enable"), (std::vector<Call>{{"Enable", {GL_LIGHT2}}}));
    EXPECT_EQ(gl.CallsOf("Lightf").size(), 3u) << "attenuation (two values) and the spot cut-off";
    gl.ClearCalls();
    GfxVertexLight spot = light;
    spot.type = 0;
    spot.spotAngle = 30.0f;
    device->SetLight(2, spot);
    EXPECT_EQ(gl.CountOf("Enable"), 0);
    // The cut-off is half the spot angle, 30 / 2 = 15. Attenuation is unchanged from the
    // directional light and so is missing from the list.
    EXPECT_EQ(gl.CallsOf("Lightf"), (std::vector<Call>{{"Lightf", {GL_LIGHT2, GL_SPOT_CUTOFF, 15.0}},
                                                       {"Lightf", {GL_LIGHT2, GL_SPOT_EXPONENT, 15.0}}}));
    gl.ClearCalls();
    device->DisableLights(1);
    EXPECT_EQ(gl.CallsOf("Disable").size(), 7u) << "lights 1 to 7: one was on, the others unknown";
    gl.ClearCalls();
    // All of lights 1 to 7 are now known to be off, so a repeat has nothing to send.
    device->DisableLights(1);
    EXPECT_TRUE(gl.Calls().empty());

    GfxFogParams fog;
    fog.mode = 2;
    fog.density = 0.25f;
    device->EnableFog(fog);
    EXPECT_EQ(gl.CallsOf("Fogi"), (std::vector<Call>{{"Fogi", {GL_FOG_MODE, GL_EXP}}}));
    gl.ClearCalls();
    device->EnableFog(fog);
    EXPECT_TRUE(gl.Calls().empty());
    device->DisableFog();
    // The whole list is compared, so both the order and the absence of other calls are checked.
    // The density is zeroed as well as the fog being disabled.
    EXPECT_EQ(gl.Calls(), (std::vector<Call>{{"Fogf", {GL_FOG_DENSITY, 0.0}}, {"Disable", {GL_FOG}}}));
    gl.ClearCalls();
    device->DisableFog();
    EXPECT_TRUE(gl.Calls().empty());
}
