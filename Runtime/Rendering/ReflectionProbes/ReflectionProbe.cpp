/*
 * Holds a probe's settings, keeps them in range, saves and loads them, and picks the texture it
 * shows. Construction and Reset both take their values from SetDefaults, Transfer replaces them
 * with stored ones, and CheckConsistency corrects values out of range. Awakening, and setters that
 * change what the probe shows, ask for a new render through RequestFullRender. CompleteRender
 * closes a request, while GetTexture decides between the baked, custom and realtime textures. The
 * realtime texture belongs to the probe and goes with it.
 */
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"

#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const ColorRGBAf kDefaultProbeBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
} // namespace

ReflectionProbe::ReflectionProbe(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) { SetDefaults(); }

ReflectionProbe::~ReflectionProbe() { DestroyRealtimeTexture(); }

void ReflectionProbe::Reset()
{
    Super::Reset();
    SetDefaults();
}

// Shared by the constructor and Reset, so a reset probe gets the same settings as a new one. A
// serialized setting added to the class needs a value here, as the members declared without an
// initializer have no other.
void ReflectionProbe::SetDefaults()
{
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = kReflectionProbeRefreshOnAwake;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = kDefaultProbeBackground;
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_LastRequestFrame = -1;
}

// The simple setters store whatever they are given, so limits are applied here. A resolution of 0
// becomes 2, and a negative intensity becomes 0.
void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Resolution <= 2)
        m_Resolution = 2;
    if (m_UpdateFrequency < 0)
        m_UpdateFrequency = 0;
    if (m_NearClip <= 0.01f)
        m_NearClip = 0.01f;
    if (m_ShadowDistance <= 0.0f)
        m_ShadowDistance = 0.0f;
    // Must follow the near clip's correction, because the far limit is derived from it. Near 0 and
    // far 0 become 0.01 and 0.01001, which keeps the depth range from being empty.
    if (m_FarClip <= m_NearClip + 1e-5f)
        m_FarClip = m_NearClip + 1e-5f;
    if (m_IntensityMultiplier < 0.0f)
        m_IntensityMultiplier = 0.0f;
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Probes refreshed by script wait for an explicit request; the other refresh modes ask for a
    // render as soon as they awake.
    if (m_RefreshMode != kReflectionProbeRefreshViaScripting)
        RequestFullRender();
    if (m_Mode == kReflectionProbeRealtime && m_HDR)
    {
        const int format = GetGfxDevice().GetDefaultHDRRTFormat();
        const GraphicsCaps& caps = GetGraphicsCaps();
        // The range tests come first because the format is then used as an array index. An
        // unsupported format turns HDR off on the probe itself, so GetHDR reports false from then
        // on.
        if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount ||
            !caps.supportsRenderTextureFormat[format])
        {
            WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.",
                                GetInstanceID());
            m_HDR = false;
        }
    }
}

void ReflectionProbe::DestroyRealtimeTexture()
{
    // Looking the object up by its ID gives null if the texture has already been destroyed, so it
    // isn't destroyed twice.
    if (Object* texture = Object::IDToPointer(m_RealtimeTexture.GetInstanceID()))
        DestroySingleObject(texture);
    m_RealtimeTexture = PPtr<RenderTexture>();
}

RenderTexture* ReflectionProbe::GetRealtimeTexture() const { return m_RealtimeTexture; }

// Clearing the pending flag lets the next unforced RenderProbe start a new request. The frame
// serves IsFinishedRendering: after completion at frame 123, a request from frame 120 counts as
// finished and one from 124 doesn't.
void ReflectionProbe::CompleteRender(int32_t frame)
{
    m_RequestPending = false;
    m_LastCompletedFrame = frame;
}

Texture* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
        case kReflectionProbeBaked: return m_BakedTexture;
        case kReflectionProbeRealtime:
            // Both conditions matter: a texture can exist before anything was rendered into it,
            // and the flag alone doesn't prove that the texture still exists.
            if (RenderTexture* texture = m_RealtimeTexture; texture != nullptr && m_RealtimeTextureRendered)
                return texture;
            return GetBlackCubeTexture(); // no realtime render has completed
        case kReflectionProbeCustom: return m_CustomBakedTexture;
        default: ErrorStringObject(Format("Unknown probe mode: %d", m_Mode), GetInstanceID()); return nullptr;
    }
}

Vector3f ReflectionProbe::GetPosition() const
{
    // The object is checked before the component lookup, which needs one. Without an object or
    // transform the position is the origin.
    const Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

AABB ReflectionProbe::GetBounds() const
{
    const Vector3f half = m_BoxSize * 0.5f;
    // A negative box size still gives valid extents: (-10, 4, 10) becomes (5, 2, 5). Only the
    // position is taken from the transform, so rotating or scaling the object doesn't change the
    // box.
    return AABB(GetPosition() + m_BoxOffset, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
}

void ReflectionProbe::SetMode(int mode)
{
    // Setting the same value again costs no render; the other setters below follow the same rule.
    if (mode == m_Mode)
        return;
    m_Mode = mode;
    RequestFullRender();
}

void ReflectionProbe::SetRefreshMode(int mode)
{
    if (mode == m_RefreshMode)
        return;
    m_RefreshMode = mode;
    RequestFullRender();
}

void ReflectionProbe::SetBakedTexture(PPtr<Texture> texture)
{
    if (texture == m_BakedTexture)
        return;
    m_BakedTexture = texture;
    RequestFullRender();
    // Comes after the new texture is stored, so the manager's refresh of this entry reads the new
    // one.
    TextureChanged();
}

void ReflectionProbe::SetCustomBakedTexture(PPtr<Texture> texture)
{
    if (texture == m_CustomBakedTexture)
        return;
    m_CustomBakedTexture = texture;
    RequestFullRender();
    TextureChanged();
}

// One function serves both reading and writing. The strings are the stored field names and the
// order is the binary layout, so renaming or moving a field breaks existing data unless the
// version is raised and handled.
template<class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    // The mask travels through a BitField copy, so it must be assigned back afterwards or a loaded
    // value would be lost.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // Pads after the one-byte bools, so the texture references start on an aligned offset even if
    // the number of bools changes.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Older data kept the intensity in linear space.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
}

IMPLEMENT_REGISTER_CLASS(ReflectionProbe)
IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)
