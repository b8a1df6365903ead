#pragma once
// The render settings (class 104, a level game manager: one per loaded scene, manager-context
// slot 19): fog, ambient lighting, the skybox material, halo and flare strengths, the default
// spot cookie and halo texture, the default reflection and an explicit sun.
//
// The values become device state at once: every fog setter rewrites the fog built-in vectors,
// the fog keywords and the process-wide fog mode passes read; every ambient setter recomputes
// the final ambient probe the render loops give objects without light probes. The ambient
// built-in vectors and the fixed-function ambient colour are uploaded by SetupAmbient, once per
// forward camera render.
//
// The sky's light can be made at run time: CalculateAmbientProbeFromSkybox projects the sky
// material into the stored probes, and the reflection generated from the sky (made by the render
// loops, which draw it into a cube) becomes the default reflection. TakeSkyChange tells the render
// loops once that the sky changed since they last asked: another material was set, or the sky
// material's values changed.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"

class Cubemap;
class Light;
class Texture2D;
namespace Kavri
{
class Material;
}

class RenderSettings : public LevelGameManager
{
    REGISTER_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(RenderSettings)

public:
    enum AmbientMode
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4
    };
    enum FogMode
    {
        kFogDisabled = 0,
        kFogLinear = 1,
        kFogExp = 2,
        kFogExp2 = 3
    };
    // What ApplyLightChanges refreshes in every loaded light.
    enum LightsUpdateType
    {
        kLightsUpdateAll = 0,  // the cookie set-up, the halo and the flare
        kLightsUpdateHalo = 1, // the halo only
        kLightsUpdateFlare = 2 // the flare only
    };
    enum DefaultReflectionMode
    {
        kReflectionSkybox = 0,
        kReflectionCustom = 1
    };

    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    // Field renames of older files; the built-in default textures, made once for the process.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // --- Fog (each setter runs ApplyFogParams; none clamps) ---
    bool GetUseFog() const { return m_Fog; }
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetUseFog(bool fog);
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    // The fog amount at a distance: 1 - exp(-(density x distance)^2) while fog is on, else 0.
    float CalcFogFactor(float distance) const;
    // The effective mode (the process-wide fog mode passes read), the fog built-in vectors
    // "kavri_FogStart", "kavri_FogEnd", "kavri_FogDensity", "kavri_FogParams" (density / sqrt(ln 2),
    // density / ln 2, and for linear fog -1 / range and end / range) and "kavri_FogColor"
    // (linearised in linear colour space), and the keywords "FOG_LINEAR", "FOG_EXP", "FOG_EXP2".
    // Mode 0 or fog off: start 10000, end 20000, density 0.
    void ApplyFogParams() const;

    // --- Ambient (each setter recomputes the final probe) ---
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    int GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientSkyColor(const ColorRGBAf& color);
    void SetAmbientEquatorColor(const ColorRGBAf& color);
    void SetAmbientGroundColor(const ColorRGBAf& color);
    void SetAmbientIntensity(float intensity);
    void SetAmbientMode(int mode);
    // One colour into all three.
    void SetAmbientLightOld(const ColorRGBAf& color);
    // The stored probe of the active colour space.
    const SphericalHarmonicsL2& GetAmbientProbe() const;
    // Both stored probes; nothing changes when every coefficient is within 1e-5 of the stored.
    void SetAmbientProbe(const SphericalHarmonicsL2& linear, const SphericalHarmonicsL2& gamma);
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { SetAmbientProbe(probe, probe); }
    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }
    void UpdateFinalAmbientProbe();
    // The sky colour times the intensity.
    ColorRGBAf GetFlatAmbientColor() const;
    // The device sky colour (linearised in linear colour space) times 0.5.
    ColorRGBAf GetFFAmbientDeviceColor() const;
    // The fixed-function ambient colour and the three ambient built-in vectors ("kavri_AmbientSky",
    // "kavri_AmbientEquator", "kavri_AmbientGround").
    void SetupAmbient() const;

    // --- Skybox, halos, flares, reflection ---
    Kavri::Material* GetSkyboxMaterial() const;
    // Removing the sky (null) also drops the reflection generated from it and hands the probes
    // the default reflection again. Any set counts as a change of the sky (TakeSkyChange).
    void SetSkyboxMaterial(Kavri::Material* material);
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    // Each setter refreshes the loaded lights' halos (strength) or flares (flare values).
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    Texture2D* GetDefaultSpotCookie() const;
    // Every loaded light refreshes what reads these settings (through the lighting layer's hook).
    void ApplyLightChanges(LightsUpdateType type) const;
    // "_HaloFalloff" of the global sheet: the halo texture, else the built-in one.
    void ApplyHaloTexture() const;
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float intensity);
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    void SetReflectionBounces(int bounces);
    int GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int resolution);
    int GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    void SetDefaultReflectionMode(int mode);
    // The cubemap the default reflection is in custom mode (null for none); setting it hands
    // the default reflection to the probes again.
    Cubemap* GetCustomReflection() const;
    void SetCustomReflection(Cubemap* cubemap);
    // The default reflection (the custom cubemap or the one generated from the sky) and its
    // intensity, handed to the reflection-probe manager.
    void UpdateDefaultReflection() const;
    // The reflection generated from the sky (null for none). Setting it hands the default
    // reflection to the probes again; the clean-up only forgets it (the reason says why, for
    // the reader of the call), and the caller hands the default reflection on when it is done.
    Cubemap* GetGeneratedSkyboxReflection() const;
    void SetGeneratedSkyboxReflection(Cubemap* cubemap);
    void CleanupGeneratedSkyboxReflection(const char* reason);

    // --- The sky's light at run time ---
    // In skybox ambient mode with a sky: both stored probes projected from the sky at 128 texels
    // a face (linear and gamma); otherwise, or when the sky cannot be drawn, only the final probe
    // is recomputed from what is stored.
    void CalculateAmbientProbeFromSkybox();
    // True once after the sky changed: a material set (SetSkyboxMaterial), or the values of the
    // sky material (its shader, colours, floats, textures) differ from those of the last call.
    // The first call takes the sky as it is: what the scene was saved with stays.
    bool TakeSkyChange();
    // The sun's instance ID (0 for none): the light system resolves it.
    int GetSunInstanceID() const { return m_Sun.GetInstanceID(); }
    // The explicit sun when it resolves to a light, else the brightest directional light; with
    // its final colour and direction (no light: colour zero, direction (0, 0, -1)).
    SunLight GetSunLight() const;
    const Light* GetSun() const { return GetSunLight().light; }

private:
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    SphericalHarmonicsL2 m_AmbientProbeInGamma;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    SphericalHarmonicsL2 m_FinalAmbientProbe;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Kavri::Material> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Object> m_Sun;

    // Not serialized: the sky as TakeSkyChange last saw it, and a material set since.
    uint64_t m_SkyFingerprint = 0;
    bool m_HasSkyFingerprint = false;
    bool m_SkyMaterialSet = false;
};

// The scene's render settings, or null before a scene is loaded.
RenderSettings* GetRenderSettingsPtr();
