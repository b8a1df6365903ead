/*
 * Keeps the list of quality levels, brings their stored numbers into range and pushes the current
 * level's values to the textures, the LOD group manager and the device's present settings. Loaded
 * data comes in through Transfer, is put right by CheckConsistency and takes effect in
 * AwakeFromLoad; a change of level goes through SetCurrentIndex to ApplySettings. GetCurrent
 * indexes the list without a check, so the list must hold a level and m_CurrentQuality must point
 * into it, which EnsureCurrentLevel restores. The setters edit the current level in place, and
 * some then apply it again.
 */
#include "Runtime/Rendering/Settings/QualitySettings.h"

#include <algorithm>
#include <limits>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Textures/Texture.h"

namespace
{
int ClampInt(int value, int low, int high) { return std::min(std::max(value, low), high); }
float ClampUnit(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

// 1, 2 or 4: 3 becomes 2.
int ClampToOneTwoFour(int value)
{
    // Clamping first turns 0 into 1 and 9 into 4, which leaves 3 as the only value to replace.
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}

const char* const kDefaultLevelNames[QualitySettings::kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                             "Good",    "Beautiful", "Fantastic"};
} // namespace

template<class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation");
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    // Pads after the four bools, so that the int that follows starts at an aligned position in the
    // stored data.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Align();
    // Version 1 stored a bool in place of the count: true becomes 1 and false 0. This overwrites
    // vSyncCount, so it has to come after the transfer of that field above.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
}
INSTANTIATE_TEMPLATE_TRANSFER(QualitySetting)

void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = ClampInt(shadows, 0, 2);
    shadowResolution = ClampInt(shadowResolution, 0, 3);
    shadowProjection = ClampInt(shadowProjection, 0, 1);
    shadowCascades = ClampToOneTwoFour(shadowCascades);
    // Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
    if (antiAliasing < 2)
        antiAliasing = 0;
    else if (antiAliasing < 4)
        antiAliasing = 2;
    else if (antiAliasing < 8)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    shadowDistance = std::max(shadowDistance, 0.0f);
    blendWeights = ClampToOneTwoFour(blendWeights);
    textureQuality = ClampInt(textureQuality, 0, 10);
    anisotropicTextures = ClampInt(anisotropicTextures, 0, 3);
    vSyncCount = ClampInt(vSyncCount, 0, 2);
    // Written as a negated test so that a NaN, for which the comparison is false, also becomes 0.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = ClampInt(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0), m_AppliedLODBias(1.0f),
      m_AppliedMaximumLODLevel(0)
{
    // The list needs a level from the start, as GetCurrent reads entry 0 before anything is loaded
    // or reset.
    m_QualitySettings.push_back(GetDefaultLevel(kGood));
}

// Copies one row of the table into a new level. Fields without a column, such as the shadow
// projection, the cascade splits and the maximum LOD level, keep the defaults of QualitySetting.
QualitySetting QualitySettings::GetDefaultLevel(DefaultLevel level)
{
    struct Values
    {
        int pixelLights, shadows, resolution, cascades;
        float distance;
        int weights, textures, aniso, aa, vsync;
        bool soft;
        // One column serves three flags that are equal within each level: soft vegetation,
        // realtime reflection probes and billboards facing the camera position.
        bool vegetationProbesBillboards;
        float lodBias;
        int budget;
    };
    static const Values kValues[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    // The row is taken without a range check, so level must be below kDefaultLevelCount. kGood (3)
    // picks the fourth row: 2 pixel lights, shadow distance 40 and LOD bias 1.0.
    const Values& v = kValues[level];
    QualitySetting setting;
    setting.name = kDefaultLevelNames[level];
    setting.pixelLightCount = v.pixelLights;
    setting.shadows = v.shadows;
    setting.shadowResolution = v.resolution;
    setting.shadowCascades = v.cascades;
    setting.shadowDistance = v.distance;
    setting.blendWeights = v.weights;
    setting.textureQuality = v.textures;
    setting.anisotropicTextures = v.aniso;
    setting.antiAliasing = v.aa;
    setting.vSyncCount = v.vsync;
    setting.softParticles = v.soft;
    setting.softVegetation = v.vegetationProbesBillboards;
    setting.realtimeReflectionProbes = v.vegetationProbesBillboards;
    setting.billboardsFaceCameraPosition = v.vegetationProbesBillboards;
    setting.lodBias = v.lodBias;
    setting.particleRaycastBudget = v.budget;
    return setting;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (int level = 0; level < kDefaultLevelCount; ++level)
        m_QualitySettings.push_back(GetDefaultLevel(DefaultLevel(level)));
    // Index 5, the last of the six levels pushed above.
    m_CurrentQuality = kFantastic;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    for (QualitySetting& level : m_QualitySettings)
    {
        // Runs before the clamp, which has no upper limit for the distance: an infinite shadow
        // distance goes back to 15 here, while Clamp alone would keep it.
        CheckLevelNumbers(level);
        level.Clamp();
    }
    EnsureCurrentLevel();
}

// Stored numbers of a level that the shadow cascades cannot work with (not finite, or splits
// outside [0, 1]) go back to the defaults, with a warning naming the settings and the level; a NaN
// would otherwise pass through the clamps into every shadow-casting light's cascades.
void QualitySettings::CheckLevelNumbers(QualitySetting& level) const
{
    // With the whole finite range as bounds, only infinities and NaN are replaced. A negative
    // shadow distance or LOD bias passes here and is raised to 0 by Clamp.
    const float anyFinite = std::numeric_limits<float>::max();
    // Replacements come from a plain QualitySetting and not from the preset of the same name: a
    // bad LOD bias becomes 0.3 even in the level called Fantastic.
    const QualitySetting defaults;
    auto check = [&](const char* what, float value, float minimum, float maximum, float replacement) {
        const KavriStr named = Format("%s of level '%s'", what, level.name.c_str());
        return CheckLoadedFloat(*this, named.c_str(), value, minimum, maximum, replacement);
    };
    level.shadowDistance =
        check("shadow distance", level.shadowDistance, -anyFinite, anyFinite, defaults.shadowDistance);
    level.lodBias = check("LOD bias", level.lodBias, -anyFinite, anyFinite, defaults.lodBias);
    level.shadowCascade2Split =
        check("two-cascade split", level.shadowCascade2Split, 0.0f, 1.0f, defaults.shadowCascade2Split);
    // Each split is replaced on its own, so one bad number leaves the other two as stored.
    for (int i = 0; i < 3; ++i)
        level.shadowCascade4Split[i] =
            check("four-cascade split", level.shadowCascade4Split[i], 0.0f, 1.0f, defaults.shadowCascade4Split[i]);
    // Clamp does not touch the budget, so its lower bound is kept here: a negative one becomes 4.
    const KavriStr budget = Format("particle raycast budget of level '%s'", level.name.c_str());
    level.particleRaycastBudget = CheckLoadedInt(*this, budget.c_str(), level.particleRaycastBudget, 0,
                                                 std::numeric_limits<int>::max(), defaults.particleRaycastBudget);
}

void QualitySettings::EnsureCurrentLevel()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevel(kGood));
    // Follows the push, when the count is at least 1 and the upper bound cannot be negative. With
    // six levels a stored index of 9 becomes 5.
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, GetQualitySettingsCount() - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored data may hold no level at all: the current level must still exist.
    EnsureCurrentLevel();
    // A previous index of -1 means there is no earlier level to compare with: the values are
    // applied and the result is false.
    ApplySettings(-1, false);
}

std::vector<KavriStr> QualitySettings::GetQualitySettingsNames() const
{
    std::vector<KavriStr> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetQualitySettings(const std::vector<QualitySetting>& levels, int current)
{
    m_QualitySettings = levels;
    m_CurrentQuality = current;
    // Levels and index are stored as given and brought into range here. The method does not call
    // ApplySettings, so the textures and the device are not told of the new level at this point.
    CheckConsistency();
}

bool QualitySettings::SetCurrentIndex(int index, bool applyExpensive)
{
    index = ClampInt(index, 0, GetQualitySettingsCount() - 1);
    // Saved before the overwrite, because ApplySettings compares the earlier level with the new
    // one.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = index;
    return ApplySettings(previous, applyExpensive);
}

void QualitySettings::SelectPreferredLevel(int preference)
{
    // A preference beyond the list still selects a level: 8 with six levels gives index 5.
    m_CurrentQuality = ClampInt(preference, 0, GetQualitySettingsCount() - 1);
    ApplySettings(-1, false);
}

// Pushes the current level's values out on each call, even when the level stays the same. The
// result concerns only anti-aliasing and vertical sync, and only when applyExpensive is set and
// previous names a level in the list.
bool QualitySettings::ApplySettings(int previous, bool applyExpensive)
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisoLimit(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    m_AppliedLODBias = level.lodBias;
    int maximumLOD = level.maximumLODLevel;
    // With IsWorldPlaying set, the limit cannot fall below the stripped level: a level's 0 with 2
    // stripped gives 2. Otherwise the level's own number is used.
    if (Kavri::IsWorldPlaying)
        maximumLOD = std::max(maximumLOD, int(m_StrippedMaximumLODLevel));
    m_AppliedMaximumLODLevel = maximumLOD;
    GetLODGroupManager().SetLODBias(level.lodBias);
    GetLODGroupManager().SetMaximumLOD(maximumLOD);
    // What the device presents with follows the level.
    SetPresentVSyncCount(level.vSyncCount);
    SetPresentAntiAliasing(level.antiAliasing);
    if (!applyExpensive || previous < 0 || previous >= GetQualitySettingsCount())
        return false;
    // From Simple (anti-aliasing 0, sync 0) to Good (0 and 1) the result is true; from Beautiful
    // to Fantastic, both 2 and 1, it is false.
    const QualitySetting& before = m_QualitySettings[size_t(previous)];
    return before.antiAliasing != level.antiAliasing || before.vSyncCount != level.vSyncCount;
}

// The setters from here to the macro only write the field, as ApplySettings pushes none of these
// values.
void QualitySettings::SetPixelLightCount(int count) { Current().pixelLightCount = count; }
void QualitySettings::SetShadowProjection(int projection) { Current().shadowProjection = ClampInt(projection, 0, 1); }
void QualitySettings::SetShadowCascades(int cascades)
{
    // A count of 3 gives 2 cascades, and 7 gives 4.
    Current().shadowCascades = ClampToOneTwoFour(cascades <= 0 ? 1 : cascades);
}
void QualitySettings::SetShadowDistance(float distance) { Current().shadowDistance = std::max(distance, 0.0f); }
void QualitySettings::SetShadowCascade2Split(float split) { Current().shadowCascade2Split = ClampUnit(split); }
void QualitySettings::SetShadowCascade4Split(const Vector3f& splits)
{
    Current().shadowCascade4Split = Vector3f(ClampUnit(splits.x), ClampUnit(splits.y), ClampUnit(splits.z));
}
void QualitySettings::SetSoftVegetation(bool enabled) { Current().softVegetation = enabled; }
void QualitySettings::SetRealtimeReflectionProbes(bool enabled) { Current().realtimeReflectionProbes = enabled; }
void QualitySettings::SetBillboardsFaceCameraPosition(bool enabled)
{
    Current().billboardsFaceCameraPosition = enabled;
}

// Makes a setter that returns early when the value is unchanged, else stores it as given and lets
// ReapplyCheapSettings bring it into range and push the level out. SetMasterTextureLimit(12) thus
// ends with 10 stored. The early test compares with that stored 10, so passing 12 again runs the
// whole path again.
#define KAVRI_QUALITY_CHEAP_SETTER(NAME, TYPE, FIELD) \
    void QualitySettings::NAME(TYPE value) \
    { \
        if (Current().FIELD == value) \
            return; \
        Current().FIELD = value; \
        ReapplyCheapSettings(); \
    }
KAVRI_QUALITY_CHEAP_SETTER(SetMasterTextureLimit, int, textureQuality)
KAVRI_QUALITY_CHEAP_SETTER(SetAnisotropicTextures, int, anisotropicTextures)
KAVRI_QUALITY_CHEAP_SETTER(SetLODBias, float, lodBias)
KAVRI_QUALITY_CHEAP_SETTER(SetMaximumLODLevel, int, maximumLODLevel)
KAVRI_QUALITY_CHEAP_SETTER(SetParticleRaycastBudget, int, particleRaycastBudget)
KAVRI_QUALITY_CHEAP_SETTER(SetBlendWeights, int, blendWeights)
#undef KAVRI_QUALITY_CHEAP_SETTER

bool QualitySettings::SetVSyncCount(int count)
{
    if (Current().vSyncCount == count)
        return false;
    Current().vSyncCount = count;
    // Comes before the push, so the device gets the clamped count: 5 arrives as 2.
    CheckConsistency();
    SetPresentVSyncCount(Current().vSyncCount);
    return true;
}

bool QualitySettings::SetAntiAliasing(int samples)
{
    if (Current().antiAliasing == samples)
        return false;
    Current().antiAliasing = samples;
    CheckConsistency();
    // Reads the level again instead of using samples, since the check may have rounded it: 6 is
    // presented as 4.
    SetPresentAntiAliasing(Current().antiAliasing);
    return true;
}

// Transfers the current layout first, then converts older data. Up to version 4 there was a
// default level index for each platform, and up to version 3 the six levels were separate fields,
// each under its level's name.
template<class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    if (transfer.IsVersionSmallerOrEqual(4))
    {
        // All four indices are transferred, but only standalone goes on to become the current
        // level.
        int32_t standalone = 3, browserPlugin = 3, mobile = 2, editor = 3;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(browserPlugin, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            std::vector<QualitySetting> levels;
            for (int level = 0; level < kDefaultLevelCount; ++level)
            {
                // Each level starts as its preset, and the stored fields are then read over it.
                levels.push_back(GetDefaultLevel(DefaultLevel(level)));
                transfer.Transfer(levels.back(), kDefaultLevelNames[level]);
                // Data up to version 2 gets projection 0 in place of the default 1.
                if (transfer.IsVersionSmallerOrEqual(2))
                    levels.back().shadowProjection = 0;
            }
            m_QualitySettings = levels;
        }
        m_CurrentQuality = standalone;
        // Names are assigned by position, which fits only a list of exactly six levels; a list of
        // four keeps its own names.
        if (m_QualitySettings.size() == kDefaultLevelCount)
            for (int level = 0; level < kDefaultLevelCount; ++level)
                m_QualitySettings[size_t(level)].name = kDefaultLevelNames[level];
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_REGISTER_CLASS(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettingsPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    return object != nullptr && object->GetClassID() == ClassID(QualitySettings) ? static_cast<QualitySettings*>(object)
                                                                                 : nullptr;
}

// Needs the settings to be loaded, as the pointer is used without a test. Code that may run
// earlier has to go through GetQualitySettingsPtr, as IsSoftVegetationEnabled does.
QualitySettings& GetQualitySettings() { return *GetQualitySettingsPtr(); }

bool IsSoftVegetationEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}
