// The render settings: the fog built-in values and keywords each fog setting gives, the CPU fog
// factor, the final ambient probe of each ambient mode, the ambient values uploaded per camera
// in both colour spaces, the stored-probe tolerance, the sky's light at run time (the change
// check, the probes kept where the sky cannot be drawn, the generated reflection's setters and
// clean-up) and the consistency clamps.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Tests/LinearColorSpaceScope.h"
#include "Runtime/Textures/Cubemap.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Render settings on a recording device (the colour space as the scope in force says).
class RenderSettingsTest : public ::testing::Test
{
protected:
    // The classes are registered before an object is produced by class ID, and the device is
    // current before the settings wake up, so what they upload lands in the recording device.
    void SetUp() override
    {
        RenderingTests::EnsureRenderingClassesRegistered();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        settings->Reset();
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The settings go while the recording device is still current; only then does the earlier
        // device, or null, come back.
        DestroySingleObject(settings);
        SetGfxDevice(m_Previous);
    }

    // Reads from the current device, not from the member directly. A test that changes the colour
    // space has to make the recording device current again before it uses this.
    Vector4f Builtin(const char* name) const { return GetBuiltinVector(GetGfxDevice(), BuiltinName(name)); }
    // Looks in the default pass context, which does not belong to the settings, so a keyword left
    // on would stay on for later tests.
    static bool KeywordOn(const char* name)
    {
        return GetDefaultPassContext().keywords.IsEnabled(CreateShaderKeyword(name));
    }

    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
};

// Each component may differ by 1e-6, and "what" names the case in the failure message.
void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-6f) << what;
}

TEST_F(RenderSettingsTest, FogSettingsGiveTheirBuiltinValuesKeywordAndPassFogMode)
{
    struct Case
    {
        const char* name;
        bool fog;
        int mode;
        float start, end, density;
        Vector4f params;
        float expectedStart, expectedEnd, expectedDensity;
        const char* keyword; // null: none of the three
        int passFogMode;
    };
    // Factors on the density in the first two fog parameters: a density of 0.01 gives about
    // 0.01201 and 0.01443.
    const float k1 = 1.2011224f, k2 = 1.4426950f;
    // The linear row has a range of 110 - 10 = 100, so the slope is -1/100 = -0.01 and the offset
    // 110/100 = 1.1. Distance times slope plus offset is then 1 at distance 10 and 0 at 110. With
    // start = end the range is zero and could not be divided by, so both values are expected to be
    // 0.
    const Case cases[] = {
        {"off", false, 3, 0, 300, 0.01f, Vector4f(0, 0, 0, 0), 10000, 20000, 0, nullptr, 0},
        {"on with mode 0", true, 0, 0, 300, 0.01f, Vector4f(0, 0, 0, 0), 10000, 20000, 0, nullptr, 0},
        {"exp2", true, 3, 0, 300, 0.01f, Vector4f(0.01f * k1, 0.01f * k2, 0, 0), 0, 300, 0.01f, "FOG_EXP2", 3},
        {"exp", true, 2, 5, 50, 0.5f, Vector4f(0.5f * k1, 0.5f * k2, 0, 0), 5, 50, 0.5f, "FOG_EXP", 2},
        {"linear", true, 1, 10, 110, 0.2f, Vector4f(0.2f * k1, 0.2f * k2, -0.01f, 1.1f), 10, 110, 0.2f, "FOG_LINEAR",
         1},
        // The setters do not clamp: an empty range gives no slope, the keyword stays.
        {"linear, start = end", true, 1, 7, 7, 0.0f, Vector4f(0, 0, 0, 0), 7, 7, 0.0f, "FOG_LINEAR", 1},
    };
    for (const Case& c : cases)
    {
        // The settings still hold the values of the case before, so the cases also check the
        // change from one mode to the next: going from "exp2" to "exp" must switch FOG_EXP2 off as
        // well as FOG_EXP on.
        settings->SetFogMode(c.mode);
        settings->SetLinearFogStart(c.start);
        settings->SetLinearFogEnd(c.end);
        settings->SetFogDensity(c.density);
        settings->SetUseFog(c.fog);
        ExpectVector(c.params, Builtin("kavri_FogParams"), c.name);
        ExpectVector(Vector4f(c.expectedStart, c.expectedStart, c.expectedStart, c.expectedStart),
                     Builtin("kavri_FogStart"), c.name);
        ExpectVector(Vector4f(c.expectedEnd, c.expectedEnd, c.expectedEnd, c.expectedEnd), Builtin("kavri_FogEnd"),
                     c.name);
        ExpectVector(Vector4f(c.expectedDensity, c.expectedDensity, c.expectedDensity, c.expectedDensity),
                     Builtin("kavri_FogDensity"), c.name);
        // All three keywords are checked, so exactly the expected one may be on. The null test
        // comes first because a string cannot be built from a null pointer.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(c.keyword != nullptr && std::string(c.keyword) == keyword, KeywordOn(keyword))
                << c.name << " " << keyword;
        EXPECT_EQ(c.passFogMode, GetShaderGlobalFogMode()) << c.name;
    }
    // The keywords and the global fog mode are shared state, so the fog is switched off for the
    // tests that follow.
    settings->SetUseFog(false);
}

TEST_F(RenderSettingsTest, CpuFogFactorIsExponentialSquaredWhateverTheMode)
{
    // Relies on the fog being off after Reset; the factor is then exactly zero.
    EXPECT_EQ(0.0f, settings->CalcFogFactor(10.0f)) << "fog off";
    settings->SetFogDensity(0.01f);
    for (int mode : {0, 1, 2, 3})
    {
        settings->SetFogMode(mode);
        settings->SetUseFog(true);
        // Density times distance is 0.01 * 10 = 0.1, squared 0.01, so the factor is 1 - e^-0.01,
        // about 0.00995. Mode 0, which gives shaders no fog keyword, gets the same factor.
        EXPECT_NEAR(1.0f - std::exp(-0.01f), settings->CalcFogFactor(10.0f), 1e-7f) << "mode " << mode;
    }
    settings->SetUseFog(false);
}

TEST_F(RenderSettingsTest, FogColourIsLinearisedInLinearColourSpace)
{
    const ColorRGBAf colour(0.5f, 0.25f, 1.0f, 0.5f);
    for (bool linear : {false, true})
    {
        LinearColorSpaceScope space(linear);
        // The built-in values are read from the current device, so the recording device is made
        // current again once the colour space is in force, before the colour is set.
        SetGfxDevice(&device);
        settings->SetFogColor(colour);
        const ColorRGBAf expected = linear ? GammaToLinearSpaceColor(colour) : colour;
        // The fourth component is 0.5 in both spaces: only red, green and blue are converted,
        // alpha passes through.
        ExpectVector(Vector4f(expected.r, expected.g, expected.b, 0.5f), Builtin("kavri_FogColor"),
                     linear ? "linear" : "gamma");
    }
}

// The probe the ambient colours give: the equator as ambient term, then sky above and ground
// below as directional terms.
SphericalHarmonicsL2 TrilightProbe(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    SphericalHarmonicsL2 probe;
    // The calls below add to what the probe already holds, so it has to start from zero.
    probe.SetZero();
    probe.AddAmbient(equator);
    // Only the difference from the equator is added, since the equator already counts in every
    // direction. A difference may be negative: a ground red of 0.05 under an equator red of 0.2
    // adds -0.15.
    probe.AddDirectionalLight(Vector3f(0, 1, 0), sky - equator);
    probe.AddDirectionalLight(Vector3f(0, -1, 0), ground - equator);
    return probe;
}

void ExpectProbe(const SphericalHarmonicsL2& expected, const SphericalHarmonicsL2& actual, const char* what)
{
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(expected.sh[i], actual.sh[i], 1e-6f) << what << " coefficient " << i;
}

TEST_F(RenderSettingsTest, FinalAmbientProbeFollowsTheMode)
{
    const ColorRGBAf sky(0.4f, 0.5f, 0.6f, 1), equator(0.2f, 0.1f, 0.1f, 1), ground(0.05f, 0.1f, 0.0f, 1);
    settings->SetAmbientSkyColor(sky);
    settings->SetAmbientEquatorColor(equator);
    settings->SetAmbientGroundColor(ground);
    // An intensity other than 1 shows that every mode scales by it: a sky red of 0.4 counts as
    // 0.8.
    settings->SetAmbientIntensity(2.0f);

    SphericalHarmonicsL2 stored;
    stored.SetZero();
    // Two separate coefficients of opposite sign, which no set of colours in this test produces.
    // Doubled by the intensity, they are expected as 0.5 and -1.
    stored.sh[0] = 0.25f;
    stored.sh[13] = -0.5f;
    settings->SetAmbientProbe(stored);

    struct Case
    {
        const char* name;
        int mode;
        SphericalHarmonicsL2 expected;
    };
    SphericalHarmonicsL2 scaledStored;
    scaledStored.SetZero();
    scaledStored.AddWeighted(stored, 2.0f);
    // The flat rows pass the sky colour three times, so both directional differences are zero and
    // only the ambient term is left. The equator and ground colours set above must then have no
    // effect.
    const Case cases[] = {
        {"trilight", RenderSettings::kAmbientTrilight, TrilightProbe(sky * 2.0f, equator * 2.0f, ground * 2.0f)},
        {"flat", RenderSettings::kAmbientFlat, TrilightProbe(sky * 2.0f, sky * 2.0f, sky * 2.0f)},
        // Without a skybox material the skybox mode is the flat mode.
        {"skybox without a material", RenderSettings::kAmbientSkybox,
         TrilightProbe(sky * 2.0f, sky * 2.0f, sky * 2.0f)},
        {"stored probe", RenderSettings::kAmbientCustom, scaledStored},
    };
    for (const Case& c : cases)
    {
        // Only the mode changes between cases. The final probe has to follow it without the
        // colours or the stored probe being set again.
        settings->SetAmbientMode(c.mode);
        ExpectProbe(c.expected, settings->GetFinalAmbientProbe(), c.name);
    }
}

TEST_F(RenderSettingsTest, StoredProbesChangeOnlyBeyondTheTolerance)
{
    // In this mode the final probe comes from the stored one, so the last check can compare the
    // two directly at the default intensity of 1.
    settings->SetAmbientMode(RenderSettings::kAmbientCustom);
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    probe.sh[4] = 1.0f;
    settings->SetAmbientProbe(probe);
    SphericalHarmonicsL2 close = probe;
    // Half the tolerance, yet far above the spacing of floats near 1, so the two probes really
    // differ and the unchanged value is not a rounding effect.
    close.sh[4] += 0.5e-5f;
    settings->SetAmbientProbe(close);
    EXPECT_EQ(1.0f, settings->GetAmbientProbe().sh[4]) << "within 1e-5: unchanged";
    SphericalHarmonicsL2 far = probe;
    // A hundred times the tolerance, so this probe must be stored, and the final probe must follow
    // at once.
    far.sh[4] += 1e-3f;
    settings->SetAmbientProbe(far);
    EXPECT_EQ(far.sh[4], settings->GetAmbientProbe().sh[4]);
    EXPECT_EQ(far.sh[4], settings->GetFinalAmbientProbe().sh[4]);
}

TEST_F(RenderSettingsTest, SetupAmbientUploadsTheDeviceColours)
{
    const ColorRGBAf sky(0.5f, 0.25f, 1.0f, 1), equator(0.2f, 0.2f, 0.2f, 1), ground(0.1f, 0.0f, 0.3f, 1);
    for (bool linear : {false, true})
    {
        LinearColorSpaceScope space(linear);
        SetGfxDevice(&device);
        settings->SetAmbientSkyColor(sky);
        settings->SetAmbientEquatorColor(equator);
        settings->SetAmbientGroundColor(ground);
        settings->SetAmbientIntensity(0.5f);
        // Drops the calls recorded while the colours were set, so the single SetAmbient counted
        // below can only come from SetupAmbient.
        device.TakeCalls();
        settings->SetupAmbient();
        // The intensity is applied before the conversion, and the order matters because the
        // conversion is a curve. A sky blue of 1 becomes 0.5 and then about 0.21 in linear space;
        // converting first would give 0.5.
        const auto deviceColour = [linear](const ColorRGBAf& c) {
            const ColorRGBAf scaled = c * 0.5f;
            return linear ? GammaToLinearSpaceColor(scaled) : scaled;
        };
        const char* what = linear ? "linear" : "gamma";
        const ColorRGBAf s = deviceColour(sky), e = deviceColour(equator), g = deviceColour(ground);
        ExpectVector(Vector4f(s.r, s.g, s.b, s.a), Builtin("kavri_AmbientSky"), what);
        ExpectVector(Vector4f(e.r, e.g, e.b, e.a), Builtin("kavri_AmbientEquator"), what);
        ExpectVector(Vector4f(g.r, g.g, g.b, g.a), Builtin("kavri_AmbientGround"), what);
        // The fixed-function colour is half the sky's device colour. In gamma space a red of 0.5
        // is scaled to 0.25 by the intensity and then to 0.125.
        const ColorRGBAf fixedFunction = s * 0.5f;
        EXPECT_NEAR(fixedFunction.r, settings->GetFFAmbientDeviceColor().r, 1e-6f) << what;
        EXPECT_EQ(1u, device.CallsOf({"SetAmbient"}).size()) << what;
        // The flat colour is never converted.
        EXPECT_NEAR(sky.g * 0.5f, settings->GetFlatAmbientColor().g, 1e-6f) << what;
    }
}

TEST_F(RenderSettingsTest, RemovingTheSkyDropsTheReflectionGeneratedFromIt)
{
    Cubemap* generated = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    Kavri::Material* sky = static_cast<Kavri::Material*>(Object::Produce(ClassID(Material)));
    // Set before the settings are written out, so that the stored form already refers to this sky
    // when it is read back.
    settings->SetSkyboxMaterial(sky);
    // A scene stored with a generated reflection: its reference is the next-to-last field of the
    // stored form (then the sun's), a file index that is the instance ID itself when no file
    // remaps it, then a path ID.
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*settings);
    // The last 24 bytes are two references of 12 bytes each: four for the file index and eight for
    // the path ID.
    ASSERT_GE(bytes.size(), 24u);
    const int32_t id = generated->GetInstanceID();
    // Only the four bytes of the file index are replaced; the path ID stays as it was written.
    std::memcpy(bytes.data() + bytes.size() - 24, &id, sizeof(id));
    // The read has to use up exactly the bytes that were written. A difference would mean that the
    // fields do not line up and the offset from the end hit something else.
    ASSERT_EQ(bytes.size(), TransferTest::ReadValue<false>(bytes, *settings));
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(id, GetReflectionProbes().GetDefaultReflectionTexture()) << "the sky's reflection reaches the probes";

    // Setting the same material again must not count as a change of sky for the reflection.
    // TakeSkyChange treats the same call differently and does report it.
    settings->SetSkyboxMaterial(sky);
    EXPECT_EQ(id, GetReflectionProbes().GetDefaultReflectionTexture()) << "a sky kept keeps its reflection";
    settings->SetSkyboxMaterial(nullptr);
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultReflectionTexture()) << "no sky, no reflection generated from it";
    // Setting the mode must not bring the old cubemap back, which it could if the settings still
    // held a reference to it.
    settings->SetDefaultReflectionMode(RenderSettings::kReflectionSkybox);
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultReflectionTexture()) << "and it stays dropped";
    // Destroyed last, when the settings no longer refer to either object.
    DestroySingleObject(sky);
    DestroySingleObject(generated);
}

namespace
{
// The pass takes its colour from _Tint, so changing that property on the material changes how the
// sky looks without touching the settings.
const char* const kTintedSky = "Shader \"Test/Tinted Sky\" { Properties { _Tint (\"\", Color) = (0.5, 0.5, 0.5, "
                               "0.5) } SubShader { Pass { Color [_Tint] } } }";
} // namespace

TEST_F(RenderSettingsTest, TheSkyChangesOnceForEachSetMaterialAndEachChangeOfItsValues)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* first = materials.Make("first", kTintedSky);
    Kavri::Material* second = materials.Make("second", kTintedSky);
    // TakeSkyChange answers and clears in one step, so every check in this test uses up the change
    // it reports and the order of the calls matters. Nothing may be pending straight after SetUp.
    EXPECT_FALSE(settings->TakeSkyChange()) << "the sky the scene was saved with stands";
    settings->SetSkyboxMaterial(first);
    EXPECT_TRUE(settings->TakeSkyChange()) << "a script set a sky";
    EXPECT_FALSE(settings->TakeSkyChange()) << "once";
    // No setter of the settings is called here, so the change has to be noticed from the material
    // itself.
    first->SetColor(Tintral::FastPropertyName("_Tint"), ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(settings->TakeSkyChange()) << "the sky's colour changed";
    EXPECT_FALSE(settings->TakeSkyChange());
    // This material has the same shader and property as the sky but was never set as the sky, so
    // its values must not matter.
    second->SetColor(Tintral::FastPropertyName("_Tint"), ColorRGBAf(0, 1, 0, 1));
    EXPECT_FALSE(settings->TakeSkyChange()) << "another material is not the sky";
    settings->SetSkyboxMaterial(first);
    EXPECT_TRUE(settings->TakeSkyChange()) << "setting the same sky counts as well";
    settings->SetSkyboxMaterial(nullptr);
    EXPECT_TRUE(settings->TakeSkyChange()) << "the sky removed";
}

TEST_F(RenderSettingsTest, AmbientFromTheSkyKeepsTheStoredProbesWhereTheSkyCannotBeProjected)
{
    RenderingTests::TestMaterials materials;
    SphericalHarmonicsL2 stored;
    stored.SetZero();
    stored.AddAmbient(ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
    // A probe that neither the ambient colours nor the sky set below would produce by chance, so
    // an overwrite would be noticed.
    settings->SetAmbientProbe(stored);
    settings->SetSkyboxMaterial(materials.Make("sky", kTintedSky));
    struct Case
    {
        const char* name;
        int mode;
    };
    // The recording device has no render textures: the sky cannot be drawn into a face.
    for (const Case c : {Case{"trilight mode", RenderSettings::kAmbientTrilight},
                         Case{"skybox mode without render textures", RenderSettings::kAmbientSkybox}})
    {
        settings->SetAmbientMode(c.mode);
        // Taken before the calculation, because each mode has its own final probe and the call has
        // to leave that one alone too.
        const SphericalHarmonicsL2 final = settings->GetFinalAmbientProbe();
        settings->CalculateAmbientProbeFromSkybox();
        // Compared exactly, without a tolerance: the probe has to be left as it was, not worked
        // out again to nearly the same values.
        EXPECT_TRUE(settings->GetAmbientProbe() == stored) << c.name;
        EXPECT_TRUE(settings->GetFinalAmbientProbe() == final) << c.name;
    }
}

TEST_F(RenderSettingsTest, TheGeneratedReflectionIsHandedToTheProbesWhenSetAndOnlyForgottenByItsCleanUp)
{
    Cubemap* generated = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    // The generated cubemap stands in for the sky, so the default reflection has to come from the
    // sky for it to reach the probes.
    settings->SetDefaultReflectionMode(RenderSettings::kReflectionSkybox);
    settings->SetGeneratedSkyboxReflection(generated);
    EXPECT_EQ(generated, settings->GetGeneratedSkyboxReflection());
    EXPECT_EQ(generated->GetInstanceID(), GetReflectionProbes().GetDefaultReflectionTexture());
    // The settings forget the cubemap but do not destroy it; the test sets the same object again
    // further down and destroys it itself. The probes keep the old ID until
    // UpdateDefaultReflection runs.
    settings->CleanupGeneratedSkyboxReflection("a test");
    EXPECT_EQ(nullptr, settings->GetGeneratedSkyboxReflection());
    EXPECT_EQ(generated->GetInstanceID(), GetReflectionProbes().GetDefaultReflectionTexture())
        << "the clean-up hands nothing on";
    settings->UpdateDefaultReflection();
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultReflectionTexture());
    settings->SetGeneratedSkyboxReflection(generated);
    // Setting null reaches the probes at once, unlike the clean-up, which needs the separate
    // update.
    settings->SetGeneratedSkyboxReflection(nullptr);
    EXPECT_EQ(0, GetReflectionProbes().GetDefaultReflectionTexture()) << "none set, none handed on";
    DestroySingleObject(generated);
}

TEST_F(RenderSettingsTest, ConsistencyClampsStoredValues)
{
    // Bounces and resolution are limited in their setters, to 1 to 5 bounces and a resolution of
    // at least 2, so they are right before any consistency check.
    settings->SetReflectionBounces(9);
    EXPECT_EQ(5, settings->GetReflectionBounces());
    settings->SetReflectionBounces(0);
    EXPECT_EQ(1, settings->GetReflectionBounces());
    settings->SetDefaultReflectionResolution(1);
    EXPECT_EQ(2, settings->GetDefaultReflectionResolution());
    // These setters keep what they are given, and only CheckConsistency brings the values into
    // range: the strength goes from 3 to 1 and the density from -1 to 0.
    settings->SetHaloStrength(3.0f);
    settings->SetFogDensity(-1.0f);
    settings->SetLinearFogStart(50.0f);
    settings->SetLinearFogEnd(10.0f);
    settings->CheckConsistency();
    EXPECT_EQ(1.0f, settings->GetHaloStrength());
    EXPECT_EQ(0.0f, settings->GetFogDensity());
    // An end before the start moves to just behind it, 50 + 0.01, so the linear range is never
    // empty and its slope can be worked out.
    EXPECT_NEAR(50.01f, settings->GetLinearFogEnd(), 1e-5f);
}

// A NaN passes through the clamps above: stored numbers that are not finite, and modes the fog
// and ambient code do not know, go back to the defaults with a warning naming the settings.
TEST_F(RenderSettingsTest, StoredValuesThatAreNotFiniteOrUnknownModesGoBackToTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Settings = RenderSettings;
    // The setters and getters are plain function pointers, which lambdas without captures convert
    // to. Modes travel as floats too, so one table serves both kinds; small whole numbers such as
    // 77 and -5 survive the conversion exactly.
    struct Case
    {
        const char* what;
        void (*store)(Settings&, float);
        float (*read)(const Settings&);
        float stored, expected;
    };
    const Case cases[] = {
        {"fog density", [](Settings& r, float v) { r.SetFogDensity(v); },
         [](const Settings& r) { return r.GetFogDensity(); }, nan, 0.01f},
        {"halo strength", [](Settings& r, float v) { r.SetHaloStrength(v); },
         [](const Settings& r) { return r.GetHaloStrength(); }, nan, 0.5f},
        {"linear fog start", [](Settings& r, float v) { r.SetLinearFogStart(v); },
         [](const Settings& r) { return r.GetLinearFogStart(); }, -inf, 0.0f},
        {"linear fog end", [](Settings& r, float v) { r.SetLinearFogEnd(v); },
         [](const Settings& r) { return r.GetLinearFogEnd(); }, nan, 300.0f},
        {"ambient intensity", [](Settings& r, float v) { r.SetAmbientIntensity(v); },
         [](const Settings& r) { return r.GetAmbientIntensity(); }, inf, 1.0f},
        {"reflection intensity", [](Settings& r, float v) { r.SetReflectionIntensity(v); },
         [](const Settings& r) { return r.GetReflectionIntensity(); }, nan, 1.0f},
        {"flare strength", [](Settings& r, float v) { r.SetFlareStrength(v); },
         [](const Settings& r) { return r.GetFlareStrength(); }, -inf, 1.0f},
        {"flare fade speed", [](Settings& r, float v) { r.SetFlareFadeSpeed(v); },
         [](const Settings& r) { return r.GetFlareFadeSpeed(); }, nan, 3.0f},
        {"fog mode", [](Settings& r, float v) { r.SetFogMode(int(v)); },
         [](const Settings& r) { return float(r.GetFogMode()); }, 77, float(Settings::kFogExp2)},
        {"ambient mode", [](Settings& r, float v) { r.SetAmbientMode(int(v)); },
         [](const Settings& r) { return float(r.GetAmbientMode()); }, -5, float(Settings::kAmbientSkybox)},
        {"default reflection mode", [](Settings& r, float v) { r.SetDefaultReflectionMode(int(v)); },
         [](const Settings& r) { return float(r.GetDefaultReflectionMode()); }, 9, float(Settings::kReflectionSkybox)},
    };
    // All cases share one settings object. Each check puts the bad value back to its default, so
    // the next case starts with good values apart from its own.
    for (const Case& c : cases)
    {
        // A new capture for each case, so a warning from an earlier one cannot satisfy the check.
        KavriTestSupport::LogCapture log;
        c.store(*settings, c.stored);
        settings->CheckConsistency();
        // A NaN equals nothing, itself included, so one left in place fails this comparison.
        EXPECT_EQ(c.expected, c.read(*settings)) << c.what;
        // The case name doubles as the setting's name in the warning, so rewording one without the
        // other breaks the test.
        EXPECT_TRUE(log.Contains(std::string("RenderSettings 'RenderSettings': the stored ") + c.what)) << log.Text();
    }
    // The fog parameters every shader reads are finite again.
    settings->SetUseFog(true);
    // Linear mode uses the most restored values. A start of 0 and an end of 300 give a slope of
    // -1/300 and an offset of 1, where a NaN or an infinity left in either would spread to both.
    settings->SetFogMode(Settings::kFogLinear);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    const Vector4f params = Builtin("kavri_FogParams");
    EXPECT_TRUE(std::isfinite(params.x) && std::isfinite(params.z) && std::isfinite(params.w));
}
} // namespace
