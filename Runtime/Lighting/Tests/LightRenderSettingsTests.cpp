// What a light takes from its scene's render settings: the halo's strength (its size and
// brightness) and the flare's strength and fade speed, refreshed in every loaded light when the
// settings change; and the scene's sun the settings find among the lights.
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/Flares/Halo.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"

using namespace LightingTests;

namespace
{
// Render settings and a halo manager in the manager context for the test's duration.
class ScopedSceneSettings
{
public:
    ScopedSceneSettings()
    {
        EnsureLightingClassesRegistered();
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        m_SavedHalos = GetManagerPtrFromContext(ManagerContext::kHaloManager);
        m_Settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        m_Settings->Reset();
        m_Halos = static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager)));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_Halos);
    }
    ~ScopedSceneSettings()
    {
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_SavedSettings);
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_SavedHalos);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Halos);
    }
    ScopedSceneSettings(const ScopedSceneSettings&) = delete;
    ScopedSceneSettings& operator=(const ScopedSceneSettings&) = delete;

    RenderSettings& settings() const { return *m_Settings; }
    const HaloEntry* Halo(int handle) const
    {
        for (const HaloEntry& entry : m_Halos->GetEntries())
            if (entry.handle == handle)
                return &entry;
        return nullptr;
    }

private:
    Object* m_SavedSettings;
    Object* m_SavedHalos;
    RenderSettings* m_Settings;
    HaloManager* m_Halos;
};
// The settings with their sun pointing at the object of the instance ID (0 for none), as a scene
// file that names a sun loads: the sun is the last field of the stored form, a file index that is
// the instance ID itself when no file remaps it, then a path ID.
void StoreSun(RenderSettings& settings, int instanceID)
{
    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(settings);
    ASSERT_GE(bytes.size(), 12u);
    std::memcpy(bytes.data() + bytes.size() - 12, &instanceID, sizeof(instanceID));
    EXPECT_EQ(bytes.size(), TransferTest::ReadValue<false>(bytes, settings));
    ASSERT_EQ(instanceID, settings.GetSunInstanceID());
}
} // namespace

TEST(LightRenderSettings, TheSunIsTheNamedLightElseTheBrightestDirectionalOne)
{
    ScopedSceneSettings scene;
    RenderSettings& settings = scene.settings();
    EXPECT_EQ(nullptr, settings.GetSun()) << "no lights, no sun";
    const SunLight none = settings.GetSunLight();
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), none.color);
    EXPECT_EQ(Vector3f(0, 0, -1), none.direction);

    ScopedLamp dim, bright, point;
    for (ScopedLamp* lamp : {&dim, &bright})
        lamp->light().SetType(kLightDirectional);
    point.light().SetType(kLightPoint);
    point.light().SetIntensity(8.0f);
    dim.light().SetIntensity(0.5f);
    dim.light().SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    bright.light().SetIntensity(2.0f);
    // Turned a quarter back about x: its forward axis (0, 0, -1) then points straight down.
    dim.gameObject().QueryComponent<Transform>()->SetRotation(
        AxisAngleToQuaternion(Vector3f(1, 0, 0), -float(M_PI) / 2.0f));

    struct Case
    {
        const char* name;
        int sunInstanceID;
        const Light* expected;
    };
    const Case cases[] = {
        {"no sun named: the brightest directional light", 0, &bright.light()},
        {"the named sun, dimmer as it is", dim.light().GetInstanceID(), &dim.light()},
        {"a named object that is no light: the brightest", dim.gameObject().GetInstanceID(), &bright.light()},
        {"a named sun that is gone: the brightest", 987654, &bright.light()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreSun(settings, c.sunInstanceID);
        EXPECT_EQ(c.expected, settings.GetSun());
        const SunLight sun = settings.GetSunLight();
        EXPECT_EQ(c.expected->GetFinalColor(), sun.color);
    }
    StoreSun(settings, dim.light().GetInstanceID());
    const SunLight sun = settings.GetSunLight();
    EXPECT_NEAR(0.0f, sun.direction.x, 1e-5f);
    EXPECT_NEAR(-1.0f, sun.direction.y, 1e-5f);
    EXPECT_NEAR(0.0f, sun.direction.z, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, sun.color.r) << "the final colour: colour times intensity";
}

TEST(LightRenderSettings, TheHaloTakesItsSizeAndBrightnessFromTheHaloStrength)
{
    ScopedSceneSettings scene;
    scene.settings().SetHaloStrength(0.8f);
    ScopedLamp lamp;
    Light& light = lamp.light();
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetRange(10.0f);
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());

    // Size: range x strength; colour: the light's colour x the strength in gamma space.
    const struct
    {
        float strength;
        float size;
    } steps[] = {{0.8f, 8.0f}, {0.2f, 2.0f}, {1.0f, 10.0f}};
    for (const auto& step : steps)
    {
        scene.settings().SetHaloStrength(step.strength); // every loaded light follows at once
        const HaloEntry* entry = scene.Halo(light.GetHaloHandle());
        ASSERT_NE(nullptr, entry);
        EXPECT_FLOAT_EQ(step.size, entry->size) << "strength " << step.strength;
        const ColorRGBA32 expected(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f) * LinearToGammaSpace(step.strength));
        EXPECT_EQ(expected.r, entry->color.r) << "strength " << step.strength;
        EXPECT_EQ(expected.g, entry->color.g) << "strength " << step.strength;
        EXPECT_EQ(expected.b, entry->color.b) << "strength " << step.strength;
    }
}

TEST(LightRenderSettings, TheFlareTakesItsStrengthAndFadeSpeedFromTheSettings)
{
    ScopedSceneSettings scene;
    scene.settings().SetFlareStrength(0.4f);
    scene.settings().SetFlareFadeSpeed(5.0f);
    ScopedObject<Flare> flare;
    ScopedLamp lamp;
    lamp.light().SetFlare(flare.get());
    const int handle = lamp.light().GetFlareHandle();
    ASSERT_NE(-1, handle);
    EXPECT_FLOAT_EQ(0.4f, GetFlareManager().GetRecord(handle).brightness);
    EXPECT_FLOAT_EQ(5.0f, GetFlareManager().GetRecord(handle).fadeSpeed);

    scene.settings().SetFlareStrength(0.7f);
    EXPECT_FLOAT_EQ(0.7f, GetFlareManager().GetRecord(handle).brightness) << "a changed strength reaches the light";
    scene.settings().SetFlareFadeSpeed(1.5f);
    EXPECT_FLOAT_EQ(1.5f, GetFlareManager().GetRecord(handle).fadeSpeed) << "a changed fade speed reaches the light";
    lamp.light().SetFlare(PPtr<Flare>());
    EXPECT_EQ(-1, lamp.light().GetFlareHandle());
}
