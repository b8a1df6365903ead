#pragma once
// The animator controllers of a game's description, as read (AnimatorControllerAssets.h) and
// compiled into the engine's controller constant when written (AnimatorControllerCompiler.h).
// Names are kept as given; parameters and clips are indices into the controller's parameters and
// the game's animation clips, checked when read. Destinations are paths below the layer's state
// machine ("Air.Fall"; a sub-state machine's path leads to its entry) or "Exit", resolved when
// the whole layer is read.
#include <cstdint>
#include <string>
#include <vector>

enum AnimatorParameterKind : uint32_t
{
    kAnimatorFloatParameter = 1,
    kAnimatorIntParameter = 3,
    kAnimatorBoolParameter = 4,
    kAnimatorTriggerParameter = 9,
};

struct AnimatorParameterDescription
{
    std::string name;
    uint32_t kind = kAnimatorFloatParameter;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorConditionDescription
{
    uint32_t parameter = 0; // index into the controller's parameters
    uint32_t mode = 1;      // the constant's condition modes
    float threshold = 0.0f;
};

struct AnimatorTransitionDescription
{
    std::string destination;
    uint32_t destinationCode = 0; // resolved: a state index, or 30000 + a selector index
    std::vector<AnimatorConditionDescription> conditions;
    bool hasExitTime = false;
    float exitTime = 0.75f;
    float duration = 0.25f;
    float offset = 0.0f;
    int32_t interruptionSource = 0;
    bool orderedInterruption = true;
    bool canTransitionToSelf = true;
    std::string place; // which transition of its list, for faults found when destinations are resolved
};

struct AnimatorBlendChildDescription;

// A clip (clip >= 0) or a blend tree of children (blendType >= 0); neither for an empty motion.
struct AnimatorMotionDescription
{
    int32_t clip = -1;
    int32_t blendType = -1; // the blend tree node types
    int32_t parameter = -1; // x
    int32_t parameterY = -1;
    bool normalizedBlendValues = false;
    std::vector<AnimatorBlendChildDescription> children;
};

struct AnimatorBlendChildDescription
{
    AnimatorMotionDescription motion;
    float threshold = 0.0f;
    float position[2] = {0.0f, 0.0f};
    int32_t directParameter = -1;
    float timeScale = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
};

struct AnimatorStateDescription
{
    std::string name;
    AnimatorMotionDescription motion;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
    bool footIK = false;
    bool writeDefaults = true;
    std::string tag;
    std::vector<AnimatorTransitionDescription> transitions;
    std::vector<std::string> behaviours; // StateMachineBehaviour classes, with their namespaces
};

struct AnimatorStateMachineDescription
{
    std::string name;
    std::string defaultState; // a state or sub-state machine of this machine; empty: the first state
    std::vector<AnimatorStateDescription> states;
    std::vector<AnimatorStateMachineDescription> stateMachines;
    std::vector<AnimatorTransitionDescription> entryTransitions;
    std::vector<AnimatorTransitionDescription> anyStateTransitions; // the layer's machine only
    std::vector<AnimatorTransitionDescription> exitTransitions;     // a sub-state machine's, taken at its exit
    std::vector<std::string> behaviours; // a sub-state machine's, told when it is entered or left
};

struct AnimatorMaskEntryDescription
{
    std::string path;
    float weight = 1.0f;
};

struct AnimatorLayerDescription
{
    std::string name;
    float weight = 1.0f;
    bool additive = false;
    bool ikPass = false;
    std::vector<AnimatorMaskEntryDescription> mask;
    int32_t syncedLayer = -1; // the layer whose state machine a synchronised layer plays
    bool syncedLayerAffectsTiming = false;
    AnimatorStateMachineDescription stateMachine;                                 // layers that are not synchronised
    std::vector<std::pair<std::string, AnimatorMotionDescription>> syncedMotions; // state path, motion
};

// An override controller: a controller (or an earlier override controller) whose clips it
// replaces; clips are indices into the game's animation clips, -1 for a pair that plays the original.
struct AnimatorOverrideControllerAssetDescription
{
    std::string path;
    std::string controller;
    std::vector<std::pair<int32_t, int32_t>> clips; // original, override
};

struct AnimatorControllerAssetDescription
{
    std::string path;
    std::vector<AnimatorParameterDescription> parameters;
    std::vector<AnimatorLayerDescription> layers;
};
