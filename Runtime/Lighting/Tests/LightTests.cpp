// The light component: defaults, the clamps of its setters and of the consistency check, its
// stored form (every transfer kind, older versions), cookies and keywords, its derived values and
// what enabling and moving it refresh.
#include <cmath>
#include <limits>
#include <string>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/LogCapture.h"

using namespace LightingTests;

// The getters are compared exactly, since the defaults are plain constants that no arithmetic has
// touched.
TEST(LightComponent, ANewLightIsAWhitePointLightWithTheDocumentedDefaults)
{
    ScopedLamp lamp;
    const Light& light = lamp.light();
    EXPECT_EQ(kLightPoint, light.GetType());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), light.GetColor());
    EXPECT_EQ(1.0f, light.GetIntensity());
    EXPECT_EQ(10.0f, light.GetRange());
    EXPECT_EQ(30.0f, light.GetSpotAngle());
    EXPECT_EQ(10.0f, light.GetCookieSize());
    EXPECT_EQ(0, light.GetShadows());
    EXPECT_EQ(-1, light.GetShadowSettings().m_Resolution);
    EXPECT_EQ(1.0f, light.GetShadowStrength());
    EXPECT_EQ(0.05f, light.GetShadowBias());
    EXPECT_EQ(0.4f, light.GetShadowNormalBias());
    // All 32 bits set: a new light leaves no layer out.
    EXPECT_EQ(0xFFFFFFFFu, light.GetCullingMask());
    EXPECT_EQ(kLightmappingRealtimeOnly, light.GetLightmappingMode());
    EXPECT_EQ(kLightRenderModeAuto, light.GetRenderMode());
    EXPECT_EQ(1.0f, light.GetBounceIntensity());
    EXPECT_FALSE(light.GetDrawHalo());
    EXPECT_FALSE(light.GetActuallyLightmapped());
    // The two "none" values differ: a halo handle of 0 and a flare handle of -1.
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(-1, light.GetFlareHandle());
    // Without player settings the colour space is not linear: the final colour is colour × intensity.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), light.GetFinalColor());
    EXPECT_EQ(kLightKeywordPoint, light.GetKeyword());
    EXPECT_STREQ("POINT", GetLightKeywordName(light.GetKeyword()));
}

// Each case pairs one setter with one getter, not always of the same property: some read a derived
// value, to show that the setter recomputed it at once.
TEST(LightComponent, SettersClampAndRecomputeTheFinalColour)
{
    struct Case
    {
        const char* what;
        void (*apply)(Light&);
        float (*read)(const Light&);
        float expected;
    };
    // Intensity is held to 0 to 8, the spot angle to 1 to 179 degrees, and a render mode of 5 ends
    // as 2. The final colour is not cut off at 1: white at intensity 2 gives 2 in green.
    const Case cases[] = {
        {"intensity 9", [](Light& l) { l.SetIntensity(9); }, [](const Light& l) { return l.GetIntensity(); }, 8},
        {"intensity -1", [](Light& l) { l.SetIntensity(-1); }, [](const Light& l) { return l.GetIntensity(); }, 0},
        {"intensity 2 in the final colour", [](Light& l) { l.SetIntensity(2); },
         [](const Light& l) { return l.GetFinalColor().g; }, 2},
        {"range -3", [](Light& l) { l.SetRange(-3); }, [](const Light& l) { return l.GetRange(); }, 0},
        {"spot angle 0.5", [](Light& l) { l.SetSpotAngle(0.5f); }, [](const Light& l) { return l.GetSpotAngle(); }, 1},
        {"spot angle 200", [](Light& l) { l.SetSpotAngle(200); }, [](const Light& l) { return l.GetSpotAngle(); }, 179},
        {"spot angle 90: cot(45°)", [](Light& l) { l.SetSpotAngle(90); },
         [](const Light& l) { return l.GetCotanHalfSpotAngle(); }, 1},
        {"cookie size -2", [](Light& l) { l.SetCookieSize(-2); }, [](const Light& l) { return l.GetCookieSize(); }, 0},
        {"render mode 5", [](Light& l) { l.SetRenderMode(5); },
         [](const Light& l) { return static_cast<float>(l.GetRenderMode()); }, 2},
        {"colour red", [](Light& l) { l.SetColor(ColorRGBAf(0.5f, 0, 0, 1)); },
         [](const Light& l) { return l.GetFinalColor().r; }, 0.5f},
    };
    for (const Case& c : cases)
    {
        // A fresh lamp for each case, so no value left by an earlier setter can affect the next.
        ScopedLamp lamp;
        c.apply(lamp.light());
        EXPECT_NEAR(c.expected, c.read(lamp.light()), 1e-6f) << c.what;
    }
}

TEST(LightComponent, TheConsistencyCheckRepairsStoredValues)
{
    struct Case
    {
        int lightmapping;
        int expectedLightmapping;
    };
    // Modes 1, 2 and 4 are kept and every other value tried becomes 4, including the gaps 3 and 5
    // to 7 between and above them.
    const Case cases[] = {{0, 4}, {3, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {1, 1}, {2, 2}, {4, 4}};
    for (const Case& c : cases)
    {
        ScopedLamp lamp;
        lamp.light().SetLightmappingMode(c.lightmapping);
        lamp.light().CheckConsistency();
        EXPECT_EQ(c.expectedLightmapping, lamp.light().GetLightmappingMode()) << "mode " << c.lightmapping;
    }

    ScopedLamp lamp;
    Light& light = lamp.light();
    // Each value lies outside what a light may keep. After the check the bias is capped at 10, the
    // normal bias is raised to 0, and the unknown type 9 has become the area type.
    light.SetShadowBias(12);
    light.SetShadowNormalBias(-1);
    light.SetShadowStrength(7);
    light.SetType(9);
    light.CheckConsistency();
    EXPECT_EQ(10.0f, light.GetShadowBias());
    EXPECT_EQ(0.0f, light.GetShadowNormalBias());
    EXPECT_EQ(7.0f, light.GetShadowStrength()) << "the strength is not clamped";
    EXPECT_EQ(kLightArea, light.GetType());
}

// NaN and infinity need a rule of their own: NaN compares false with everything, so clamping by
// comparison cannot be relied on to catch it.
TEST(LightComponent, StoredNumbersThatAreNotFiniteGoBackToTheDefaultsWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // This text is also part of the warning expected below, so it has to match the wording of
        // the message and not merely describe the case.
        const char* what;
        void (*store)(Light&, float);
        float (*read)(const Light&);
        float stored, expected;
    };
    // The expected values are the defaults and not the clamp limits: a cookie size of minus
    // infinity goes back to 10, whereas -2 is clamped to 0.
    const Case cases[] = {
        {"spot angle", [](Light& l, float v) { l.SetSpotAngle(v); }, [](const Light& l) { return l.GetSpotAngle(); },
         nan, 30},
        {"cookie size", [](Light& l, float v) { l.SetCookieSize(v); }, [](const Light& l) { return l.GetCookieSize(); },
         -inf, 10},
        {"shadow bias", [](Light& l, float v) { l.SetShadowBias(v); }, [](const Light& l) { return l.GetShadowBias(); },
         nan, 0.05f},
        {"shadow normal bias", [](Light& l, float v) { l.SetShadowNormalBias(v); },
         [](const Light& l) { return l.GetShadowNormalBias(); }, inf, 0.4f},
    };
    for (const Case& c : cases)
    {
        ScopedLamp lamp;
        // Capturing starts before the value is stored, so the warning is seen whether the setter
        // or the check gives it.
        KavriTestSupport::LogCapture log;
        c.store(lamp.light(), c.stored);
        lamp.light().CheckConsistency();
        EXPECT_EQ(c.expected, c.read(lamp.light())) << c.what;
        EXPECT_TRUE(log.Contains(std::string("Light 'Lamp': the stored ") + c.what)) << log.Text();
    }
}

// The curve is 1 / (1 + 25·x), with x the squared distance over the squared range. At 0.5 that is
// 1 / 13.5; at 0.82 it is 1 / 21.5, already faded to half; from 1 on it is exactly 0, so that a
// light ends at its range instead of being cut off with a visible step.
TEST(LightComponent, AttenuationFollowsTheEnginesFalloff)
{
    const struct
    {
        float x;
        float expected;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f / 13.5f}, {0.82f, (1.0f / 21.5f) * 0.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, LightAttenuateNormalized(c.x), 1e-6f) << "x = " << c.x;
    // This is the curve without the fade: 2² / 4 = 1, so the result is 1 / (1 + 25), where the
    // normalized function would give 0.
    EXPECT_NEAR(1.0f / 26.0f, LightAttenuationAt(2.0f, 4.0f), 1e-7f);
}

// The smallest usable range depends on the type: 0.0005 is too small for a spot light, while a
// point light still counts at 1e-6 but not at 1e-9. Directional and area lights are valid even
// with range 0.
TEST(LightComponent, ValidityToRenderDependsOnTypeRangeAndAngle)
{
    const struct
    {
        int type;
        float range;
        bool valid;
    } cases[] = {{kLightSpot, 0.0005f, false}, {kLightSpot, 1, true},        {kLightPoint, 1e-9f, false},
                 {kLightPoint, 1e-6f, true},   {kLightDirectional, 0, true}, {kLightArea, 0, true}};
    for (const auto& c : cases)
    {
        ScopedLamp lamp;
        lamp.light().SetType(c.type);
        lamp.light().SetRange(c.range);
        EXPECT_EQ(c.valid, lamp.light().IsValidToRender()) << "type " << c.type << " range " << c.range;
    }
    ScopedLamp area;
    area.light().SetType(kLightArea);
    area.light().SetLightmappingMode(kLightmappingMixed);
    // An area light is reported as baked only for the bake, whatever mixed mode it was given.
    EXPECT_EQ(kLightmappingBakedOnly, area.light().GetLightmappingForBake());
}

// Every value set here differs from the default, so a field lost on the way shows up as its
// default in the copy. The values also lie within the setters' limits, so the copy is compared
// with exactly what was set.
TEST(LightComponent, StoredFieldsComeBackThroughEveryTransferKind)
{
    for (TransferRoute route : {kStreamedNative, kStreamedSwapped, kThroughTypeTree})
    {
        ScopedLamp source;
        Light& light = source.light();
        light.SetType(kLightSpot);
        light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
        light.SetIntensity(3);
        light.SetRange(42);
        light.SetSpotAngle(60);
        light.SetCookieSize(7);
        light.SetShadows(2);
        light.SetShadowStrength(0.5f);
        light.SetShadowBias(0.1f);
        light.SetShadowNormalBias(1.5f);
        light.SetDrawHalo(true);
        light.SetActuallyLightmapped(true);
        light.SetRenderMode(kLightRenderModeNotImportant);
        // With its bytes reversed this mask would read 0xF0000000, so a missing or doubled byte
        // swap cannot go unnoticed.
        light.SetCullingMask(0x00F0u);
        light.SetLightmappingMode(kLightmappingMixed);
        light.SetBounceIntensity(2.5f);

        // The copy has no game object, unlike the source, so the fields must load without one.
        ScopedObject<Light> copy;
        CopyThrough(route, light, *copy);
        EXPECT_EQ(kLightSpot, copy->GetType()) << route;
        EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), copy->GetColor()) << route;
        EXPECT_EQ(3.0f, copy->GetIntensity()) << route;
        EXPECT_EQ(42.0f, copy->GetRange()) << route;
        EXPECT_EQ(60.0f, copy->GetSpotAngle()) << route;
        EXPECT_EQ(7.0f, copy->GetCookieSize()) << route;
        EXPECT_EQ(2, copy->GetShadows()) << route;
        // Exact comparison is right even for values such as 0.1f, because a transfer moves the
        // bits and does no arithmetic.
        EXPECT_EQ(0.5f, copy->GetShadowStrength()) << route;
        EXPECT_EQ(0.1f, copy->GetShadowBias()) << route;
        EXPECT_EQ(1.5f, copy->GetShadowNormalBias()) << route;
        EXPECT_TRUE(copy->GetDrawHalo()) << route;
        EXPECT_TRUE(copy->GetActuallyLightmapped()) << route;
        EXPECT_EQ(kLightRenderModeNotImportant, copy->GetRenderMode()) << route;
        EXPECT_EQ(0x00F0u, copy->GetCullingMask()) << route;
        EXPECT_EQ(kLightmappingMixed, copy->GetLightmappingMode()) << route;
        EXPECT_EQ(2.5f, copy->GetBounceIntensity()) << route;
    }
}

// The order of the fields is the order of the stored bytes. Adding, removing or moving a field
// changes the format, and this test fails until the list, and where needed the version and its
// conversion, are brought into line.
TEST(LightComponent, TheTypeTreeHasTheStoredOrderAndVersion)
{
    ScopedObject<Light> light;
    const TypeTree tree = BuildObjectTypeTree(*light);
    // Node 0 is the root, and its version is the one the reader uses to decide on conversions.
    EXPECT_EQ(6, tree.m_Nodes[0].m_Version);
    std::vector<std::string> names;
    // Only the direct children are walked, so the fields inside m_Shadows do not appear in the
    // list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(child.Name());
    const std::vector<std::string> expected = {
        "m_GameObject", "m_Enabled",    "m_Type",        "m_Color",        "m_Intensity",      "m_Range",
        "m_SpotAngle",  "m_CookieSize", "m_Shadows",     "m_Cookie",       "m_DrawHalo",       "m_ActuallyLightmapped",
        "m_Flare",      "m_RenderMode", "m_CullingMask", "m_Lightmapping", "m_BounceIntensity"};
    EXPECT_EQ(expected, names);
}

namespace
{
// Changes the name of the first node that matches and nothing else. Types, sizes and order stay as
// they are, so bytes written with the present layout still fit the renamed tree, and only the
// matching of names differs.
void RenameLightField(TypeTree& tree, const char* from, const char* to)
{
    for (TypeNode& node : tree.m_Nodes)
        if (std::string(tree.GetString(node.m_NameStrOffset)) == from)
        {
            node.m_NameStrOffset = tree.InternString(to);
            return;
        }
    // Reports the failure without ending the test; a renamed field thus shows up here and not just
    // as a wrong value later.
    ADD_FAILURE() << "no field " << from;
}
} // namespace

// Old data is imitated by describing bytes of the present layout with an altered tree: a lower
// version number on the root and, where a field was missing or named otherwise, another name.
TEST(LightComponent, OlderStoredVersionsAreConverted)
{
    ScopedLamp source;
    // The angle is not read back directly; the cookie size expected for version 2 depends on it.
    source.light().SetSpotAngle(40);
    source.light().SetCookieSize(3);
    source.light().SetBounceIntensity(4);
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(source.light());

    // Version 5: intensities were half, in gamma space (this program renders in gamma space).
    TypeTree version5 = BuildObjectTypeTree(source.light());
    version5.m_Nodes[0].m_Version = 5;
    ScopedObject<Light> fromVersion5;
    ReadObjectThroughTree(*fromVersion5, version5, bytes);
    // The source kept the default intensity 1, which is doubled on loading. The cookie size is
    // left at 3, since that conversion applies only to older data.
    EXPECT_EQ(2.0f, fromVersion5->GetIntensity());
    EXPECT_EQ(3.0f, fromVersion5->GetCookieSize());

    // Version 2 had no cookie size (here: a field the reader does not know), and the bounce
    // intensity was stored under its former name.
    TypeTree version2 = BuildObjectTypeTree(source.light());
    // The tree is built anew rather than taken from the version 5 one, so the two cases stay
    // independent.
    version2.m_Nodes[0].m_Version = 2;
    RenameLightField(version2, "m_CookieSize", "m_NotACookieSize");
    RenameLightField(version2, "m_BounceIntensity", "m_IndirectIntensity");
    ScopedObject<Light> fromVersion2;
    ReadObjectThroughTree(*fromVersion2, version2, bytes);
    // Twice the spot angle of 40: neither the 3 in the bytes, which now sit under an unknown name,
    // nor the default 10.
    EXPECT_EQ(80.0f, fromVersion2->GetCookieSize());
    EXPECT_EQ(4.0f, fromVersion2->GetBounceIntensity());
}

namespace
{
// The caller owns the texture and has to destroy it. EXPECT is used because ASSERT returns without
// a value and so does not compile in a function that returns one.
Texture2D* MakeLightTestTexture(int width, int height)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
    return texture;
}

Cubemap* MakeLightTestCubemap()
{
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    EXPECT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, 0));
    return cubemap;
}
} // namespace

// What a light accepts depends on its type: a spot light takes a square 2D texture, a directional
// light a 2D texture of any shape, and a point light a cubemap. Anything else is dropped, and the
// light is then left with the keyword it has without a cookie.
TEST(LightComponent, CookiesOfTheWrongKindAreDroppedAndPickTheKeyword)
{
    // The textures are produced before the first lamp exists, so the classes must be registered
    // here.
    EnsureLightingClassesRegistered();
    Texture2D* square = MakeLightTestTexture(8, 8);
    Texture2D* wide = MakeLightTestTexture(256, 128);
    Cubemap* cube = MakeLightTestCubemap();
    struct Case
    {
        int type;
        Texture* cookie;
        Texture* kept;
        int keyword;
        int cookieKind;
        bool squareError;
    };
    // Only the oblong texture on a spot light logs the message about squareness; a cubemap there
    // is dropped without it. The cookie kind tells a directional light with a cookie from one
    // without, but is the same either way for spot and point lights.
    const Case cases[] = {
        {kLightSpot, square, square, kLightKeywordSpot, kLightCookieSpot, false},
        {kLightSpot, wide, nullptr, kLightKeywordSpot, kLightCookieSpot, true},
        {kLightSpot, cube, nullptr, kLightKeywordSpot, kLightCookieSpot, false},
        {kLightDirectional, cube, nullptr, kLightKeywordDirectional, kLightCookieDirectionalNone, false},
        {kLightDirectional, wide, wide, kLightKeywordDirectionalCookie, kLightCookieDirectional, false},
        {kLightPoint, square, nullptr, kLightKeywordPoint, kLightCookiePoint, false},
        {kLightPoint, cube, cube, kLightKeywordPointCookie, kLightCookiePoint, false},
    };
    for (const Case& c : cases)
    {
        ScopedLamp lamp;
        LogCapture log;
        // The type goes first, because the cookie is judged by the type the light has at that
        // moment.
        lamp.light().SetType(c.type);
        lamp.light().SetCookie(c.cookie);
        const Texture* kept = lamp.light().GetCookie();
        EXPECT_EQ(c.kept, kept) << "type " << c.type << ", cookie " << c.cookie->GetName();
        EXPECT_EQ(c.keyword, lamp.light().GetKeyword()) << "type " << c.type;
        EXPECT_EQ(c.cookieKind, lamp.light().GetCookieKind()) << "type " << c.type;
        // Without a cookie the texture ID is 0, so the expected value follows the cookie that was
        // kept and not the one that was offered.
        EXPECT_EQ(c.kept != nullptr ? c.kept->GetInstanceID() : 0, lamp.light().GetLightTextureID())
            << "type " << c.type;
        EXPECT_EQ(c.squareError, log.Contains("Spotlight cookies must be square (width and height must be equal)"))
            << log.Text();
    }
    // The table shares these three between its cases, so they are destroyed only after the loop,
    // when every lamp that referred to them is gone.
    DestroySingleObject(square);
    DestroySingleObject(wide);
    DestroySingleObject(cube);
}

TEST(LightComponent, TheLightMatrixProjectsByCookieKind)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        int type;
        Vector4f expected; // the light-space point (1, 2, 4, 1) through the matrix
    };
    // Range 10; the spot's angle of 90° gives 2·tan(45°) = 2 in the bottom row. A directional
    // light without a cookie leaves the output as it was (here the identity).
    const Case cases[] = {{kLightSpot, Vector4f(0.1f, 0.2f, 0.4f, 0.8f)},
                          {kLightPoint, Vector4f(0.1f, 0.2f, 0.4f, 1.0f)},
                          {kLightDirectional, Vector4f(1, 2, 4, 1)}};
    for (const Case& c : cases)
    {
        ScopedLamp lamp;
        lamp.light().SetType(c.type);
        lamp.light().SetSpotAngle(90);
        Matrix4x4f out;
        // The directional case needs a known start, because the call does not write to the matrix
        // there; the expected point is then the input itself.
        out.SetIdentity();
        lamp.light().GetLightMatrix(identity, out);
        // Each component is a matrix row times (1, 2, 4, 1), with no division by w. For the spot
        // light w is 2·0.4 = 0.8; at the edge of its 90° cone, where x equals z, x / w is 0.5, so
        // the cone spans -0.5 to 0.5.
        const Vector4f result(out.Get(0, 0) * 1 + out.Get(0, 1) * 2 + out.Get(0, 2) * 4 + out.Get(0, 3),
                              out.Get(1, 0) * 1 + out.Get(1, 1) * 2 + out.Get(1, 2) * 4 + out.Get(1, 3),
                              out.Get(2, 0) * 1 + out.Get(2, 1) * 2 + out.Get(2, 2) * 4 + out.Get(2, 3),
                              out.Get(3, 0) * 1 + out.Get(3, 1) * 2 + out.Get(3, 2) * 4 + out.Get(3, 3));
        EXPECT_NEAR(c.expected.x, result.x, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(c.expected.y, result.y, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(c.expected.z, result.z, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(c.expected.w, result.w, 1e-5f) << "type " << c.type;
    }
}

// The record is rebuilt when it is asked for and marked invalid by changes. Each step therefore
// fetches it, which makes it valid, before the next change is made; otherwise the checks for
// invalidity would prove nothing.
TEST(LightComponent, TheVertexLightRecordFollowsTypeAndIsRebuiltAfterChanges)
{
    ScopedLamp lamp;
    Transform* transform = lamp.gameObject().QueryComponent<Transform>();
    transform->SetPosition(Vector3f(1, 2, 3));
    Light& light = lamp.light();

    const VertexLightData& point = light.GetVertexLightData();
    // The fourth component tells a position (1) from a direction (0).
    EXPECT_EQ(Vector4f(1, 2, 3, 1), point.position);
    EXPECT_EQ(-1.0f, point.spotAngle);
    // 25 / range² = 25 / 100, the same 25 as in the falloff curve. A directional light has 0 here,
    // as it does not weaken with distance.
    EXPECT_NEAR(0.25f, point.quadraticAttenuation, 1e-7f);
    EXPECT_EQ(10.0f, point.range);
    EXPECT_EQ(kLightPoint, point.type);
    EXPECT_TRUE(light.IsVertexLightDataValid());

    light.SetType(kLightDirectional);
    EXPECT_FALSE(light.IsVertexLightDataValid()) << "a type change invalidates the record";
    const VertexLightData& directional = light.GetVertexLightData();
    EXPECT_EQ(Vector4f(0, 0, 1, 0), directional.position) << "the forward axis";
    EXPECT_EQ(Vector4f(1, 0, 0, 0), directional.spotDirection);
    EXPECT_EQ(0.0f, directional.quadraticAttenuation);

    // Moving the transform is enough: the light is told of it without any call on the light
    // itself.
    transform->SetPosition(Vector3f(0, 0, 0));
    EXPECT_FALSE(light.IsVertexLightDataValid()) << "a move invalidates the record";
    light.SetType(kLightSpot);
    const VertexLightData& spot = light.GetVertexLightData();
    EXPECT_EQ(Vector4f(0, 0, 0, 1), spot.position);
    EXPECT_EQ(Vector4f(0, 0, 1, 0), spot.spotDirection);
    // The default angle, where the point light had -1 to say that it has no cone.
    EXPECT_EQ(30.0f, spot.spotAngle);
}

// The light keeps a copy of its placement. While it is enabled that copy follows the transform;
// while it is disabled the copy goes stale on purpose, and enabling has to bring it up to date.
TEST(LightComponent, EnablingAndMovingRefreshTheCachedPlacement)
{
    ScopedLamp lamp;
    Light& light = lamp.light();
    Transform* transform = lamp.gameObject().QueryComponent<Transform>();
    EXPECT_TRUE(light.IsAddedToManager());

    transform->SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), light.GetWorldPosition()) << "moved while added";

    light.SetEnabled(false);
    EXPECT_FALSE(light.IsAddedToManager());
    EXPECT_FALSE(light.IsInLightManager());
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(-1, light.GetFlareHandle());
    // Moves the transform while the light is not listening, so the old position must still be read
    // from the light and the new one only after it is enabled.
    transform->SetPosition(Vector3f(7, 8, 9));
    EXPECT_EQ(Vector3f(4, 5, 6), light.GetWorldPosition()) << "a disabled light keeps its cached position";

    light.SetEnabled(true);
    EXPECT_EQ(Vector3f(7, 8, 9), light.GetWorldPosition()) << "refreshed when added again";
    Matrix4x4f expected;
    // The matrix is compared with the scale-free one, so a scaled object does not stretch the
    // light's space.
    transform->GetWorldToLocalMatrixNoScale(expected);
    for (int element = 0; element < 16; ++element)
        EXPECT_NEAR(expected.m_Data[element], light.GetWorldToLocalMatrix().m_Data[element], 1e-6f) << element;
}
