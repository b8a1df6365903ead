#pragma once
// Animator (class 95): the component that plays a controller on its game object's hierarchy.
// It stores its controller, avatar, update mode, culling mode and switches; bound, it holds one
// AnimatorEvaluationSet made from the controller's constant and merged clip bindings over its
// own hierarchy. Binding is lazy: waking, the setters and any pass that finds the Animator
// unbound build the set; a changed controller or clip, deactivation and destruction clear it.
//
// Invariants: the Animator is initialised exactly while its set is whole (IsInitialized); an
// enabled Animator on an active game object with a controller sits in one list of the
// AnimatorManager, the physics list for update mode 1 and the frame list otherwise, and its list
// index says where. Main thread only, but for the evaluation and pose-writing jobs of the
// manager's passes, which touch only this Animator's records and hierarchy.
#include <cstdint>
#include <vector>
#include "Runtime/Animator/Component/AnimatorBehaviourOwner.h"
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Component/AnimatorRecorder.h"
#include "Runtime/Animator/Component/AnimatorHumanoidState.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/UserList.h"

class Avatar;
class Transform;
class RuntimeAnimatorController;

enum AnimatorUpdateMode
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,
    kAnimatorUpdateUnscaledTime = 2
};

enum AnimatorCullingMode
{
    kAnimatorAlwaysAnimate = 0,
    kAnimatorCullUpdateTransforms = 1,
    kAnimatorCullCompletely = 2
};

class Animator : public Behaviour
{
    REGISTER_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Animator)

public:
    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;
    static void InitializeClass();
    static void CleanupClass();

    // --- Object and behaviour ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Stored values; each setter does nothing when the value does not change ---
    PPtr<RuntimeAnimatorController> GetRuntimeAnimatorController() const { return m_Controller; }
    void SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController> controller);
    PPtr<Avatar> GetAvatar() const { return m_Avatar; }
    void SetAvatar(PPtr<Avatar> avatar);
    int GetCullingMode() const { return m_CullingMode; }
    // Watches the renderers the new mode asks for (AnimatorCulling.cpp).
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    // Moves the Animator to the list of the new mode.
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool linear) { m_LinearVelocityBlending = linear; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // Whether the bone transforms exist (hierarchy optimisation clears it); a change unbinds.
    void SetHasTransformHierarchy(bool has);
    float GetSpeed() const { return m_Speed; }
    // A NaN speed, or a negative one outside recording (where it walks back through the
    // frames), would run the state machines backwards or stop their clocks meaninglessly: it is
    // stored as 0 with a warning.
    void SetSpeed(float speed);
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    bool IsVisible() const { return m_Visible; }
    // From the renderers' events; an Animator that becomes visible during play is brought up to
    // date at once.
    void SetVisible(bool visible);

    // --- Binding ---
    // Builds the evaluation set when the game object is active and the controller resolves to
    // one with something to play; otherwise the Animator stays unbound.
    void BuildBindings();
    void ClearBindings();
    bool IsInitialized() const { return m_Evaluation.m_ControllerMemory != nullptr; }
    // Changes whenever the evaluation set is cleared: a callback that unbinds or rebinds the
    // Animator ends whatever was walking the old records.
    uint32_t GetBindingGeneration() const { return m_BindingGeneration; }
    bool EnsureInitialized();
    // Binds again, and joins or leaves the manager's lists as the controller and state say.
    void Rebind();
    // The game object's transform, the root the hierarchy is bound below; null without one.
    Transform* GetRootTransform() const;
    AnimatorEvaluationSet& GetEvaluation() { return m_Evaluation; }
    const AnimatorEvaluationSet& GetEvaluation() const { return m_Evaluation; }
    // The humanoid state between frames: matching, targets, the IK pass flag.
    AnimatorHumanoid& GetHumanoid() { return m_Humanoid; }
    const AnimatorHumanoid& GetHumanoid() const { return m_Humanoid; }

    // --- The passes' steps (AnimatorPasses.cpp) ---
    // This frame's delta time into the input (times the speed); the first evaluation with a
    // delta time is marked.
    void PrepareEvaluationInput(float deltaTime);
    // The evaluation job's body: state machines, layers, root motion onto the accumulated root.
    void EvaluateAnimator();
    // Main thread, after the evaluation jobs: "OnAnimatorMove" sent to the scripts that
    // implement it, or else root motion applied to the transform (or handed to a rigid body or
    // character controller) and the root's own curves written; then the accumulated root read
    // back from the transform.
    void RootMotionStep();
    void ApplyBuiltinRootMotion();
    // The first evaluation with a delta time is over.
    void MarkEvaluated();
    // Main thread, the finishing pass: the evaluated transform, property and reference values
    // written to the hierarchy (transforms below the root; the root is the root-motion step's).
    // Transform writes notify, so they stay on the main thread: nested Animators' hierarchies
    // overlap, and no two jobs may write one transform.
    void FinishPose();

    // --- The last evaluation's root motion, in world space ---
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_WorldVelocity; }
    const Vector3f& GetAngularVelocity() const { return m_WorldAngularVelocity; }

    // --- Recorder and playback (AnimatorRecording.cpp) ---
    enum RecorderMode
    {
        kRecorderOffline = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };
    int GetRecorderMode() const { return m_RecorderMode; }
    // Records every evaluation from now on into a ring of frameCount frames (below 1: without
    // bound); while playing back only the playback continues. Nothing without bindings.
    void StartRecording(int frameCount);
    // Back to offline; the frames and the playback time stay.
    void StopRecorder();
    // Plays back (not while recording).
    void StartPlayback();
    // Playing back: restores the recorded frame at or before t and queues the time left to t for
    // the next evaluation.
    void SetPlaybackTime(float t);
    // -1 outside playback.
    float GetPlaybackTime() const { return m_RecorderMode == kRecorderPlayback ? m_PlaybackTime : -1.0f; }
    const AnimatorRecorder& GetRecorder() const { return m_Recorder; }
    // Playback, or recording with a negative speed (which walks back): the state comes from the
    // recorder, and parameter setters refuse.
    bool IsPlayingBack() const
    {
        return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f);
    }
    // The finishing pass: a frame of the evaluation just written, when recording forwards.
    void RecordFrame(float deltaTime);

    // --- Skinning from the Animator's skeleton (AnimatorSkinning.cpp) ---
    // The last skinning job scheduled on this Animator's pose; the Animator waits for it before
    // it evaluates again or frees its records.
    JobGroupID& GetSkinningJobGroup() { return m_SkinningJobGroup; }
    void WaitForSkinning();

    // --- State machine behaviours (AnimatorBehaviours.cpp) ---
    // Instance IDs of this Animator's behaviours, in the order of the controller's: clones made
    // when it binds, or the controller's own objects for classes shared between Animators.
    const std::vector<int32_t>& GetBehaviours() const { return m_Behaviours; }
    StateMachineBehaviourOwner& GetBehaviourOwner() { return m_BehaviourOwner; }
    // False when the controller asks for its state machines on the main thread (its behaviours'
    // state machine messages then run there).
    bool GetStateMachineInJob() const { return m_StateMachineInJob; }
    // The state machine pass on the main thread, its behaviours told of sub-state machines
    // entered and left as the transitions cross them.
    void EvaluateStateMachinesOnMainThread();
    // The messages of mask (7 enter, exit and update; 8 move; 16 IK) that the last evaluation
    // left for each layer's current and next state, sent to their behaviours; true when a
    // behaviour's method ran.
    bool SendStateMachineBehaviourMessages(uint32_t mask);

    int32_t m_UpdateListIndex = -1;  // place in the manager's frame list, -1 when not in it
    int32_t m_PhysicsListIndex = -1; // place in the manager's physics list

private:
    bool BelongsInManager() const;
    void OnTransformChanged(int changeMask);
    static void HandleTransformChanged(Object* receiver, int, MessageData& data);
    static void HandleBindingsChanged(Object* receiver, int, MessageData&);
    static void HandleComponentAdded(Object* receiver, int, MessageData& data);
    // Culling (AnimatorCulling.cpp).
    void RebuildRendererList();
    void ClearRenderers();
    bool AnyRendererVisible() const;
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);
    // Behaviours (AnimatorBehaviours.cpp).
    void InstantiateBehaviours();
    void DestroyBehaviours();
    // Recorder (AnimatorRecording.cpp).
    void ApplyPlaybackTime(float t);

    bool m_Visible = false;
    std::vector<Kavri::Component*> m_Renderers; // watched for visibility, none in culling mode 0
    int32_t m_CullingMode = kAnimatorAlwaysAnimate;
    int32_t m_UpdateMode = kAnimatorUpdateNormal;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    InstanceMemoryHeapAllocator m_EvaluationAllocator;
    AnimatorEvaluationSet m_Evaluation;
    AnimatorHumanoid m_Humanoid;
    uint32_t m_BindingGeneration = 0;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Quaternionf m_DeltaRotation = Quaternionf::identity();
    Vector3f m_WorldVelocity = Vector3f(0, 0, 0);
    Vector3f m_WorldAngularVelocity = Vector3f(0, 0, 0);
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    float m_Speed = 1.0f;
    bool m_LogWarnings = true;
    bool m_FireEvents = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;
    UserListNode m_AvatarUserNode;
    UserListNode m_ControllerUserNode;
    JobGroupID m_SkinningJobGroup;
    AnimatorRecorder m_Recorder{kMemAnimation};
    int32_t m_RecorderMode = kRecorderOffline;
    float m_PlaybackDeltaTime = 0.0f;
    float m_PlaybackTime = 0.0f;
    std::vector<int32_t> m_Behaviours;
    bool m_StateMachineInJob = true;
    AnimatorBehaviourOwner m_BehaviourOwner{*this};
};
