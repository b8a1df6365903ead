#pragma once
// What scripts do with an Animator's controller: set and read its parameters (by name hash),
// start states (Play, CrossFade), read and set layer weights and names, and query the current
// and next state, the running transition and the clips that play. Everything runs on the main
// thread between the passes, so queries see the last evaluation and writes take effect at the
// next one.
//
// Parameter calls never log: they answer with a result code (AnimatorParameterResult) and a
// getter's neutral value. Every operation on an Animator that is not bound does nothing or gives
// its neutral result (0, false, an empty string or an all-zero record). Per-layer operations log
// "Invalid Layer Index" for a layer outside the controller.
#include <cstdint>
#include <string>
#include <vector>

class Animator;

enum AnimatorParameterResult
{
    kParameterDone = 0,
    kParameterTypeMismatch = 1,
    kParameterNotFound = 2,
    kParameterNotBound = 3,
    kParameterControlledByCurve = 4,
    kParameterPlayingBack = 5
};

// The hash scripts name parameters, layers and states by: the CRC-32 of the UTF-8 name; 0 for
// null or an empty name.
uint32_t AnimatorStringToHash(const char* name);

int SetAnimatorFloat(Animator& animator, uint32_t id, float value);
// With a damp time above 0 the parameter moves from its value towards the target over the delta
// time: current + (target − current) × |dt| / (|dt| + damp time).
int SetAnimatorFloatDamped(Animator& animator, uint32_t id, float target, float dampTime, float deltaTime);
int GetAnimatorFloat(const Animator& animator, uint32_t id, float& value);
// Bool and trigger parameters.
int SetAnimatorBool(Animator& animator, uint32_t id, bool value);
int GetAnimatorBool(const Animator& animator, uint32_t id, bool& value);
int SetAnimatorInteger(Animator& animator, uint32_t id, int32_t value);
int GetAnimatorInteger(const Animator& animator, uint32_t id, int32_t& value);
// kParameterControlledByCurve when a clip curve drives the parameter, kParameterDone when not.
int IsAnimatorParameterControlledByCurve(const Animator& animator, uint32_t id);

// Asks the layer (−1: the first unsynchronised layer with the state) to jump to the state at
// the next evaluation, over a transition of the given duration. A normalized time of −infinity
// starts the state from 0 unless the layer already plays it. Logs "Animator.GotoState: State
// could not be found", "Animator.GotoState: Cannot find statemachine" or "Calling
// Animator.GotoState on Synchronize layer" and changes nothing when it cannot.
void AnimatorGotoState(Animator& animator, int layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                       float transitionTime);
bool AnimatorHasState(const Animator& animator, int layer, uint32_t stateID);

int GetAnimatorLayerCount(const Animator& animator);
std::string GetAnimatorLayerName(const Animator& animator, int layer);
// The first layer whose name hash is the hash of the name's first 127 bytes; −1 when none is.
int GetAnimatorLayerIndex(const Animator& animator, const char* name);
// For a layer outside the controller: 1 for layer 0, 0 otherwise.
float GetAnimatorLayerWeight(const Animator& animator, int layer);
void SetAnimatorLayerWeight(Animator& animator, int layer, float weight);
bool IsAnimatorInTransition(const Animator& animator, int layer);
// The name the controller stores for the hash; empty without a controller.
std::string ResolveAnimatorHash(const Animator& animator, uint32_t hash);

// As scripts receive them (the layouts of the managed records).
struct AnimatorStateInfo
{
    uint32_t m_Name = 0;
    uint32_t m_Path = 0;
    uint32_t m_FullPath = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    uint32_t m_Tag = 0;
    int32_t m_Loop = 0;
};
static_assert(sizeof(AnimatorStateInfo) == 28, "the managed record's size");

struct AnimatorTransitionInfo
{
    uint32_t m_FullPath = 0;
    uint32_t m_UserName = 0;
    uint32_t m_Name = 0;
    float m_NormalizedTime = 0.0f;
    bool m_AnyState = false;
    int32_t m_TransitionType = 0;
};
static_assert(sizeof(AnimatorTransitionInfo) == 24, "the managed record's size");

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
};

enum AnimatorStateKind
{
    kCurrentState,
    kNextState,
    kExitingState
};

// False (and an all-zero record) for a bad layer, a layer without state machine, or no such
// state (no next state outside a transition).
bool GetAnimatorStateInfo(const Animator& animator, int layer, AnimatorStateKind kind, AnimatorStateInfo& info);
// False (all zero) unless the layer is in a transition; one started by Play or CrossFade has
// hashes 0 and counts as an any-state transition.
bool GetAnimatorTransitionInfo(const Animator& animator, int layer, AnimatorTransitionInfo& info);
// The clips the layer's current (or next) state played in the last evaluation, with their leaf
// weights times the state's share of the transition.
std::vector<AnimatorClipInfo> GetAnimatorClipInfo(const Animator& animator, int layer, bool next);
