#pragma once
// AnimationState: the playback of one clip inside one legacy Animation component: its time and
// how that time wraps into the clip's range, its speed, its weight and the fade that moves it,
// its layer and blend mode, the transforms it is restricted to and its cursor into the clip's
// events. The component owns its states, advances them once per update and blends their samples.
#include <cstdint>
#include <map>
#include <utility>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Containers/KavriString.h"

class Animation;
class AnimationState;
class Transform;
struct AnimationEvent;

// The state's node in its clip's list of playing states.
struct AnimationStateClipLink : AnimationClipStateLink
{
    AnimationState* state = nullptr;
};

enum AnimationWrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

enum AnimationBlendMode
{
    kAnimationBlend = 0,
    kAnimationAdditive = 1
};

// Called for every event a state passes (the scripting layer delivers it to the game object's
// scripts); null while nothing receives events.
typedef void (*LegacyAnimationEventHandler)(const AnimationEvent& event, Animation& owner, AnimationState& state);
void SetLegacyAnimationEventHandler(LegacyAnimationEventHandler handler);
LegacyAnimationEventHandler GetLegacyAnimationEventHandler();

// The weight a just-stopped state gets for its last sample: just above the blending threshold,
// so it counts as playing but weighs nothing next to the others.
constexpr float kFinalSampleWeight = 0.0001001f;
constexpr float kWeightThreshold = 0.0001f;

class AnimationState
{
public:
    enum Flags
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFadedOut = 0x4,
        kAutoCleanup = 0x8,
        kOwnsCurves = 0x10,
        kFadingOutNearEnd = 0x20,
        kShouldCleanup = 0x40,
        kClipHasEvents = 0x80,
        kIsClone = 0x100,
        kEventSeekPending = 0x200,
        kNoEventAhead = 0x400,
        kPausedAtEvent = 0x600
    };
    enum DirtyBits
    {
        kRebindDirty = 1,
        kLayerDirty = 2
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const KavriStr& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // --- Playback ---
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetTime(double time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    // Only layer synchronisation changes the speed used to advance without the stop time.
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    void SetNormalizedSpeed(float value);
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void Stop();
    float GetLength() const { return m_ClipRange.second; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }

    // --- Weight and fades ---
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    void SetWeightTarget(float target, float length, bool stopWhenFadedOut);
    void SetWeightTargetImmediate(float weight, bool stopWhenFadedOut);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }

    // One advance to the active time globalTime; true when the state stopped in this call.
    bool UpdateAnimation(double globalTime, Animation& owner);
    void BeginFinalSample();
    void EndFinalSample();

    // --- Layer, blend mode, names ---
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer)
    {
        m_Layer = layer;
        m_DirtyMask |= kLayerDirty;
    }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    const KavriStr& GetName() const { return m_Name; }
    void SetName(const KavriStr& name) { m_Name = name; }
    const KavriStr& GetParentName() const { return m_ParentName; }
    void SetParentName(const KavriStr& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }

    // --- Flags and dirt ---
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) == flag; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsClone() const { return HasFlag(kIsClone); }
    bool ShouldCleanup() const { return HasFlag(kShouldCleanup); }
    uint32_t TakeDirtyMask()
    {
        const uint32_t mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }
    void SetDirty(uint32_t bits) { m_DirtyMask |= bits; }
    void ClearDirty() { m_DirtyMask = 0; }

    // --- Curve table: one entry per bound curve of the component ---
    void AllocateCurves(size_t count);
    void ShareCurves(const AnimationState& other);
    void FreeCurves();
    const void** GetCurves() const { return m_Curves; }
    void SetCurve(size_t index, const void* curve) { m_Curves[index] = curve; }
    const void* GetCurve(size_t index) const { return m_Curves != nullptr ? m_Curves[index] : nullptr; }

    // --- Mixing transforms ---
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;

    // The clip's hook: the clip changed (clip set) or goes away (clip null).
    static void OnClipChanged(AnimationClip* clip, AnimationClipStateLink& users);
    // Leaves the clip's list of states. Main thread: the list is the clip's, which the main
    // thread walks; a state deleted elsewhere leaves it here first.
    void LeaveClip();

    // The managed wrapper's handle; the scripting layer owns it. Released by the destructor.
    uintptr_t GetScriptingHandle() const { return m_ScriptingHandle; }
    void SetScriptingHandle(uintptr_t handle) { m_ScriptingHandle = handle; }

    float WrapTime(float time) const;

private:
    bool FireEvents(float toTime, bool forward, Animation& owner);
    bool UpdateFading(float dt);
    bool FadeReachedTarget() const;
    void UpdateStopTime();

    uintptr_t m_ScriptingHandle = 0;
    const void** m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint32_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    uint32_t m_DirtyMask = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_SavedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    std::pair<float, float> m_ClipRange{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    AnimationStateClipLink m_ClipLink;
    KavriStr m_Name;
    KavriStr m_ParentName;
    std::map<int32_t, bool> m_MixingTransforms;
};

// Releases a state's managed wrapper (set by the scripting layer, which creates them).
typedef void (*AnimationStateWrapperRelease)(AnimationState& state);
void SetAnimationStateWrapperRelease(AnimationStateWrapperRelease release);
