#pragma once
// The reflection probe component (class 215): a box of influence around its object and the cube
// texture renderers inside it reflect (baked, custom or rendered at run time). While enabled and
// active it is registered with the reflection-probe manager (ReflectionProbes.h), which takes a
// snapshot of it every frame.
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

class RenderTexture;
class Texture;
struct ReflectionProbeTexturePair;

enum ReflectionProbeType
{
    kReflectionProbeCube = 0,
    kReflectionProbeCard = 1
};

enum ReflectionProbeMode
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2
};

enum ReflectionProbeRefreshMode
{
    kReflectionProbeRefreshOnAwake = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshViaScripting = 2
};

class ReflectionProbe : public Behaviour
{
    REGISTER_SEALED_CLASS(ReflectionProbe, Behaviour)
    DECLARE_OBJECT_SERIALIZE(ReflectionProbe)

public:
    ReflectionProbe(MemLabelId label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The texture renderers reflect: the baked or custom texture, or for a realtime probe its
    // rendered texture (the default black cube until a render completed); null with the error
    // "Unknown probe mode: %d" for any other mode.
    Texture* GetTexture() const;
    // Centre: the object's world position + the box offset; extents: |box size / 2|.
    AABB GetBounds() const;
    // The object's world position.
    Vector3f GetPosition() const;

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode);
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int mode);
    int GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int mode) { m_TimeSlicingMode = mode; }
    int GetResolution() const { return m_Resolution; }
    void SetResolution(int resolution) { m_Resolution = resolution; }
    int GetImportance() const { return m_Importance; }
    void SetImportance(int importance) { m_Importance = importance; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float nearClip) { m_NearClip = nearClip; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float farClip) { m_FarClip = farClip; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float distance) { m_ShadowDistance = distance; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float intensity) { m_IntensityMultiplier = intensity; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool boxProjection) { m_BoxProjection = boxProjection; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_UseOcclusionCulling = use; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(PPtr<Texture> texture);
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(PPtr<Texture> texture);

    // The index of the probe's entry in the manager's arrays; -1 while not registered.
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    // Whether a request frame has completed (request frame <= the last completed frame).
    bool IsFinishedRendering(int32_t requestFrame) const { return requestFrame <= m_LastCompletedFrame; }

    // Asks for a realtime render (time-slicing mode 0 all faces at once, 1 one face per step, 2
    // no slicing: one full render in the next queue processing) into the probe's own texture, or
    // into the target when one is given. While a request is pending an unforced call only
    // returns that request's frame. Returns the frame count of the request.
    int32_t RenderProbe(int timeSlicingMode, PPtr<Texture> target, bool force);
    // Queues an immediate full render of a realtime, registered probe.
    void RequestFullRender();

    // The bookkeeping of a running request (the manager's realtime queue).
    bool IsRequestPending() const { return m_RequestPending; }
    void SetRequestPending(bool pending) { m_RequestPending = pending; }
    int32_t GetLastCompletedFrame() const { return m_LastCompletedFrame; }
    ReflectionProbeTexturePair* GetTexturePair() const { return m_TexturePair; }
    void SetTexturePair(ReflectionProbeTexturePair* pair) { m_TexturePair = pair; }
    RenderTexture* GetRealtimeTexture() const;
    // Where a finished render is copied (by the render loops): the request's target when it is a
    // render texture (the probe's own texture is then destroyed), else the probe's own texture,
    // made on first use and shown from now on. Null when neither exists.
    RenderTexture* PrepareRenderDestination();
    // Marks the request completed at the frame (a render into a target too, so that scripts see
    // it finished).
    void CompleteRender(int32_t frame);

private:
    // The values a new probe has (the textures stay as they are).
    void SetDefaults();
    // After a texture setter: the manager refreshes this probe's entry.
    void TextureChanged();

    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    int32_t m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    uint32_t m_CullingMask;
    float m_IntensityMultiplier;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    void DestroyRealtimeTexture();

    int32_t m_ManagerIndex = -1;
    int32_t m_LastCompletedFrame = -9999;
    int32_t m_LastRequestFrame = -1;
    bool m_RequestPending = false;
    bool m_RealtimeTextureRendered = false;
    PPtr<RenderTexture> m_RealtimeTexture; // owned
    ReflectionProbeTexturePair* m_TexturePair = nullptr;
    PPtr<Texture> m_TargetTexture;
};
