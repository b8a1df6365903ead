#pragma once
// Animation (class 111): the legacy animation component. It holds a list of legacy animation
// clips and makes one AnimationState per clip; scripts play, cross-fade, blend and queue the
// states; once per frame (or per fixed step when it animates physics) the animation manager
// advances them, and the component samples the blended result onto the transforms and
// properties below its game object (AnimationSampling.cpp). With culling type 1 it animates only
// while one of the renderers below it is visible (AnimationCulling.cpp).
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

enum AnimationPlayMode
{
    kPlayStopSameLayer = 0,
    kPlayQueued = 1, // Play and PlayDefaultAnimation only: queue behind the others
    kPlayStopAll = 4
};

enum AnimationQueueMode
{
    kQueueCompleteOthers = 0,
    kQueuePlayNow = 2
};

enum AnimationCullingType
{
    kCullingAlwaysAnimate = 0,
    kCullingBasedOnRenderers = 1
};

class Animation : public Behaviour
{
    REGISTER_SEALED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Animation)

public:
    enum DirtyBits
    {
        kRebindDirtyMask = 1,
        kLayersDirtyMask = 2
    };
    static constexpr int kMaxActiveStates = 32;

    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;
    static void InitializeClass();
    static void CleanupClass();

    // --- Behaviour and object ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Clips and states ---
    void BuildAnimationStates();
    AnimationState* GetState(const KavriStr& name);
    size_t GetStateCount() const { return m_States.size(); }
    AnimationState* GetStateAtIndex(size_t index) { return m_States[index]; }
    const std::vector<AnimationState*>& GetStates() const { return m_States; }
    bool ContainsState(const AnimationState* state) const;
    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips);
    void AddClip(AnimationClip& clip, const KavriStr& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const KavriStr& name);
    // The clip when it may play here; null (with a warning for a clip that is not legacy) else.
    AnimationClip* ValidateLegacyClip(AnimationClip* clip);

    // --- Playing ---
    bool IsPlaying() const;
    bool IsPlaying(const KavriStr& name);
    bool Play(const KavriStr& name, int mode);
    void CrossFade(const KavriStr& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueue);
    void Blend(const KavriStr& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const KavriStr& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    AnimationState* CloneAnimationState(AnimationState& state);
    bool PlayDefaultAnimation(int mode);
    void Stop();
    void Stop(const KavriStr& name);
    void Rewind();
    void Rewind(const KavriStr& name);
    void Sample();
    void SyncLayer(int layer) { m_SyncedLayers.insert(layer); }
    const std::vector<QueuedAnimation>& GetQueued() const { return m_Queued; }

    // --- Settings ---
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }

    // --- The update ---
    // One advance of all states to the active time, then the sample.
    void UpdateAnimation(double time);
    void SyncLayerStates(int layer);
    // (remaining time of all enabled states, of the enabled states of layer); +infinity for a
    // state that does not end by itself.
    std::pair<float, float> GetLayerRemainingTime(int layer) const;

    // --- Sampling (AnimationSampling.cpp) ---
    void SampleInternal();
    const std::vector<AnimationBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }

    ListNode<Animation> m_AnimationManagerNode;

private:
    void ValidateBoundCurves();
    void RebuildBindings();
    bool RebuildActiveStates();
    void ComputeMaskWeights(uint32_t mask, float* weights) const;
    void ComputeBindingWeights(size_t index, float* weights) const;
    void BlendActiveStates();
    void BlendAllStates();
    void ApplyAdditiveStates();
    void SendTransformChanged();
    void SortStates();
    void StartQueuedAnimations(bool& needsSampling);
    void DeleteState(size_t index);
    bool AffectsState(const AnimationState& state, const AnimationState& played, int mode) const;
    void LogNotAttached(const AnimationState& state) const;
    void LogNotFound(const KavriStr& name) const;

    // --- Culling (AnimationCulling.cpp) ---
    void RegisterVisibilityCallbacks();
    void ClearVisibilityCallbacks();
    void CheckVisibility();
    void EnterManagerAfterVisibilityChange();
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kCullingAlwaysAnimate;
    std::vector<Transform*> m_AffectedTransforms;
    uint32_t m_TransformChangeMask = 0;
    std::vector<Kavri::Component*> m_VisibilityRenderers; // renderer components
    std::vector<AnimationBoundCurve> m_BoundCurves;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    uint32_t m_DirtyMask = 0;
    std::set<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queued;
};
