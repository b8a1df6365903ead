/*
 * Holds the fog, ambient, sky, halo, flare and default reflection values and passes changes on to
 * where they are used. Most setters store the value and then call one push step: ApplyFogParams
 * for the shader constants and fog keywords, UpdateFinalAmbientProbe for the ambient probe,
 * UpdateDefaultReflection for the reflection probes, or ApplyLightChanges for the lights. Loaded
 * data comes in through Transfer, and AwakeFromLoad then carries out these pushes together. The
 * device, the probe manager and the light hooks may each be absent, and the push that needs them
 * is then skipped.
 */
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Settings/LightUpdateHooks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

// The 27 coefficients as "sh[ 0]" .. "sh[26]", as light probes store them.
template<> struct SerializeTraits<SphericalHarmonicsL2> : SerializeTraitsForPlainValue<SphericalHarmonicsL2>
{
    static const char* GetTypeString(const void* = nullptr) { return "SphericalHarmonicsL2"; }
    template<class TransferFunction> static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};

namespace
{
// A static inside a function, so the name is made at its first use and not during static
// initialisation.
const BuiltinName& FogStartName()
{
    static const BuiltinName name("kavri_FogStart");
    return name;
}

bool IsLinear() { return GetActiveColorSpace() == kLinearColorSpace; }

// The colour as the device takes it: linearised in linear colour space.
ColorRGBAf DeviceColor(const ColorRGBAf& color) { return IsLinear() ? GammaToLinearSpaceColor(color) : color; }

Vector4f AsVector(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }

// Gives null until the built-in resource manager is ready. AwakeFromLoad asks again when the
// cookie is unset or not loaded by then.
Texture2D* BuiltinSpotCookie()
{
    if (!IsBuiltinResourceManagerInitialized())
        return nullptr;
    return static_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd"));
}
} // namespace

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_AmbientIntensity(1.0f), m_AmbientMode(kAmbientSkybox), m_HaloStrength(0.5f),
      m_FlareStrength(1.0f), m_FlareFadeSpeed(3.0f), m_Fog(false), m_FogMode(kFogExp2),
      m_FogColor(0.5f, 0.5f, 0.5f, 1.0f), m_LinearFogStart(0.0f), m_LinearFogEnd(300.0f), m_FogDensity(0.01f),
      m_ReflectionIntensity(1.0f), m_DefaultReflectionMode(kReflectionSkybox), m_DefaultReflectionResolution(128),
      m_ReflectionBounces(1)
{
    // Gives the stored probes defined values before SetAmbientProbe compares against them. The
    // final probe stays zero until UpdateFinalAmbientProbe first runs.
    m_AmbientProbe.SetZero();
    m_AmbientProbeInGamma.SetZero();
    m_FinalAmbientProbe.SetZero();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
}

void RenderSettings::InitializeClass()
{
    CreateReflectionProbes();
    // Values stored as m_AmbientSkyboxAmount are read as m_AmbientIntensity. m_Ambient leads to
    // m_AmbientLight, the single colour that Transfer asks for in version 1 data.
    RegisterAllowNameConversionInDerivedTypes("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterAllowNameConversionInDerivedTypes("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
}

void RenderSettings::CleanupClass()
{
    DestroyReflectionProbes();
    // The sky's meshes live in device buffers of their own, released while the device exists.
    if (IsGfxDevice())
        ReleaseSkyboxMeshes(GetGfxDevice());
}

void RenderSettings::SetReflectionIntensity(float intensity)
{
    m_ReflectionIntensity = intensity;
    UpdateDefaultReflection();
}

void RenderSettings::SetDefaultReflectionMode(int mode)
{
    m_DefaultReflectionMode = mode;
    UpdateDefaultReflection();
}

Cubemap* RenderSettings::GetCustomReflection() const { return m_CustomReflection; }

void RenderSettings::SetCustomReflection(Cubemap* cubemap)
{
    m_CustomReflection = cubemap;
    UpdateDefaultReflection();
}

SunLight RenderSettings::GetSunLight() const
{
    // Starts as the record for no sun, which is what the caller gets when the hook is empty. The
    // hook's result can be dropped, as a null light in the record says the same.
    SunLight sun;
    if (GetLightUpdateHooks().findSun != nullptr)
        GetLightUpdateHooks().findSun(m_Sun.GetInstanceID(), sun);
    return sun;
}

// Gives the probes the ID of the custom cubemap in custom mode, else of the one generated from the
// sky, together with the intensity. It has to run after a change of the mode, the intensity or
// either cubemap, or the probes go on with the earlier choice.
void RenderSettings::UpdateDefaultReflection() const
{
    ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return;
    const PPtr<Cubemap>& texture =
        m_DefaultReflectionMode == kReflectionCustom ? m_CustomReflection : m_GeneratedSkyboxReflection;
    probes->SetDefaultReflection(texture.GetInstanceID(), m_ReflectionIntensity);
}

void RenderSettings::PostInitializeClass()
{
    // The built-in textures need the device; a process without one makes them when it has one.
    if (IsGfxDevice())
        CreateBuiltinTextures();
}

void RenderSettings::Reset()
{
    Super::Reset();
    // These repeat the constructor's defaults, and CheckConsistency uses the same numbers as
    // replacements, so a changed default belongs in all three places. The sky material, the sun
    // and the two stored ambient probes are not reset.
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_SpotCookie = BuiltinSpotCookie();
    m_HaloTexture = PPtr<Texture2D>();
    UpdateFinalAmbientProbe();
    m_DefaultReflectionMode = kReflectionSkybox;
    m_AmbientMode = kAmbientSkybox;
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored numbers that are not finite, and modes the fog and ambient code do not know, go back
    // to the defaults with a warning naming the settings; the ranges below then hold (a NaN would
    // pass through the clamps and reach the fog parameters of every shader).
    const float anyFinite = std::numeric_limits<float>::max();
    m_FogDensity = CheckLoadedFloat(*this, "fog density", m_FogDensity, -anyFinite, anyFinite, 0.01f);
    m_HaloStrength = CheckLoadedFloat(*this, "halo strength", m_HaloStrength, -anyFinite, anyFinite, 0.5f);
    m_LinearFogStart = CheckLoadedFloat(*this, "linear fog start", m_LinearFogStart, -anyFinite, anyFinite, 0.0f);
    m_LinearFogEnd = CheckLoadedFloat(*this, "linear fog end", m_LinearFogEnd, -anyFinite, anyFinite, 300.0f);
    m_AmbientIntensity = CheckLoadedFloat(*this, "ambient intensity", m_AmbientIntensity, -anyFinite, anyFinite, 1.0f);
    m_ReflectionIntensity =
        CheckLoadedFloat(*this, "reflection intensity", m_ReflectionIntensity, -anyFinite, anyFinite, 1.0f);
    m_FlareStrength = CheckLoadedFloat(*this, "flare strength", m_FlareStrength, -anyFinite, anyFinite, 1.0f);
    m_FlareFadeSpeed = CheckLoadedFloat(*this, "flare fade speed", m_FlareFadeSpeed, -anyFinite, anyFinite, 3.0f);
    // The range runs from linear (1) to exp2 (3), which the keyword table in ApplyFogParams relies
    // on. Fog is switched off by m_Fog, so the mode keeps its value meanwhile.
    m_FogMode = CheckLoadedInt(*this, "fog mode", m_FogMode, kFogLinear, kFogExp2, kFogExp2);
    m_AmbientMode =
        CheckLoadedInt(*this, "ambient mode", m_AmbientMode, kAmbientSkybox, kAmbientCustom, kAmbientSkybox);
    m_DefaultReflectionMode = CheckLoadedInt(*this, "default reflection mode", m_DefaultReflectionMode,
                                             kReflectionSkybox, kReflectionCustom, kReflectionSkybox);
    // Works on finite numbers, as the checks above have run: a density of 5 becomes 1.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // The linear range has to run forwards. An end at or before the start moves to 0.01 past it:
    // start 50 and end 20 give an end of 50.01.
    if (m_LinearFogStart + 0.01f > m_LinearFogEnd)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateDefaultReflection();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    // Puts the attenuation texture into the default pass context, where passes find it under
    // _LightTextureB0. Without a texture the property is left as it is.
    if (context.properties != nullptr)
    {
        static const Tintral::FastPropertyName kLightTextureB0("_LightTextureB0");
        if (Texture2D* attenuation = GetAttenuationTexture())
            context.properties->SetTexture(kLightTextureB0, attenuation);
    }
    // An ID of 0 is an unset reference. A cookie that is set but not loaded at this point is
    // replaced by the built-in one as well.
    if (m_SpotCookie.GetInstanceID() == 0 || m_SpotCookie.GetIfLoaded() == nullptr)
        m_SpotCookie = BuiltinSpotCookie();
    // These three pushes bring the loaded values to the final probe, the shaders and the halo
    // property; Transfer itself only fills the fields.
    UpdateFinalAmbientProbe();
    ApplyFogParams();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Lights loaded with the settings set themselves up when they awake; a change in place
    // reaches the lights already there.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyLightChanges(kLightsUpdateAll);
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    ApplyLightChanges(kLightsUpdateHalo);
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ApplyLightChanges(kLightsUpdateFlare);
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    ApplyLightChanges(kLightsUpdateFlare);
}

void RenderSettings::ApplyLightChanges(LightsUpdateType type) const
{
    if (GetLightUpdateHooks().applyLightChanges != nullptr)
        GetLightUpdateHooks().applyLightChanges(type);
}

// --- Fog ---

void RenderSettings::SetUseFog(bool fog)
{
    // Each fog setter ends in ApplyFogParams, because shaders read the pushed constants and
    // keywords and not these fields.
    m_Fog = fog;
    ApplyFogParams();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFogParams();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFogParams();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFogParams();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFogParams();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFogParams();
}

// The fogged share at a distance, from 0 for none towards 1 for full fog. It uses the squared
// exponential formula whatever the mode: density 0.01 at distance 100 gives 1 - exp(-1), about
// 0.63.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

// Works out one set of fog values, sends them to the device when there is one, and then selects
// the matching keyword. The global fog mode and the keywords are set without a device too.
void RenderSettings::ApplyFogParams() const
{
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    SetShaderGlobalFogMode(mode);
    float start = m_LinearFogStart, end = m_LinearFogEnd, density = m_FogDensity;
    Vector4f params(0, 0, 0, 0);
    if (mode == kFogDisabled)
    {
        // With fog off, density and params are 0 and the range lies far away, so a shader working
        // from start and end sees fog begin only at 10000.
        start = 10000.0f;
        end = 20000.0f;
        density = 0.0f;
    }
    else
    {
        // Only linear mode has a range; the others get 0 here and so an inverse of 0.
        const float range = mode == kFogLinear ? float(double(end) - double(start)) : 0.0f;
        // A range within 0.0001 of zero gives an inverse of 0 instead of a huge or infinite
        // number.
        const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        // Both are filled in each active mode, linear included. Density 0.01 gives about 0.0120
        // and 0.0144.
        params.x = density * 1.2011224f;
        params.y = density * 1.4426950f;
        if (mode == kFogLinear)
        {
            // With these two, z * distance + w equals (end - distance) / (end - start): 1 at the
            // start and 0 at the end. Start 0 and end 300 give z = -1/300 and w = 1, so distance
            // 150 gives 0.5.
            params.z = -inverse;
            params.w = end * inverse;
        }
    }
    if (IsGfxDevice())
    {
        static const BuiltinName kFogEnd("kavri_FogEnd"), kFogDensity("kavri_FogDensity"),
            kFogParams("kavri_FogParams"), kFogColor("kavri_FogColor");
        GfxDevice& device = GetGfxDevice();
        // Each single number fills all four components, so a shader may read it from any of them.
        SetBuiltinVector(device, FogStartName(), Vector4f(start, start, start, start));
        SetBuiltinVector(device, kFogEnd, Vector4f(end, end, end, end));
        SetBuiltinVector(device, kFogDensity, Vector4f(density, density, density, density));
        SetBuiltinVector(device, kFogParams, params);
        SetBuiltinVector(device, kFogColor, AsVector(DeviceColor(m_FogColor)));
    }
    // Ordered like the modes, linear 1, exp 2 and exp2 3, which is why mode - 1 is the index
    // below. Being static, the keywords are created once.
    static const int kFogKeywords[3] = {CreateShaderKeyword("FOG_LINEAR"), CreateShaderKeyword("FOG_EXP"),
                                        CreateShaderKeyword("FOG_EXP2")};
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    // All three go off first, so the keyword of an earlier mode does not stay on beside the new
    // one.
    for (int keyword : kFogKeywords)
        keywords.Disable(keyword);
    if (mode >= kFogLinear && mode <= kFogExp2)
        keywords.Enable(kFogKeywords[mode - 1]);
}

// --- Ambient ---

void RenderSettings::SetAmbientSkyColor(const ColorRGBAf& color)
{
    // Each ambient setter rebuilds the final probe, since that is a stored result and not worked
    // out when read. The colours themselves go to the device in SetupAmbient.
    m_AmbientSkyColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientEquatorColor(const ColorRGBAf& color)
{
    m_AmbientEquatorColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientGroundColor(const ColorRGBAf& color)
{
    m_AmbientGroundColor = color;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientIntensity(float intensity)
{
    m_AmbientIntensity = intensity;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientMode(int mode)
{
    m_AmbientMode = mode;
    UpdateFinalAmbientProbe();
}

void RenderSettings::SetAmbientLightOld(const ColorRGBAf& color)
{
    // With three equal colours the differences in UpdateFinalAmbientProbe are 0, so even trilight
    // mode gives an even light. The mode is not changed.
    m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = color;
    UpdateFinalAmbientProbe();
}

const SphericalHarmonicsL2& RenderSettings::GetAmbientProbe() const
{
    // The two stored probes describe the ambient light for the two colour spaces; the active space
    // picks one.
    return IsLinear() ? m_AmbientProbe : m_AmbientProbeInGamma;
}

void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& linear, const SphericalHarmonicsL2& gamma)
{
    // Differences up to 0.00001 count as equal. The rebuild is skipped only when all coefficients
    // of both probes match, and the loop stops at the first that does not.
    bool same = true;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount && same; ++i)
        same = std::fabs(linear.sh[i] - m_AmbientProbe.sh[i]) <= 1e-5f &&
               std::fabs(gamma.sh[i] - m_AmbientProbeInGamma.sh[i]) <= 1e-5f;
    if (same)
        return;
    m_AmbientProbe = linear;
    m_AmbientProbeInGamma = gamma;
    UpdateFinalAmbientProbe();
}

// Builds the final probe from zero in one of two ways. Custom mode, and skybox mode with a sky
// material, take the stored probe times the intensity; the other cases build a probe from the
// ambient colours. Skybox mode without a material therefore behaves like flat mode and uses the
// sky colour alone.
void RenderSettings::UpdateFinalAmbientProbe()
{
    const bool hasSkybox = GetSkyboxMaterial() != nullptr;
    m_FinalAmbientProbe.SetZero();
    if ((m_AmbientMode == kAmbientSkybox && hasSkybox) || m_AmbientMode == kAmbientCustom)
    {
        // The intensity is kept in gamma space, so in linear colour space it is converted before
        // it scales the linear probe.
        const float k = IsLinear() ? GammaToLinearSpace(m_AmbientIntensity) : m_AmbientIntensity;
        m_FinalAmbientProbe.AddWeighted(IsLinear() ? m_AmbientProbe : m_AmbientProbeInGamma, k);
        return;
    }
    // Scaled first and converted after. The conversion is not proportional, so the other order
    // would give different colours in linear space.
    const ColorRGBAf sky = DeviceColor(m_AmbientSkyColor * m_AmbientIntensity);
    ColorRGBAf equator = DeviceColor(m_AmbientEquatorColor * m_AmbientIntensity);
    ColorRGBAf ground = DeviceColor(m_AmbientGroundColor * m_AmbientIntensity);
    // Flat light is the trilight case with three equal colours, so the steps below need no branch
    // of their own.
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
        equator = ground = sky;
    // The equator colour comes evenly from all directions, and the lights along +Y and -Y add what
    // sky and ground differ from it. A difference is negative where the equator is brighter; in
    // flat mode both are 0 and only the even part remains.
    m_FinalAmbientProbe.AddAmbient(equator);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0, 1, 0), sky - equator);
    m_FinalAmbientProbe.AddDirectionalLight(Vector3f(0, -1, 0), ground - equator);
}

ColorRGBAf RenderSettings::GetFlatAmbientColor() const { return m_AmbientSkyColor * m_AmbientIntensity; }

ColorRGBAf RenderSettings::GetFFAmbientDeviceColor() const
{
    // Halved after the conversion, so this is half of what SetupAmbient sends as kavri_AmbientSky.
    return DeviceColor(m_AmbientSkyColor * m_AmbientIntensity) * 0.5f;
}

// Sends the fixed-function ambient and the three colours without looking at the mode: in flat mode
// the equator and ground constants still carry their own colours, and only the final probe
// replaces them. The ambient setters do not call this, so a changed colour reaches these constants
// at the next call.
void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    static const BuiltinName kSky("kavri_AmbientSky"), kEquator("kavri_AmbientEquator"), kGround("kavri_AmbientGround");
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf fixedFunction = GetFFAmbientDeviceColor();
    const float ambient[4] = {fixedFunction.r, fixedFunction.g, fixedFunction.b, fixedFunction.a};
    device.SetAmbient(ambient);
    SetBuiltinVector(device, kSky, AsVector(DeviceColor(m_AmbientSkyColor * m_AmbientIntensity)));
    SetBuiltinVector(device, kEquator, AsVector(DeviceColor(m_AmbientEquatorColor * m_AmbientIntensity)));
    SetBuiltinVector(device, kGround, AsVector(DeviceColor(m_AmbientGroundColor * m_AmbientIntensity)));
}

// --- Skybox, halos, reflection ---

Kavri::Material* RenderSettings::GetSkyboxMaterial() const
{
    // The ID is tested first, so an unset reference gives null without being resolved.
    return m_SkyboxMaterial.GetInstanceID() != 0 ? static_cast<Kavri::Material*>(m_SkyboxMaterial) : nullptr;
}

void RenderSettings::SetSkyboxMaterial(Kavri::Material* material)
{
    m_SkyboxMaterial = material;
    m_SkyMaterialSet = true;
    // Only a sky that is gone clears the generated reflection; with another material the earlier
    // one stays in place here.
    if (GetSkyboxMaterial() == nullptr)
    {
        // The sky is gone: so is the reflection generated from it, also for the probes.
        m_GeneratedSkyboxReflection = PPtr<Cubemap>();
        UpdateDefaultReflection();
    }
    // In skybox mode the choice between probe and colours depends on having a sky, so the ambient
    // is rebuilt after the material is stored.
    UpdateFinalAmbientProbe();
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    return m_SpotCookie.GetInstanceID() != 0 ? static_cast<Texture2D*>(m_SpotCookie) : nullptr;
}

void RenderSettings::ApplyHaloTexture() const
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (context.properties == nullptr)
        return;
    static const Tintral::FastPropertyName kHaloFalloff("_HaloFalloff");
    Texture2D* halo = m_HaloTexture.GetInstanceID() != 0 ? static_cast<Texture2D*>(m_HaloTexture) : nullptr;
    // Falls back on GetHaloTexture when the settings name no halo. If that gives null too, the
    // property keeps the texture it had.
    if (halo == nullptr)
        halo = GetHaloTexture();
    if (halo != nullptr)
        context.properties->SetTexture(kHaloFalloff, halo);
}

void RenderSettings::SetReflectionBounces(int bounces)
{
    m_ReflectionBounces = bounces;
    // Brings the count into 1 to 5, so 9 becomes 5. The check covers the other settings as well.
    CheckConsistency();
}

void RenderSettings::SetDefaultReflectionResolution(int resolution)
{
    m_DefaultReflectionResolution = resolution;
    // Raises a resolution below 2 to 2.
    CheckConsistency();
}

// Transfers the current layout, then brings older data up to date. The version tests stand in
// rising order and build on each other: version 1 data passes through all four, and its first step
// sets the flat mode that the later ones test.
template<class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Fog, "m_Fog");
    // Pads after the bool, so that the colour starts at an aligned position.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_AmbientProbeInGamma, "m_AmbientProbeInGamma");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");

    // Older layouts: one ambient colour in flat mode, no gamma probe, intensities in gamma space.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
        m_AmbientMode = kAmbientFlat;
    }
    // Up to version 2 there was a single probe. Copying it gives GetAmbientProbe the same
    // coefficients in either colour space.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_AmbientProbeInGamma = m_AmbientProbe;
    // Flat mode reads the sky colour, while data up to version 4 kept the flat colour in the
    // equator field. Version 1 data is unchanged by this, as its three colours are already equal.
    if (transfer.IsVersionSmallerOrEqual(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    // Intensities up to version 5 are turned into gamma values. For ambient this happens only in
    // linear colour space and outside trilight mode, and UpdateFinalAmbientProbe turns the value
    // back when it scales a probe. The reflection intensity is converted in either colour space.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        if (m_AmbientMode != kAmbientTrilight && IsLinear())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_POSTINIT(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

RenderSettings* GetRenderSettingsPtr()
{
    // Another class of object in this slot gives null, as the class ID is compared before the
    // cast.
    Object* object = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    return object != nullptr && object->GetClassID() == ClassID(RenderSettings) ? static_cast<RenderSettings*>(object)
                                                                                : nullptr;
}
