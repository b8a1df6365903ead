#pragma once
// The quality settings (global game manager, class 47, manager-context slot 11): the named
// quality levels and the index of the current one. Changing the level applies the texture
// limits and the level-of-detail values at once; every other value is read from the current
// level by its users when they need it. Stored values are clamped into their valid ranges
// after loading and by the setters (CheckConsistency), so no value a user can store is ever
// out of range.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

// One quality level.
struct QualitySetting
{
    KavriStr name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(0.06666667f, 0.2f, 0.46666667f);
    int32_t blendWeights = 1;
    int32_t textureQuality = 1;
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // Clamps every value into its valid range (the split values and the budget are left alone).
    void Clamp();
};

class QualitySettings : public GlobalGameManager
{
    REGISTER_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(QualitySettings)

public:
    enum DefaultLevel
    {
        kFastest = 0,
        kFast,
        kSimple,
        kGood,
        kBeautiful,
        kFantastic,
        kDefaultLevelCount
    };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // The six default levels, Fastest to Fantastic; the current level becomes Fantastic.
    void Reset() override;
    // An empty list gets the default "Good" level; every level is clamped; the index too.
    void CheckConsistency() override;
    // Applies the current level's cheap settings (texture limits, LOD values).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static QualitySetting GetDefaultLevel(DefaultLevel level);

    int GetQualitySettingsCount() const { return int(m_QualitySettings.size()); }
    const QualitySetting& GetQualityForIndex(int index) const { return m_QualitySettings[size_t(index)]; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    std::vector<KavriStr> GetQualitySettingsNames() const;
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetQualitySettings(const std::vector<QualitySetting>& levels, int current);

    // Clamps the index into the list, makes it current and applies it. Returns true when the
    // screen mode must be requested again (applyExpensive set and anti-aliasing or vertical
    // sync changed). The player stores the returned level as its preferred level.
    bool SetCurrentIndex(int index, bool applyExpensive);
    // The level a stored preference selects, clamped into the list, made current and applied
    // (no screen request). The player preference "KavriGraphicsQuality" and the screen-mode
    // request plug in here once the player has a preference store.
    void SelectPreferredLevel(int preference);
    // Steps of a level change: texture limits, LOD bias and maximum level; true when the
    // screen mode must be requested again.
    bool ApplySettings(int previous, bool applyExpensive);

    // The LOD values last applied (the LOD group manager reads them).
    float GetAppliedLODBias() const { return m_AppliedLODBias; }
    int GetAppliedMaximumLODLevel() const { return m_AppliedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    // Setters on the current level (scripting). Those that change an applied value re-apply the
    // cheap settings; vSyncCount and antiAliasing return true when the screen mode must be
    // requested again.
    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetShadowCascade2Split(float split);
    void SetShadowCascade4Split(const Vector3f& splits);
    void SetSoftVegetation(bool enabled);
    void SetRealtimeReflectionProbes(bool enabled);
    void SetBillboardsFaceCameraPosition(bool enabled);
    void SetMasterTextureLimit(int limit);
    void SetAnisotropicTextures(int mode);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetBlendWeights(int weights);
    bool SetVSyncCount(int count);
    bool SetAntiAliasing(int samples);

private:
    QualitySetting& Current() { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    // At least one level, the "Good" one when there is none, and the current index within them.
    void EnsureCurrentLevel();
    // Replaces a level's stored numbers the shadows and LOD code cannot work with, with a warning.
    void CheckLevelNumbers(QualitySetting& level) const;
    void ReapplyCheapSettings()
    {
        CheckConsistency();
        ApplySettings(-1, false);
    }

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
    float m_AppliedLODBias;
    int32_t m_AppliedMaximumLODLevel;
};

// The manager of manager-context slot 11, or null before the settings are loaded.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();

// The current quality level's soft-vegetation flag (false before the settings are loaded): passes
// that require it ("RequireOptions" = "SoftVegetation") are drawn only while it is on.
bool IsSoftVegetationEnabled();
