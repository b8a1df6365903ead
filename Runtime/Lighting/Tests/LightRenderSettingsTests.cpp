// What a light takes from its scene's render settings: the halo's strength (its size and
// brightness) and the flare's strength and fade speed, refreshed in every loaded light when the
// settings change.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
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
} // namespace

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
