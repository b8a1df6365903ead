#pragma once
// Light (class 108): one light source of the scene. Besides its serialized settings it caches
// what the render loops read every frame (final colour, spot terms, light texture, cookie kind,
// keyword, world-to-light matrix and position, the fixed-function light record), recomputed by
// the setter that changes an input, in AwakeFromLoad and on transform changes.
//
// The light manager (Lighting), the halo and flare managers and the quality settings (Rendering)
// are called directly; a light does not read the scene's render settings yet and uses their
// default halo and flare values.
#include <cstdint>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"

class Texture;
class Flare;
namespace Tintral
{
class ShaderPassContext;
}

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

enum LightmappingMode
{
    kLightmappingMixed = 1,
    kLightmappingBakedOnly = 2,
    kLightmappingRealtimeOnly = 4
};

enum LightBakeState
{
    kLightBakeRealtime = 0,
    kLightBakeMixed = 1,
    kLightBakeBakedOnly = 2
};

// How the light texture is projected (Light::GetLightMatrix).
enum LightCookieKind
{
    kLightCookieSpot = 0,
    kLightCookiePoint = 1,
    kLightCookieDirectional = 2,
    kLightCookieDirectionalNone = 3
};

// The five light keywords, in the order the shader system registers them first: the index is
// also the keyword's bit in the pass context.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordCount = 5
};
const char* GetLightKeywordName(int keyword);

// The shadow block of a light ("m_Shadows").
struct ShadowSettings
{
    int32_t m_Type = 0;        // 0: no shadows
    int32_t m_Resolution = -1; // -1: the quality level's shadow resolution
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The record a fixed-function light slot of the device takes.
struct VertexLightData
{
    Vector4f position = Vector4f(0, 0, 0, 1);
    Vector4f spotDirection = Vector4f(0, 0, 1, 1);
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 1);
    float range = 0;
    float quadraticAttenuation = 0;
    float spotAngle = 0;
    int32_t type = kLightDirectional;
};

// Plain quadratic falloff at squared distance d2 from a light of the given range.
float LightAttenuationAt(float range, float d2);

class Light : public Behaviour
{
    REGISTER_SEALED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Light)

public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    // --- Settings ---
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    // Negative ranges become 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    // Clamped to [1, 179] by the consistency check.
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie);
    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    int GetRenderMode() const { return m_RenderMode; }
    // 0 to 2; the scripting layer rejects other values before they get here, any that still
    // do are clamped.
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }

    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    float GetShadowStrength() const { return m_Shadows.m_Strength; }
    void SetShadowStrength(float strength) { m_Shadows.m_Strength = strength; }
    float GetShadowBias() const { return m_Shadows.m_Bias; }
    void SetShadowBias(float bias) { m_Shadows.m_Bias = bias; }
    float GetShadowNormalBias() const { return m_Shadows.m_NormalBias; }
    void SetShadowNormalBias(float bias) { m_Shadows.m_NormalBias = bias; }
    // The stored resolution, or the quality level's when it is -1.
    int GetShadowResolution() const;
    // -1: the quality level's; else 0 (low) to 3 (very high).
    void SetShadowResolution(int level) { m_Shadows.m_Resolution = level; }

    // --- Derived values ---
    // Baked for an area light, the lightmapping mode otherwise.
    int GetLightmappingForBake() const;
    bool IsValidToRender() const;
    float GetQuadraticAttenuation() const { return 25.0f / (m_Range * m_Range); }
    // Colour times intensity, in linear space when the game renders in linear space.
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    // Instance ID of the texture bound as the light texture (0: none).
    int GetLightTextureID() const { return m_LightTexture; }
    int GetCookieKind() const { return m_CookieKind; }
    int GetKeyword() const { return m_Keyword; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // T × worldToLight, T by cookie kind; a directional light without cookie leaves out alone.
    void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // The fixed-function record, rebuilt when it was invalidated.
    const VertexLightData& GetVertexLightData();
    void ComputeVertexLightData(VertexLightData& data) const;
    bool IsVertexLightDataValid() const { return m_VertexDataValid; }

    // "_LightColor0" = final colour x factor (all four channels); the light texture, when it
    // resolves, as "_LightTexture0" in the context's global sheet.
    void SetLightColorAndTexture(float factor, Tintral::ShaderPassContext& context) const;
    // The fixed-function record (rebuilt when invalid) with colour = final RGB x multiplier and
    // alpha 1, sent to the device's light slot.
    void SetupVertexLight(int index, float multiplier);

    // Handles in the halo manager (0: none) and the flare manager (-1: none).
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    // True while the light is linked into the light manager's list.
    bool IsInLightManager() const { return m_ListNode.IsInList(); }
    // The node the light manager links into its list.
    ListNode<Light>& GetListNode() { return m_ListNode; }

    // Recomputes the final colour, spot terms, light texture and keyword, halo and flare.
    void UpdateLinearColor();
    void UpdateHalo();
    void UpdateFlare();
    // The light texture, cookie kind and keyword by type and cookie (a spot light without a
    // cookie of its own takes the render settings' default spot cookie while it is active).
    void SetupCookie();

    // The transform moved: refresh the cached matrix and position when in the manager.
    void OnTransformChanged();

private:
    // Links the light into (or out of) the light manager's list when the manager exists (defined
    // with the list, LightManager.cpp).
    void JoinLightManager();
    void LeaveLightManager();
    void UpdateSpotAngleTerms();
    int DefaultSpotCookieID() const;
    void RefreshCachedTransform();
    bool IsActiveAndEnabled() const;
    void InvalidateVertexData() { m_VertexDataValid = false; }

    // Serialized, in stored order.
    int32_t m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int32_t m_RenderMode;
    BitField m_CullingMask;
    int32_t m_Lightmapping;
    float m_BounceIntensity;

    // Runtime.
    ListNode<Light> m_ListNode;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTexture;
    int m_CookieKind;
    int m_Keyword;
    int m_HaloHandle;
    int m_FlareHandle;
    VertexLightData m_VertexData;
    bool m_VertexDataValid;
};

// Refreshes every loaded light after a change of the render settings (their hook):
// updateType 0 the cookie set-up, the halo and the flare; 1 the halo; 2 the flare.
void ApplyLightChangesToLoadedLights(int updateType);

// Fills the class-table rows of the lighting classes (Light, LightProbes). Call before the
// classes are registered.
void RegisterLightingCoreClasses();
