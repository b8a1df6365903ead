/*
 * Keeps a scene light's stored settings and the values derived from them in step, and passes the
 * result to the halo manager, the flare manager and the graphics device. A setter that affects the
 * lit colour or shape stores its value, marks the vertex-light record stale and calls
 * UpdateLinearColor, which recomputes the colour, spot terms and light texture and then refreshes
 * halo and flare. The stale record is rebuilt only when it is next asked for. Halo and flare use
 * the cached world position, so RefreshCachedTransform has to run before them. Both are held by
 * handles that RemoveFromManager gives back.
 */
#include "Runtime/Lighting/Light.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/DerivedNameConversions.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/Halo.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The render settings' defaults of halo strength, flare strength and flare fade speed, for a
// light outside any scene's settings (none loaded).
const float kDefaultHaloStrength = 0.5f;
const float kDefaultFlareStrength = 1.0f;
const float kDefaultFlareFadeSpeed = 3.0f;

float CurrentHaloStrength()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : kDefaultHaloStrength;
}
} // namespace

// An index outside the table gives an empty string, so callers need not check the range first. The
// table order must match the LightKeyword values, since the enum value is used directly as the
// index.
const char* GetLightKeywordName(int keyword)
{
    static const char* const kNames[kLightKeywordCount] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT",
                                                           "POINT_COOKIE"};
    return keyword >= 0 && keyword < kLightKeywordCount ? kNames[keyword] : "";
}

float LightAttenuationAt(float range, float d2) { return 1.0f / (1.0f + (25.0f / (range * range)) * d2); }

// The names and their order are the stored layout of the block, so renaming or reordering a line
// changes how existing data is read.
template<class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kMetaStoredHint);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
}
INSTANTIATE_TEMPLATE_TRANSFER(ShadowSettings)

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Type(0), m_Color(0, 0, 0, 0), m_Intensity(0), m_Range(0), m_SpotAngle(0), m_CookieSize(0),
      m_DrawHalo(false), m_ActuallyLightmapped(false), m_RenderMode(0), m_Lightmapping(0), m_BounceIntensity(0),
      m_ListNode(this), m_WorldPosition(0, 0, 0), m_FinalColor(0, 0, 0, 0), m_CotanHalfSpotAngle(0),
      m_InvCosHalfSpotAngle(0), m_LightTexture(0), m_CookieKind(0), m_Keyword(0), m_HaloHandle(0), m_FlareHandle(-1),
      m_VertexDataValid(false)
{
}

Light::~Light()
{
    // A light destroyed while linked must not stay in the manager's list.
    m_ListNode.RemoveFromList();
}

namespace
{
// Instance ID of the built-in 1024x1 attenuation ramp, 0 before the built-in textures exist.
int AttenuationTextureID()
{
    const Texture2D* texture = GetAttenuationTexture();
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

void HandleLightTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast relies on the registration in InitializeClass, which ties this handler to the Light
    // class alone.
    static_cast<Light*>(receiver)->OnTransformChanged();
}
} // namespace

void Light::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Light), kTransformChanged, &HandleLightTransformChanged,
                                              kIntMessageParameter);
    // Lets data that stored the bounce intensity under its earlier name still load into the
    // present field.
    RegisterAllowNameConversionInDerivedTypes("Light", "m_IndirectIntensity", "m_BounceIntensity");
}

// Sets a white point light of range 10. Only the spot terms are derived here; the final colour,
// light texture, halo and flare stay as they were until UpdateLinearColor runs.
void Light::Reset()
{
    Super::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_Cookie = PPtr<Texture>();
    m_DrawHalo = false;
    m_ActuallyLightmapped = false;
    m_Flare = PPtr<Flare>();
    m_RenderMode = kLightRenderModeAuto;
    // All 32 bits set, so the light starts out affecting every layer.
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingRealtimeOnly;
    m_BounceIntensity = 1.0f;
    UpdateSpotAngleTerms();
}

template<class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version written here is what the checks at the end compare against. They must come after
    // the fields are read, because they compute from the loaded values: version 2 data with a spot
    // angle of 30 gets a cookie size of 60.
    transfer.SetVersion(6);
    transfer.Transfer(m_Type, "m_Type", kMetaStoredHint);
    transfer.Transfer(m_Color, "m_Color", kMetaStoredHint);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kMetaStoredHint);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaStoredHint);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    // A remapping pass is concerned with object references only, so it leaves before the plain
    // fields and before the upgrades of older data, which would otherwise alter a live light's
    // values.
    if (transfer.IsRemapPPtrTransfer())
    {
        // The remapping visits the flare first, then the cookie.
        transfer.Transfer(m_Flare, "m_Flare");
        transfer.Transfer(m_Cookie, "m_Cookie");
        return;
    }
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaStoredHint);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped",
                      static_cast<TransferMetaFlags>(0x800000u | kMetaInnerField));
    // The two flags before this take one byte each; the padding brings the stream back to an
    // aligned position for the flare reference.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");

    // Data of older layouts: the cookie size did not exist before version 3, and intensities
    // before version 6 were half of today's, in gamma space.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = 2.0f * m_SpotAngle;
    // A stored 0.5 becomes 1.0 in either colour space, because 1 maps to itself in the conversion;
    // other values differ between the two.
    if (transfer.IsVersionSmallerOrEqual(5))
        m_Intensity =
            GetActiveColorSpace() == kLinearColorSpace ? LinearToGammaSpace(2.0f * m_Intensity) : 2.0f * m_Intensity;
}

// Brings the fields into the ranges the derived values count on. SetSpotAngle, SetCookieSize and
// SetCookie also call it after storing their value, so it has to give the same result when run
// repeatedly on a light that already passed.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    Texture* cookie = m_Cookie;
    if (cookie != nullptr)
    {
        const bool isCubemap = cookie->IsDerivedFrom(ClassID(Cubemap));
        // A point light projects its cookie in all directions and needs a cubemap; the other types
        // need a texture that is not one. The test fails in both mismatched cases, and the cookie
        // reference is then dropped.
        if (isCubemap != (m_Type == kLightPoint))
        {
            m_Cookie = PPtr<Texture>();
            cookie = nullptr;
        }
    }
    if (cookie != nullptr && m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
    {
        ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
        m_Cookie = PPtr<Texture>();
    }
    m_Type = std::clamp(m_Type, 0, 3);
    // Stored numbers that are not finite go back to the defaults, with a warning naming the light;
    // the ranges below then hold.
    const float anyFinite = std::numeric_limits<float>::max();
    // The bounds span every finite float, so a negative range or an oversized angle passes here
    // and is dealt with further down. Intensity gets no further limit: the [0, 8] clamp is in
    // SetIntensity, and a loaded value of 12 stays 12.
    m_Intensity = CheckLoadedFloat(*this, "intensity", m_Intensity, -anyFinite, anyFinite, 1.0f);
    m_Range = CheckLoadedFloat(*this, "range", m_Range, -anyFinite, anyFinite, 10.0f);
    m_SpotAngle = CheckLoadedFloat(*this, "spot angle", m_SpotAngle, -anyFinite, anyFinite, 30.0f);
    m_CookieSize = CheckLoadedFloat(*this, "cookie size", m_CookieSize, -anyFinite, anyFinite, 10.0f);
    m_Shadows.m_Bias = CheckLoadedFloat(*this, "shadow bias", m_Shadows.m_Bias, -anyFinite, anyFinite, 0.05f);
    m_Shadows.m_NormalBias =
        CheckLoadedFloat(*this, "shadow normal bias", m_Shadows.m_NormalBias, -anyFinite, anyFinite, 0.4f);
    const int lowBits = m_Lightmapping & 7;
    // Keeps the mode only if exactly one bit is set and it is one of the lowest three, that is 1,
    // 2 or 4. For 3, 3 & 2 is non-zero, and for 8 the low bits are 0, so both turn into realtime
    // only.
    if (lowBits == 0 || (m_Lightmapping & (m_Lightmapping - 1)) != 0)
        m_Lightmapping = kLightmappingRealtimeOnly;
    if (m_Range < 0.0f)
        m_Range = 0.0f;
    // With the angle held to 1 to 179 degrees, the half angle lies between 0.5 and 89.5, so
    // UpdateSpotAngleTerms never divides by a zero tangent or cosine.
    if (m_SpotAngle > 179.0f)
        m_SpotAngle = 179.0f;
    if (m_SpotAngle < 1.0f)
        m_SpotAngle = 1.0f;
    if (m_CookieSize < 0.0f)
        m_CookieSize = 0.0f;
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
}

bool Light::IsActiveAndEnabled() const { return GetEnabled() && IsActive(); }

// Without a game object or transform the previous matrix and position are kept. The matrix leaves
// out the object's scale, so distances in light space stay in world units and can be compared with
// the range.
void Light::RefreshCachedTransform()
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLocal);
    m_WorldPosition = transform->GetPosition();
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Objects loaded from disk skip this, and AddToManager fills the cache for them. In the other
    // cases it must happen before UpdateLinearColor, which places the halo and flare at the cached
    // position.
    if ((static_cast<int>(mode) & kDidLoadFromDisk) == 0 && IsActiveAndEnabled())
        RefreshCachedTransform();
    InvalidateVertexData();
    UpdateLinearColor();
}

// The transform comes first because the halo and flare calls read the cached position. SetupCookie
// has to be repeated here: a call made while the light was inactive found no default spot cookie.
void Light::AddToManager()
{
    RefreshCachedTransform();
    JoinLightManager();
    SetupCookie(); // a spot light's default cookie is looked up only while it is active
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    LeaveLightManager();
    // The empty values differ: 0 means no halo, -1 means no flare. Each handle is reset after
    // release so that the next UpdateHalo or UpdateFlare asks for a new one instead of updating an
    // entry that is gone.
    if (m_HaloHandle != 0)
    {
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::OnTransformChanged()
{
    // Outside the manager the cached transform may go stale, since AddToManager reads it again.
    // The vertex record is invalidated either way, because ComputeVertexLightData reads the
    // transform itself and can be asked for at any time.
    if (IsAddedToManager())
    {
        RefreshCachedTransform();
        UpdateLinearColor();
    }
    InvalidateVertexData();
}

// --- Setters ---

void Light::SetType(int type)
{
    // The type decides the light texture, cookie kind and keyword as well as the layout of the
    // vertex record. Invalidating before the update is fine, as the record is only flagged here
    // and picks up the new final colour when it is rebuilt.
    m_Type = type;
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetRange(float range)
{
    // Written as a "greater than zero" test so that NaN, for which every comparison is false, also
    // ends up as 0.
    m_Range = range > 0.0f ? range : 0.0f;
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Must precede UpdateLinearColor, which computes the tangent and cosine from the angle: a
    // request for 200 is cut to 179 first.
    CheckConsistency();
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    InvalidateVertexData();
    UpdateLinearColor();
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    if (cookie == m_Cookie)
        return;
    m_Cookie = cookie;
    // The check may clear the cookie just assigned, for example a flat texture on a point light;
    // the update then selects the texture used without a cookie. The vertex record holds nothing
    // about cookies, so it stays valid.
    CheckConsistency();
    UpdateLinearColor();
}

void Light::SetFlare(PPtr<Flare> flare)
{
    if (flare == m_Flare)
        return;
    m_Flare = flare;
    // An inactive light only remembers the flare, and AddToManager shows it later. Assigning an
    // empty flare to an active light makes UpdateFlare release the existing handle.
    if (IsActiveAndEnabled())
        UpdateFlare();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    // No active test is needed here: UpdateHalo makes it, and removes the halo when drawing is
    // switched off.
    UpdateHalo();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (lightmapped == m_ActuallyLightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    InvalidateVertexData();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = std::clamp(mode, 0, 2);
    InvalidateVertexData();
}

// --- Queries ---

int Light::GetShadowResolution() const
{
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    // With no quality settings available the result is level 0.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

int Light::GetLightmappingForBake() const
{
    return m_Type == kLightArea ? static_cast<int>(kLightmappingBakedOnly) : m_Lightmapping;
}

// SetRange accepts 0, yet GetLightMatrix and GetQuadraticAttenuation divide by the range. Spot and
// point lights that pass this test have a range for which those divisions stay finite. Directional
// and area lights are not tested.
bool Light::IsValidToRender() const
{
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 1e-8f;
    return true;
}

// --- Derived values ---

void Light::UpdateSpotAngleTerms()
{
    // Converts half of the full cone angle from degrees to radians. An angle of 90 gives 45
    // degrees, hence a cotangent of 1 and an inverse cosine of about 1.41.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * static_cast<float>(M_PI);
    m_CotanHalfSpotAngle = 1.0f / std::tan(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
}

// Stores instance IDs, not pointers; SetLightColorAndTexture looks the texture up at the time of
// use and copes with one that no longer resolves. The cookie kind set here is what GetLightMatrix
// switches on, so this must run before a matrix is requested after a type or cookie change.
void Light::SetupCookie()
{
    Texture* cookie = m_Cookie;
    switch (m_Type)
    {
        case kLightSpot:
            m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : DefaultSpotCookieID();
            m_CookieKind = kLightCookieSpot;
            m_Keyword = kLightKeywordSpot;
            break;
        case kLightDirectional:
            m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
            // Unlike the other types, a directional light without a cookie has no texture to
            // project, and its separate kind tells GetLightMatrix to produce no matrix.
            m_CookieKind = cookie != nullptr ? kLightCookieDirectional : kLightCookieDirectionalNone;
            m_Keyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
            break;
        case kLightPoint:
            // Without a cookie the attenuation ramp takes the texture slot. The kind is the same
            // in both cases; the keyword is what tells them apart.
            if (cookie != nullptr)
                m_LightTexture = cookie->GetInstanceID();
            else
                m_LightTexture = AttenuationTextureID();
            m_CookieKind = kLightCookiePoint;
            m_Keyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
            break;
        default: // area lights keep what they had
            break;
    }
}

int Light::DefaultSpotCookieID() const
{
    if (!IsActiveAndEnabled())
        return 0;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Texture2D* cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
    return cookie != nullptr ? cookie->GetInstanceID() : 0;
}

void Light::UpdateLinearColor()
{
    // The intensity is applied before the conversion, so it scales the gamma-space colour. Grey
    // 0.5 at intensity 2 becomes 1.0 and stays 1.0 in linear space; converting first would give
    // about 0.43.
    ColorRGBAf color = m_Color * m_Intensity;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpaceColor(color);
    m_FinalColor = color;
    UpdateSpotAngleTerms();
    SetupCookie();
    UpdateHalo();
    UpdateFlare();
}

// Brings the halo entry in line with the light's state: creates it on first need, updates it while
// drawn, and removes it once the light is inactive or the halo is off. Calling it repeatedly is
// fine, since an existing handle is reused.
void Light::UpdateHalo()
{
    if (m_DrawHalo && IsActiveAndEnabled())
    {
        HaloManager* manager = GetHaloManagerPtr();
        if (manager == nullptr)
            return;
        if (m_HaloHandle == 0)
            m_HaloHandle = manager->AddHalo();
        const float strength = CurrentHaloStrength();
        const float factor = LinearToGammaSpace(strength);
        // Built from the gamma-space colour, not from m_FinalColor. The strength affects both
        // brightness and size: at 0.5 the colour factor is about 0.74, and a light of range 10
        // gets a halo of size 5.
        const ColorRGBA32 color(m_Color * m_Intensity * factor);
        manager->UpdateHalo(m_HaloHandle, m_WorldPosition, color, m_Range * strength, GetGameObject().GetLayerMask());
        return;
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    Flare* flare = m_Flare;
    if (flare != nullptr && IsActiveAndEnabled())
    {
        const bool directional = m_Type == kLightDirectional;
        Vector3f position = m_WorldPosition;
        // A directional light has no meaningful position, so the flare manager receives the
        // light's forward direction in that argument, with the flag telling it which of the two it
        // got. The direction is read from the transform because only the position is cached as a
        // vector.
        if (directional)
        {
            Transform* transform = GetGameObject().QueryComponent<Transform>();
            position = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
        }
        if (m_FlareHandle == -1)
            m_FlareHandle = GetFlareManager().AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetFlareStrength() : kDefaultFlareStrength;
        const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : kDefaultFlareFadeSpeed;
        GetFlareManager().UpdateFlare(m_FlareHandle, flare, position, directional, strength, m_Color * m_Intensity,
                                      fadeSpeed, 6u);
        return;
    }
    // Reached when the flare is empty or the light is inactive, so that an entry made earlier does
    // not remain on screen.
    if (m_FlareHandle != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f texture;
    switch (m_CookieKind)
    {
        case kLightCookieSpot:
        {
            // Makes the cone edge land at 0.5 after the divide by w. With range 10 and angle 90
            // the cotangent is 1 and the entry below is 0.2; the edge point x = 5, z = 5 scales to
            // 0.5 and gets w = 1.
            const float inverseRange = 1.0f / m_Range;
            texture.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            // The bottom row (0, 0, 2·tan(θ/2), 0) of the projection, after the scale.
            texture.Get(3, 0) = 0.0f;
            texture.Get(3, 1) = 0.0f;
            texture.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle * inverseRange;
            texture.Get(3, 3) = 0.0f;
            break;
        }
        case kLightCookiePoint:
        {
            // After this scale the distance from the light is 1 at the edge of the range.
            const float inverseRange = 1.0f / m_Range;
            texture.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            break;
        }
        case kLightCookieDirectional:
        {
            const float inverseSize = 1.0f / m_CookieSize;
            // Centres the cookie on the light's axis and flattens depth. With a cookie size of 10,
            // light-space x from -5 to 5 maps to 0 to 1.
            texture.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            texture.Scale(Vector3f(inverseSize, inverseSize, 0.0f));
            break;
        }
        default: return;
    }
    // The world-to-light matrix applies to a point first, then the texture mapping.
    MultiplyMatrices4x4(texture, worldToLight, out);
}

void Light::ComputeVertexLightData(VertexLightData& data) const
{
    Kavri::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Reads the transform directly instead of the cached position, which is only kept current
    // while the light is in the manager. The cache serves as the fallback when there is no
    // transform.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    switch (m_Type)
    {
        case kLightSpot:
            data.position = Vector4f(position.x, position.y, position.z, 1.0f);
            data.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            data.spotAngle = m_SpotAngle;
            data.quadraticAttenuation = GetQuadraticAttenuation();
            break;
        case kLightDirectional:
            // The fourth component tells the two uses apart: 0 marks a direction, 1 in the other
            // cases a position. A spot angle of -1 stands for a light without a cone.
            data.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
            data.spotDirection = Vector4f(1, 0, 0, 0);
            data.spotAngle = -1.0f;
            data.quadraticAttenuation = 0.0f;
            break;
        case kLightPoint:
            data.position = Vector4f(position.x, position.y, position.z, 1.0f);
            data.spotDirection = Vector4f(1, 0, 0, 0);
            data.spotAngle = -1.0f;
            data.quadraticAttenuation = GetQuadraticAttenuation();
            break;
        // Position, direction, angle and attenuation keep whatever the passed record held; only
        // the common fields below are written.
        case kLightArea: break;
        default: ErrorStringObject("Unsupported light type", GetInstanceID()); break;
    }
    data.color = m_FinalColor;
    data.range = m_Range;
    data.type = m_Type;
}

const VertexLightData& Light::GetVertexLightData()
{
    if (!m_VertexDataValid)
    {
        ComputeVertexLightData(m_VertexData);
        m_VertexDataValid = true;
    }
    return m_VertexData;
}

void Light::SetLightColorAndTexture(float factor, Tintral::ShaderPassContext& context) const
{
    GfxDevice& device = GetGfxDevice();
    // Static so that the names are set up once, on the first call, and not for each light drawn.
    static const Tintral::FastPropertyName kLightColor("_LightColor0");
    static const Tintral::FastPropertyName kLightTexture("_LightTexture0");
    const ColorRGBAf color = m_FinalColor * factor;
    if (kLightColor.IsBuiltinVector())
        device.GetBuiltinParamValues().SetVector(kLightColor.BuiltinIndex(),
                                                 Vector4f(color.r, color.g, color.b, color.a));
    Texture* texture = m_LightTexture != 0 ? dynamic_pptr_cast<Texture>(Object::IDToPointer(m_LightTexture)) : nullptr;
    // When the texture does not resolve or the context has no sheet, nothing is written, so a
    // texture set there earlier remains.
    if (texture != nullptr && context.properties != nullptr)
        context.properties->SetTexture(kLightTexture, texture);
}

void Light::SetupVertexLight(int index, float multiplier)
{
    // Works on a copy, so the multiplied colour never reaches the cached record: a final red of
    // 0.8 with multiplier 0.5 is sent as 0.4 while the cache keeps 0.8.
    VertexLightData data = GetVertexLightData();
    data.color =
        ColorRGBAf(m_FinalColor.r * multiplier, m_FinalColor.g * multiplier, m_FinalColor.b * multiplier, 1.0f);
    GfxVertexLight light;
    for (int i = 0; i < 4; ++i)
    {
        light.position[i] = data.position[i];
        light.spotDirection[i] = data.spotDirection[i];
    }
    light.color[0] = data.color.r;
    light.color[1] = data.color.g;
    light.color[2] = data.color.b;
    light.color[3] = data.color.a;
    light.range = data.range;
    light.quadAtten = data.quadraticAttenuation;
    light.spotAngle = data.spotAngle;
    light.type = data.type;
    GetGfxDevice().SetLight(index, light);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Light)
IMPLEMENT_OBJECT_SERIALIZE(Light)

void ApplyLightChangesToLoadedLights(int updateType)
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(ClassID(Light), &lights);
    for (Object* object : lights)
    {
        Light& light = static_cast<Light&>(*object);
        // The cookie set-up is repeated because the default spot cookie comes from the render
        // settings. The final colour does not depend on them and is left alone. Inactive lights
        // need no filter, since each call tests the active state where it matters.
        if (updateType == RenderSettings::kLightsUpdateAll)
            light.SetupCookie();
        if (updateType != RenderSettings::kLightsUpdateFlare)
            light.UpdateHalo();
        if (updateType != RenderSettings::kLightsUpdateHalo)
            light.UpdateFlare();
    }
}
