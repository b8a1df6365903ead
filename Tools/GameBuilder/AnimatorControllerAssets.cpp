/*
 * Turns the "animatorControllers" part of a game description into checked records, then into
 * engine controller objects in a serialized file. Reading goes down from controller to parameters,
 * layers, state machines, states, transitions and motions, and stops with a message naming the
 * place at the first fault. Names become indices as early as possible: parameters are read before
 * layers, and a layer's transition destinations are resolved once its whole machine is known. The
 * game's animation clips and script sources must already be in the description, since motions and
 * behaviours are checked against them. Writing compiles each controller, links its clips and
 * behaviours by path ID, and puts the behaviour objects after the last controller. The key lists
 * at the end describe the JSON keys the readers accept.
 */
#include "Tools/GameBuilder/AnimatorControllerAssets.h"
#include <iterator>
#include "Tools/GameBuilder/EngineClasses.h"
#include <cmath>
#include <set>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include "Tools/GameBuilder/EngineObjectWriter.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/GenericClipCompiler.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/SceneWriter.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// Reserved as a transition destination, so CheckName refuses it as a name.
constexpr const char* kExit = "Exit";

// What the nested readers need to look names up. Both members are references: the controller is
// the one still being built, so a reader sees the parameters and the earlier layers added so far,
// and both objects must outlive the reading.
struct ControllerReading
{
    const GameDescription& game;
    AnimatorControllerAssetDescription& controller;
};

// Names in the order of the parameters, so that an index into this list is also an index into the
// controller's parameters.
std::vector<std::string> ParameterNames(const AnimatorControllerAssetDescription& controller)
{
    std::vector<std::string> names;
    for (const AnimatorParameterDescription& parameter : controller.parameters)
        names.push_back(parameter.name);
    return names;
}

// The parameter a key names; a fault naming the field when there is none or it is not one of
// the kinds allowed.
int32_t ReadParameter(const json& entry, const char* key, const Place& place, const ControllerReading& reading,
                      std::initializer_list<uint32_t> kinds, const char* kindText)
{
    // The result is the parameter's index, which conditions and blend trees store in place of the
    // name. With parameters "Speed" and "Jump", "Jump" gives 1.
    const std::string name = ReadString(entry, key, place, true);
    const std::vector<std::string> names = ParameterNames(reading.controller);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] != name)
            continue;
        // Parameter names are unique, so the first match decides: if its kind is not allowed, no
        // later entry could serve and the fault is about the kind, not the name.
        for (uint32_t kind : kinds)
            if (reading.controller.parameters[i].kind == kind)
                return int32_t(i);
        place.FailField(key, "names '" + name + "', which is not a " + kindText + " parameter");
    }
    place.FailField(key, "names '" + name + "', which is not a parameter of the controller" + DidYouMean(name, names));
}

// Gives the clip's index in the game's clip list. WriteAnimatorControllerAssets hands the compiler
// a clip list in the same order, so the index keeps its meaning there.
int32_t FindClip(const GameDescription& game, const std::string& path, const std::string& field, const Place& place)
{
    std::vector<std::string> known;
    for (size_t i = 0; i < game.animationClips.size(); ++i)
    {
        if (game.animationClips[i].path == path)
            return int32_t(i);
        // By the time the search fails, every clip path has been collected for the suggestion.
        known.push_back(game.animationClips[i].path);
    }
    place.FailField(field, "names '" + path + "', which is not a path of 'animationClips'" + DidYouMean(path, known));
}

// Declared ahead because motions nest: a blend tree's child is itself a motion, which may be
// another blend tree.
AnimatorMotionDescription ReadMotion(const json& value, const std::string& field, const Place& place,
                                     const ControllerReading& reading);

// Reads one child of a blend tree. The tree's type decides which of "threshold", "position" and
// "directParameter" the child must have; the other two are refused rather than ignored, so a value
// meant for another type of tree does not go unnoticed.
AnimatorBlendChildDescription ReadBlendChild(const json& entry, int32_t type, const Place& place,
                                             const ControllerReading& reading)
{
    RequireObject(entry, place, "every entry of 'children'");
    CheckKeys(entry, place, KeyTables::kAnimatorBlendChild);
    AnimatorBlendChildDescription child;
    // A child has to say what it plays, but null is accepted: ReadMotion turns it into an empty
    // motion.
    const json* motion = Find(entry, "motion");
    if (motion == nullptr)
        place.Fail("field 'motion' is missing");
    child.motion = ReadMotion(*motion, "motion", place, reading);
    // Every type that is neither 1D nor direct counts as 2D, so a new type added to ReadBlendTree
    // would be treated as 2D here.
    const bool is1d = type == kBlendTree1d, isDirect = type == kBlendTreeDirect, is2d = !is1d && !isDirect;
    if (Find(entry, "threshold") != nullptr && !is1d)
        place.FailField("threshold", "applies to the children of 1D trees only");
    if (Find(entry, "position") != nullptr && !is2d)
        place.FailField("position", "applies to the children of 2D trees only");
    if (Find(entry, "directParameter") != nullptr && !isDirect)
        place.FailField("directParameter", "applies to the children of direct trees only");
    if (is1d)
    {
        // Tested apart from the read, because ReadFloat would put 0 in place of a missing
        // threshold.
        if (Find(entry, "threshold") == nullptr)
            place.Fail("field 'threshold' is missing");
        child.threshold = ReadFloat(entry, "threshold", place, 0.0f, -1e6, 1e6);
    }
    if (is2d)
    {
        const json* position = Find(entry, "position");
        if (position == nullptr || !position->is_array() || position->size() != 2)
            place.FailField("position", "must be [x, y]");
        ReadNumbers(*position, "position", place, child.position, 2);
        // The test is written as a negated comparison so that NaN, which compares false with
        // everything, is refused along with values that are too large.
        for (float coordinate : child.position)
            if (!(std::fabs(coordinate) <= 1e6f))
                place.FailField("position", "must hold numbers from -1000000 to 1000000");
    }
    if (isDirect)
        child.directParameter =
            ReadParameter(entry, "directParameter", place, reading, {kAnimatorFloatParameter}, "float");
    // Negative values down to -100 are accepted; only 0 is refused, by the check that follows.
    child.timeScale = ReadFloat(entry, "timeScale", place, 1.0f, -100.0, 100.0);
    if (child.timeScale == 0.0f)
        place.FailField("timeScale", "must not be 0");
    child.cycleOffset = ReadFloat(entry, "cycleOffset", place, 0.0f, -1e6, 1e6);
    child.mirror = ReadBool(entry, "mirror", place, false);
    return child;
}

// Reads a tree and its children, checking each child against the ones before it. The type is read
// first, since it decides which other keys are allowed and what each child must hold.
AnimatorMotionDescription ReadBlendTree(const json& tree, const Place& place, const ControllerReading& reading)
{
    CheckKeys(tree, place, KeyTables::kAnimatorBlendTree);
    AnimatorMotionDescription motion;
    // Without this test a missing type would quietly become the fallback choice 0.
    if (Find(tree, "type") == nullptr)
        place.Fail("field 'type' is missing");
    motion.blendType = ReadNamedChoice(tree, "type", place, 0,
                                       {{"1D", kBlendTree1d},
                                        {"2DSimpleDirectional", kBlendTree2dSimpleDirectional},
                                        {"2DFreeformDirectional", kBlendTree2dFreeformDirectional},
                                        {"2DFreeformCartesian", kBlendTree2dFreeformCartesian},
                                        {"direct", kBlendTreeDirect}});
    const bool isDirect = motion.blendType == kBlendTreeDirect, is1d = motion.blendType == kBlendTree1d;
    // 1D and 2D trees take x from "parameter", 2D trees also take y from "parameterY", and direct
    // trees take neither, because there each child names its own weight parameter.
    if (!isDirect)
        motion.parameter = ReadParameter(tree, "parameter", place, reading, {kAnimatorFloatParameter}, "float");
    else if (Find(tree, "parameter") != nullptr)
        place.FailField("parameter", "does not apply to direct trees (each child names its own)");
    if (!isDirect && !is1d)
        motion.parameterY = ReadParameter(tree, "parameterY", place, reading, {kAnimatorFloatParameter}, "float");
    else if (Find(tree, "parameterY") != nullptr)
        place.FailField("parameterY", "applies to 2D trees only");
    if (Find(tree, "normalizeBlendValues") != nullptr && !isDirect)
        place.FailField("normalizeBlendValues", "applies to direct trees only");
    motion.normalizedBlendValues = ReadBool(tree, "normalizeBlendValues", place, false);
    const json* children = Find(tree, "children");
    if (children == nullptr || !children->is_array() || children->empty())
        place.FailField("children", "must be a non-empty array of children");
    for (size_t i = 0; i < children->size(); ++i)
    {
        // Counted from 1 in messages, so the first child is "child #1".
        const Place at = place.Inside("child #" + std::to_string(i + 1));
        motion.children.push_back(ReadBlendChild((*children)[i], motion.blendType, at, reading));
        const AnimatorBlendChildDescription& child = motion.children.back();
        if (i == 0)
            continue;
        // Both references point into the vector and are taken after the child was added, since
        // adding may move the elements.
        const AnimatorBlendChildDescription& before = motion.children[i - 1];
        // Thresholds must rise strictly: 0, 0.5, 1 passes, while 0, 0.5, 0.5 fails at child #3
        // because 0.5 is not less than 0.5.
        if (is1d && !(before.threshold < child.threshold))
            at.FailField("threshold", "must be greater than the child before it");
        // 2D children have no order, so each is compared with all earlier ones. Only exactly equal
        // coordinates count as the same position; 1D and direct trees skip the loop.
        for (size_t j = 0; j < i && !is1d && !isDirect; ++j)
            if (motion.children[j].position[0] == child.position[0] &&
                motion.children[j].position[1] == child.position[1])
                at.FailField("position", "is the position of child #" + std::to_string(j + 1));
    }
    return motion;
}

// A clip path, a blend tree, or null for a state that plays nothing.
AnimatorMotionDescription ReadMotion(const json& value, const std::string& field, const Place& place,
                                     const ControllerReading& reading)
{
    AnimatorMotionDescription motion;
    // The untouched description stands for "plays nothing". ReadState gets the same result when
    // "motion" is left out.
    if (value.is_null())
        return motion;
    if (value.is_string())
    {
        motion.clip = FindClip(reading.game, value.get<std::string>(), field, place);
        return motion;
    }
    if (!value.is_object())
        place.FailField(field, "must be a clip path or a blend tree");
    // Each level adds "blend tree" to the place, so a fault deep in nested trees still shows the
    // way to it.
    return ReadBlendTree(value, place.Inside("blend tree"), reading);
}

// Reads the conditions of one transition. A missing list and an empty one give the same result;
// ReadTransition decides whether a transition may go without conditions.
std::vector<AnimatorConditionDescription> ReadConditions(const json& entry, const Place& place,
                                                         const ControllerReading& reading)
{
    std::vector<AnimatorConditionDescription> conditions;
    const json* list = Find(entry, "conditions");
    if (list == nullptr)
        return conditions;
    if (!list->is_array())
        place.FailField("conditions", "must be an array of conditions");
    for (size_t i = 0; i < list->size(); ++i)
    {
        const Place at = place.Inside("condition #" + std::to_string(i + 1));
        const json& given = (*list)[i];
        RequireObject(given, at, "every entry of 'conditions'");
        CheckKeys(given, at, KeyTables::kAnimatorCondition);
        AnimatorConditionDescription condition;
        // All four kinds are allowed here, so only an unknown name fails at this step. Whether the
        // kind suits the test is checked once the mode is known.
        condition.parameter = uint32_t(ReadParameter(
            given, "parameter", at, reading,
            {kAnimatorFloatParameter, kAnimatorIntParameter, kAnimatorBoolParameter, kAnimatorTriggerParameter},
            "known"));
        if (Find(given, "mode") == nullptr)
            at.Fail("field 'mode' is missing");
        condition.mode = uint32_t(ReadNamedChoice(given, "mode", at, kConditionIf,
                                                  {{"if", kConditionIf},
                                                   {"ifNot", kConditionIfNot},
                                                   {"greater", kConditionGreater},
                                                   {"less", kConditionLess},
                                                   {"equals", kConditionEquals},
                                                   {"notEqual", kConditionNotEqual}}));
        const uint32_t kind = reading.controller.parameters[condition.parameter].kind;
        // Bool and trigger parameters are tested as flags, float and int ones by comparison.
        const bool flag = kind == kAnimatorBoolParameter || kind == kAnimatorTriggerParameter;
        const bool compares = condition.mode != kConditionIf && condition.mode != kConditionIfNot;
        // The two flags must differ. A bool with "greater" gives true and true, a float with "if"
        // gives false and false, and both are refused. A float with "equals" passes that part
        // (false and true) but is stopped by the second, which keeps equality tests to int
        // parameters.
        if (flag == compares || ((condition.mode == kConditionEquals || condition.mode == kConditionNotEqual) &&
                                 kind != kAnimatorIntParameter))
            at.FailField("mode", "does not test a parameter of this type (if and ifNot test bool and trigger "
                                 "parameters, greater and less float and int ones, equals and notEqual int ones)");
        if (!compares && Find(given, "threshold") != nullptr)
            at.FailField("threshold", "does not apply to if and ifNot");
        // For "if" and "ifNot" the key has just been refused, so the threshold is 0.
        condition.threshold = ReadFloat(given, "threshold", at, 0.0f, -1e9, 1e9);
        conditions.push_back(condition);
    }
    return conditions;
}

// Reads one transition. A selector is an entry or exit transition, which has only a destination
// and conditions; its timing and interruption members keep the values the record starts with. The
// destination stays a plain name here, because the states it may point to may not have been read
// yet.
AnimatorTransitionDescription ReadTransition(const json& given, const Place& place, const ControllerReading& reading,
                                             bool selector)
{
    RequireObject(given, place, "every transition");
    CheckKeys(given, place, selector ? KeyTables::kAnimatorSelectorTransition : KeyTables::kAnimatorTransition);
    AnimatorTransitionDescription transition;
    transition.destination = ReadString(given, "destination", place, true);
    transition.conditions = ReadConditions(given, place, reading);
    if (!selector)
    {
        transition.hasExitTime = ReadBool(given, "hasExitTime", place, false);
        // The record's own initial values serve as defaults for exit time and duration, so those
        // defaults are changed in the record, not here.
        transition.exitTime = ReadFloat(given, "exitTime", place, transition.exitTime, 0.0, 1e6);
        transition.duration = ReadFloat(given, "duration", place, transition.duration, 0.0, 1e6);
        transition.offset = ReadFloat(given, "offset", place, 0.0f, 0.0, 1.0);
        transition.interruptionSource =
            ReadNamedChoice(given, "interruptionSource", place, kInterruptionNone,
                            {{"none", kInterruptionNone},
                             {"source", kInterruptionSource},
                             {"destination", kInterruptionDestination},
                             {"sourceThenDestination", kInterruptionSourceThenDestination},
                             {"destinationThenSource", kInterruptionDestinationThenSource}});
        transition.orderedInterruption = ReadBool(given, "orderedInterruption", place, true);
        transition.canTransitionToSelf = ReadBool(given, "canTransitionToSelf", place, true);
        // Selectors are not held to this, so an entry or exit transition without conditions is
        // accepted.
        if (!transition.hasExitTime && transition.conditions.empty())
            place.Fail("a transition without exit time needs a condition, or it would fire at once every frame");
    }
    return transition;
}

// Reads the list under the given key, in order; a missing key gives an empty list. The selector
// flag is passed on to every entry.
std::vector<AnimatorTransitionDescription> ReadTransitions(const json& entry, const char* key, const Place& place,
                                                           const ControllerReading& reading, bool selector)
{
    std::vector<AnimatorTransitionDescription> transitions;
    const json* list = Find(entry, key);
    if (list == nullptr)
        return transitions;
    if (!list->is_array())
        place.FailField(key, "must be an array of transitions");
    for (size_t i = 0; i < list->size(); ++i)
    {
        const Place at = place.Inside(std::string(key) + " #" + std::to_string(i + 1));
        // The key and number are kept in the transition as well, because ResolveDestinations runs
        // later, when this place is gone, and still has to say which entry is at fault, such as
        // "transitions #2".
        transitions.push_back(ReadTransition((*list)[i], at, reading, selector));
        // Destinations are resolved once the whole layer is read; the fault names this place.
        transitions.back().place = std::string(key) + " #" + std::to_string(i + 1);
    }
    return transitions;
}

// The rule for the names of states, sub-state machines and layers. A dot would be ambiguous in
// destination paths such as "Air.Fall", and a state called "Exit" could not be told from the way
// out.
void CheckName(const std::string& name, const Place& place)
{
    if (name.empty() || name.find('.') != std::string::npos || name == kExit)
        place.FailField("name", "must be a non-empty name without '.' other than 'Exit'");
}

// StateMachineBehaviour class names of the game's scripts.
std::vector<std::string> ReadBehaviours(const json& given, const Place& place, const ControllerReading& reading)
{
    std::vector<std::string> classes;
    const json* behaviours = Find(given, "behaviours");
    if (behaviours == nullptr)
        return classes;
    if (!behaviours->is_array())
        place.FailField("behaviours", "must be an array of StateMachineBehaviour class names");
    for (const json& behaviour : *behaviours)
    {
        if (!behaviour.is_string() || behaviour.get<std::string>().empty())
            place.FailField("behaviours", "must hold class names (with their namespaces)");
        // Only the presence of script sources is checked here, not that one of them defines the
        // class. WriteAnimatorStateBehaviours later looks the class up in the script table, where
        // it must have an entry.
        if (reading.game.scriptSources.empty())
            place.FailField("behaviours", "names the class '" + behaviour.get<std::string>() +
                                              "', but the game has no 'scripts' with the C# sources that define it");
        classes.push_back(behaviour.get<std::string>());
    }
    return classes;
}

// Reads one state of a machine with everything below it: motion, transitions and behaviours.
AnimatorStateDescription ReadState(const json& given, const Place& machinePlace, const ControllerReading& reading)
{
    RequireObject(given, machinePlace, "every entry of 'states'");
    AnimatorStateDescription state;
    // The name is read before the keys are checked, so that the messages that follow can name the
    // state and not only its machine.
    state.name = ReadString(given, "name", machinePlace, true);
    const Place place = machinePlace.Inside("state '" + state.name + "'");
    CheckKeys(given, place, KeyTables::kAnimatorState);
    CheckName(state.name, place);
    // A state without "motion" keeps an empty motion and plays nothing.
    if (const json* motion = Find(given, "motion"))
        state.motion = ReadMotion(*motion, "motion", place, reading);
    state.speed = ReadFloat(given, "speed", place, 1.0f, -100.0, 100.0);
    state.cycleOffset = ReadFloat(given, "cycleOffset", place, 0.0f, -1e6, 1e6);
    state.mirror = ReadBool(given, "mirror", place, false);
    state.footIK = ReadBool(given, "footIK", place, false);
    state.writeDefaults = ReadBool(given, "writeDefaults", place, true);
    state.tag = ReadString(given, "tag", place, false);
    state.transitions = ReadTransitions(given, "transitions", place, reading, false);
    state.behaviours = ReadBehaviours(given, place, reading);
    return state;
}

// Reads a machine and, by calling itself, the machines below it. The root flag marks the layer's
// own machine, for which some keys are refused; others are refused for the sub-state machines.
AnimatorStateMachineDescription ReadStateMachine(const json& given, const Place& place,
                                                 const ControllerReading& reading, bool root)
{
    RequireObject(given, place, "a state machine");
    CheckKeys(given, place, KeyTables::kAnimatorStateMachine);
    AnimatorStateMachineDescription machine;
    // A sub-state machine needs a name because it is part of the paths of the states inside it.
    // The layer's machine has the layer's name instead.
    if (!root)
    {
        machine.name = ReadString(given, "name", place, true);
        CheckName(machine.name, place);
    }
    else if (Find(given, "name") != nullptr)
        place.FailField("name", "belongs to sub-state machines only (the layer's machine has the layer's name)");
    if (root && Find(given, "exitTransitions") != nullptr)
        place.FailField("exitTransitions", "belongs to sub-state machines only");
    if (!root && Find(given, "anyStateTransitions") != nullptr)
        place.FailField("anyStateTransitions", "belongs to the layer's state machine only");
    if (root && Find(given, "behaviours") != nullptr)
        place.FailField("behaviours", "belongs to sub-state machines only (give the layer's states their own)");
    machine.behaviours = ReadBehaviours(given, place, reading);
    // States and sub-state machines share this set, since "defaultState" and destinations name
    // either: a state "Air" next to a sub-state machine "Air" would leave such a name with two
    // meanings.
    std::set<std::string> names;
    if (const json* states = Find(given, "states"))
    {
        if (!states->is_array())
            place.FailField("states", "must be an array of states");
        for (const json& state : *states)
        {
            machine.states.push_back(ReadState(state, place, reading));
            // The insert reports false for a name already taken, so one step both records the name
            // and finds duplicates.
            if (!names.insert(machine.states.back().name).second)
                place.Inside("state '" + machine.states.back().name + "'")
                    .FailField("name", "is taken by another state or sub-state machine here");
        }
    }
    if (const json* machines = Find(given, "stateMachines"))
    {
        if (!machines->is_array())
            place.FailField("stateMachines", "must be an array of state machines");
        for (const json& child : *machines)
        {
            // The name is read here only to label the place. It is optional at this point, and an
            // entry that is not an object gets an empty label, so that the nested call reports the
            // actual fault.
            const std::string name = child.is_object() ? ReadString(child, "name", place, false) : std::string();
            const Place at = place.Inside("state machine '" + name + "'");
            machine.stateMachines.push_back(ReadStateMachine(child, at, reading, false));
            if (!names.insert(machine.stateMachines.back().name).second)
                at.FailField("name", "is taken by another state or sub-state machine here");
        }
    }
    // Applied at every level, so each branch of nested machines ends in one that holds a state.
    if (machine.states.empty() && machine.stateMachines.empty())
        place.Fail("a state machine needs a state or a sub-state machine");
    // Names a direct member of this machine, not a path: a state inside the sub-state machine
    // "Air" cannot be given here, but "Air" itself can. An empty name is accepted and leaves the
    // choice of default open.
    machine.defaultState = ReadString(given, "defaultState", place, false);
    if (!machine.defaultState.empty() && names.count(machine.defaultState) == 0)
        place.FailField("defaultState",
                        "names '" + machine.defaultState + "', which is no state or sub-state machine here" +
                            DidYouMean(machine.defaultState, std::vector<std::string>(names.begin(), names.end())));
    // Entry and exit transitions are read as selectors, any-state transitions in full. For a key
    // refused above for this kind of machine, the list simply comes out empty.
    machine.entryTransitions = ReadTransitions(given, "entryTransitions", place, reading, true);
    machine.anyStateTransitions = ReadTransitions(given, "anyStateTransitions", place, reading, false);
    machine.exitTransitions = ReadTransitions(given, "exitTransitions", place, reading, true);
    return machine;
}

// Every destination of the layer's machine, resolved from where its transition starts.
void ResolveDestinations(AnimatorStateMachineDescription& root, const Place& layerPlace)
{
    // The layout flattens the tree into lists of states and machines with their full paths. It
    // holds pointers into the tree, so no state or machine may be added or removed while it is in
    // use.
    StateMachineLayout layout;
    LayoutStateMachine(root, layout);
    std::vector<std::string> known;
    // Everything a destination may name, gathered for suggestions only.
    for (const StateMachineLayout::State& state : layout.states)
        known.push_back(state.path);
    // Starts at 1 to pass over the layer's own machine. A machine's path ends in one extra
    // character, which is cut off so that the suggestion reads like a destination.
    for (size_t i = 1; i < layout.machines.size(); ++i)
        known.push_back(layout.machines[i].path.substr(0, layout.machines[i].path.size() - 1));
    // Resolves one list of transitions as seen from the machine with index "from", and stores the
    // resulting code next to the name. The index matters because a destination is looked up
    // relative to where the transition starts.
    auto resolve = [&](std::vector<AnimatorTransitionDescription>& transitions, uint32_t from, const Place& place) {
        for (AnimatorTransitionDescription& transition : transitions)
        {
            transition.destinationCode = ResolveDestination(layout, from, transition.destination);
            if (transition.destinationCode == kNoControllerIndex)
                place.Inside(transition.place)
                    .FailField("destination", "names '" + transition.destination +
                                                  "', which is no state or sub-state machine path of the layer, nor "
                                                  "'Exit'" +
                                                  DidYouMean(transition.destination, known));
        }
    };
    for (const StateMachineLayout::State& state : layout.states)
    {
        // The layout keeps const pointers, but they lead into "root", which this function receives
        // as non-const, so writing through them is allowed.
        AnimatorStateDescription& editable = const_cast<AnimatorStateDescription&>(*state.state);
        // A state's transitions start from the machine that holds the state.
        resolve(editable.transitions, state.machine, layerPlace.Inside("state '" + state.path + "'"));
    }
    for (uint32_t i = 0; i < layout.machines.size(); ++i)
    {
        AnimatorStateMachineDescription& machine =
            const_cast<AnimatorStateMachineDescription&>(*layout.machines[i].machine);
        const std::string path = layout.machines[i].path;
        const Place place =
            i == 0 ? layerPlace : layerPlace.Inside("state machine '" + path.substr(0, path.size() - 1) + "'");
        resolve(machine.entryTransitions, i, place);
        resolve(machine.anyStateTransitions, i, place);
        // A sub-state machine's way out leads on from where the machine itself stands.
        resolve(machine.exitTransitions, uint32_t(std::max(layout.machines[i].parent, 0)), place);
    }
    if (layout.states.empty())
        layerPlace.Fail("the state machine holds no state");
}

// Reads one layer, which is one of two kinds: a layer with its own state machine, or a
// synchronised layer that follows an earlier layer's machine and may give its own motions for that
// machine's states.
AnimatorLayerDescription ReadLayer(const json& given, const Place& controllerPlace, const ControllerReading& reading)
{
    RequireObject(given, controllerPlace, "every entry of 'layers'");
    AnimatorLayerDescription layer;
    layer.name = ReadString(given, "name", controllerPlace, true);
    const Place place = controllerPlace.Inside("layer '" + layer.name + "'");
    CheckKeys(given, place, KeyTables::kAnimatorLayer);
    CheckName(layer.name, place);
    // The layer being read is added to the controller only after this function returns, so the
    // list holds just the layers before it.
    for (const AnimatorLayerDescription& before : reading.controller.layers)
        if (before.name == layer.name)
            place.FailField("name", "is taken by another layer");
    layer.weight = ReadFloat(given, "weight", place, 1.0f, 0.0, 1.0);
    // The choice gives 0 or 1, and the comparison turns it into the flag; a missing "blending"
    // means override.
    layer.additive = ReadNamedChoice(given, "blending", place, 0, {{"override", 0}, {"additive", 1}}) == 1;
    layer.ikPass = ReadBool(given, "ikPass", place, false);
    if (const json* mask = Find(given, "mask"))
    {
        if (!mask->is_array())
            place.FailField("mask", "must be an array of {\"path\", \"weight\"}");
        for (size_t i = 0; i < mask->size(); ++i)
        {
            const Place at = place.Inside("mask entry #" + std::to_string(i + 1));
            RequireObject((*mask)[i], at, "every entry of 'mask'");
            CheckKeys((*mask)[i], at, KeyTables::kAnimatorMaskEntry);
            AnimatorMaskEntryDescription entry;
            entry.path = ReadString((*mask)[i], "path", at, true);
            entry.weight = ReadFloat((*mask)[i], "weight", at, 1.0f, 0.0, 1.0);
            layer.mask.push_back(entry);
        }
    }
    const std::string synced = ReadString(given, "syncedLayer", place, false);
    layer.syncedLayerAffectsTiming = ReadBool(given, "syncedLayerAffectsTiming", place, false);
    // An empty "syncedLayer" counts the same as a missing one. This branch handles the layer with
    // its own machine and leaves the synced index at its negative initial value, which marks such
    // layers below.
    if (synced.empty())
    {
        if (Find(given, "motions") != nullptr)
            place.FailField("motions", "belongs to synchronised layers only (with 'syncedLayer')");
        const json* machine = Find(given, "stateMachine");
        if (machine == nullptr)
            place.Fail("field 'stateMachine' is missing");
        layer.stateMachine = ReadStateMachine(*machine, place, reading, true);
        // Called here because only now are all states and sub-state machines of the layer known,
        // so transitions may point forward to states listed later.
        ResolveDestinations(layer.stateMachine, place);
        return layer;
    }
    std::vector<std::string> candidates;
    for (size_t i = 0; i < reading.controller.layers.size(); ++i)
    {
        const AnimatorLayerDescription& before = reading.controller.layers[i];
        // Only layers with a machine of their own can be followed. If layer 1 follows layer 0,
        // layer 2 may name layer 0 but not layer 1, so there are no chains of synchronised layers.
        if (before.syncedLayer < 0)
            candidates.push_back(before.name);
        if (before.name == synced && before.syncedLayer < 0)
            layer.syncedLayer = int32_t(i);
    }
    if (layer.syncedLayer < 0)
        place.FailField("syncedLayer", "names '" + synced + "', which is no earlier layer with a state machine" +
                                           DidYouMean(synced, candidates));
    if (Find(given, "stateMachine") != nullptr)
        place.FailField("stateMachine", "does not apply to a synchronised layer (it plays its layer's machine)");
    // The followed layer comes earlier and is fully read, so its layout gives the state paths
    // against which the keys of "motions" are checked.
    StateMachineLayout layout;
    LayoutStateMachine(reading.controller.layers[size_t(layer.syncedLayer)].stateMachine, layout);
    if (const json* motions = Find(given, "motions"))
    {
        if (!motions->is_object())
            place.FailField("motions", "must be an object of state paths and motions");
        std::vector<std::string> paths;
        for (const StateMachineLayout::State& state : layout.states)
            paths.push_back(state.path);
        // Keys are full state paths, such as "Air.Fall" for the state "Fall" in the machine "Air".
        // States that are not mentioned get no entry in the list.
        for (auto it = motions->begin(); it != motions->end(); ++it)
        {
            const std::string field = "motions." + it.key();
            if (std::find(paths.begin(), paths.end(), it.key()) == paths.end())
                place.FailField(field, "names no state of layer '" + synced + "'" + DidYouMean(it.key(), paths));
            // The motion may be a clip, a blend tree or null, just as for an ordinary state; trees
            // use this controller's parameters.
            layer.syncedMotions.emplace_back(
                it.key(), ReadMotion(it.value(), field, place.Inside("state '" + it.key() + "'"), reading));
        }
    }
    return layer;
}

// Reads one parameter and refuses a name already used, which is what lets ReadParameter stop at
// the first match.
AnimatorParameterDescription ReadParameterEntry(const json& given, const Place& controllerPlace,
                                                const AnimatorControllerAssetDescription& controller)
{
    RequireObject(given, controllerPlace, "every entry of 'parameters'");
    AnimatorParameterDescription parameter;
    parameter.name = ReadString(given, "name", controllerPlace, true);
    const Place place = controllerPlace.Inside("parameter '" + parameter.name + "'");
    CheckKeys(given, place, KeyTables::kAnimatorParameter);
    if (parameter.name.empty())
        place.FailField("name", "must not be empty");
    for (const AnimatorParameterDescription& before : controller.parameters)
        if (before.name == parameter.name)
            place.FailField("name", "is taken by another parameter");
    // Asked for explicitly, since ReadNamedChoice would otherwise fall back to float.
    if (Find(given, "type") == nullptr)
        place.Fail("field 'type' is missing");
    parameter.kind = uint32_t(ReadNamedChoice(given, "type", place, kAnimatorFloatParameter,
                                              {{"float", kAnimatorFloatParameter},
                                               {"int", kAnimatorIntParameter},
                                               {"bool", kAnimatorBoolParameter},
                                               {"trigger", kAnimatorTriggerParameter}}));
    // The kind decides how "default" is read and which member receives it; the other default
    // members keep their initial values.
    switch (parameter.kind)
    {
        case kAnimatorFloatParameter:
            parameter.defaultFloat = ReadFloat(given, "default", place, 0.0f, -1e9, 1e9);
            break;
        case kAnimatorIntParameter:
            // Read with the full 32-bit range as limits, so the cast cannot lose anything.
            parameter.defaultInt = int32_t(ReadInteger(given, "default", place, 0, INT32_MIN, INT32_MAX));
            break;
        case kAnimatorBoolParameter: parameter.defaultBool = ReadBool(given, "default", place, false); break;
        default:
            if (Find(given, "default") != nullptr)
                place.FailField("default", "does not apply to a trigger (it starts unset)");
    }
    return parameter;
}
} // namespace

// Reads all controllers and adds them to the game in order. A controller is added only once it is
// complete, so the game's list holds just the finished ones before it; its position there later
// decides its path ID.
void ReadAnimatorControllerAssets(const json& given, GameDescription& game)
{
    if (!given.is_array())
        Place().FailField("animatorControllers", "must be an array of animator controllers");
    for (const json& entry : given)
    {
        // Until the path is known, messages can only give the entry's number; from then on they
        // use the path.
        const Place numbered("animator controller #" + std::to_string(game.animatorControllers.size() + 1));
        RequireObject(entry, numbered, "every entry of 'animatorControllers'");
        CheckKeys(entry, numbered, KeyTables::kAnimatorController);
        AnimatorControllerAssetDescription controller;
        controller.path = ReadString(entry, "path", numbered, true);
        CheckResourcePath(game, controller.path, "animator controller", numbered);
        const Place place("animator controller '" + controller.path + "'");
        // Refers to the local record, so every parameter and layer added below is at once visible
        // to the readers.
        const ControllerReading reading{game, controller};
        // Parameters come before layers whatever their order in the description, because
        // conditions and blend trees look parameters up while the layers are read.
        if (const json* parameters = Find(entry, "parameters"))
        {
            if (!parameters->is_array())
                place.FailField("parameters", "must be an array of parameters");
            for (const json& parameter : *parameters)
                controller.parameters.push_back(ReadParameterEntry(parameter, place, controller));
        }
        const json* layers = Find(entry, "layers");
        if (layers == nullptr || !layers->is_array() || layers->empty())
            place.FailField("layers", "must be a non-empty array of layers");
        // The key itself is refused on the first layer, even with an empty value that ReadLayer
        // would take as "not synchronised". An entry that is not an object is left for ReadLayer
        // to report.
        if ((*layers)[0].is_object() && Find((*layers)[0], "syncedLayer") != nullptr)
            place.Inside("layer #1").FailField("syncedLayer", "cannot be given to the first layer");
        for (const json& layer : *layers)
            controller.layers.push_back(ReadLayer(layer, place, reading));
        // The record is moved away here, so nothing may use "place" readers on it afterwards.
        game.animatorControllers.push_back(std::move(controller));
    }
}

namespace
{
// The owner link of a component, and a stored byte read as a boolean.
constexpr uint32_t kBehaviourOwnerFlags = kMetaOwnerLink | kMetaDependencyPPtr | kMetaInnerField;

// The behaviour objects: script components without game object, each the first after the
// controllers at `pathID`, of its class's script in "mainData".
void WriteAnimatorStateBehaviours(const std::vector<AnimatorStateBehaviour>& behaviours, int64_t pathID,
                                  const ScriptAssetTable& scripts, SerializedFileWriter& file)
{
    // Index 0 means that "mainData" is not yet among the file's external references. Reusing an
    // existing entry avoids listing the file twice.
    int32_t mainData = file.FindExternal("mainData");
    if (mainData == 0)
        mainData = file.AddExternal("mainData");
    std::map<std::string, std::pair<int32_t, int16_t>> types; // class: type ID, script table index
    for (const AnimatorStateBehaviour& behaviour : behaviours)
    {
        // The class must be in the script table by now; its entry gives the path ID of the script
        // in "mainData".
        const ScriptAssetTable::Entry& script = scripts.scripts.at(behaviour.scriptClass);
        auto type = types.find(behaviour.scriptClass);
        if (type == types.end())
        {
            // Each distinct class gets one negative type ID and one script type entry, shared by
            // all its behaviours. The classes A, B, A give -1, -2, -1. The size is taken before
            // the new entry goes in, so the first ID is -1.
            const int32_t typeID = -1 - int32_t(types.size());
            const int16_t index = file.AddScriptType(LocalSerializedObjectIdentifier{mainData, script.pathID});
            type = types.emplace(behaviour.scriptClass, std::make_pair(typeID, index)).first;
        }
        ObjectDataBuilder out("MonoBehaviour");
        // File 0 and path 0 make a null link: these behaviours belong to a controller and not to a
        // game object.
        out.PPtr("GameObject", "m_GameObject", 0, 0, kBehaviourOwnerFlags);
        out.UInt8("m_Enabled", 1, kMetaBooleanByte | kMetaInnerField);
        out.Align();
        out.PPtr("MonoScript", "m_Script", mainData, script.pathID);
        out.String("m_Name", std::string(), kMetaInnerField);
        // The path ID grows by one per behaviour in list order, which has to match the numbering
        // WriteAnimatorControllerAssets used for its references.
        AddBuiltObject(file, pathID++, kClassIDMonoBehaviour, out, type->second.first, type->second.second);
    }
}
} // namespace

// Writes every controller of the game, then the behaviours of all of them. The controllers already
// refer to behaviour path IDs that are filled only at the end, so both parts must count in the
// same order.
void WriteAnimatorControllerAssets(const GameDescription& game, const ScriptAssetTable& scripts,
                                   SerializedFileWriter& file)
{
    if (game.animatorControllers.empty())
        return;
    // The behaviours' objects follow the last controller.
    const int64_t firstBehaviour = AnimatorControllerAssetPathID(game, game.animatorControllers.size());
    // Runs on across controllers. If the first ID is 40 and the first controller has two
    // behaviours, they get 40 and 41, and the next controller starts at 42.
    int64_t nextBehaviour = firstBehaviour;
    std::vector<AnimatorStateBehaviour> allBehaviours;
    // Has to come before Object::Produce below, which creates the controller from its class ID.
    EnsureEngineClassesRegistered();
    std::vector<ControllerClip> clips;
    // One entry per clip of the game in the same order, so the clip indices found by FindClip stay
    // valid in the compiler. The flag tells it whether the clip loops.
    for (const AnimationClipAssetDescription& clip : game.animationClips)
        clips.push_back({clip.path, clip.wrapMode == kLoopWrapMode});
    for (size_t i = 0; i < game.animatorControllers.size(); ++i)
    {
        const AnimatorControllerAssetDescription& description = game.animatorControllers[i];
        AnimatorController* controller =
            dynamic_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
        if (controller == nullptr)
            return; // the engine's controller class is not the one registered: nothing to write with
        controller->SetName(ResourceAssetName(description.path).c_str());
        // The compiler is given the controller's own memory for the constant that is set on this
        // same controller below.
        const CompiledAnimatorController compiled =
            CompileAnimatorController(description, clips, controller->GetControllerMemory());
        BlobWrite::container_type blob(kMemTempAlloc);
        // The constant is written out once to learn its size, which SetControllerConstant needs
        // along with the pointer.
        WriteConstantBlob(*compiled.constant, blob);
        controller->SetControllerConstant(compiled.constant, uint32_t(blob.size()));
        controller->GetNames() = compiled.names;
        PlaceholderReferences references;
        // Each slot holds an index into the game's clips and becomes a reference to that clip's
        // object. File index 0 stands for the file being written. The slot order is kept, since
        // the compiled data refers to clips by slot.
        for (int32_t clip : compiled.clipSlots)
            controller->GetClips().push_back(
                PPtr<AnimationClip>(references.Add(0, AnimationClipAssetPathID(game, size_t(clip)))));
        const std::vector<AnimatorStateBehaviour> behaviours = ControllerStateBehaviours(description);
        StateMachineBehaviourVectorDescription& ranges = controller->GetBehaviourDescription();
        for (const AnimatorStateBehaviour& behaviour : behaviours)
        {
            // The behaviour's position in this controller's own list. It starts from 0 for each
            // controller, unlike the path ID, which runs on.
            const uint32_t index = uint32_t(controller->GetBehaviours().size());
            controller->GetBehaviours().push_back(PPtr<MonoBehaviour>(references.Add(0, nextBehaviour++)));
            // Behaviours are found by state and layer together, so the same state ID in two layers
            // has two separate ranges.
            StateKey key;
            key.m_StateID = behaviour.stateID;
            key.m_LayerIndex = behaviour.layer;
            StateRange& range = ranges.m_StateMachineBehaviourRanges[key];
            // A count of 0 means the range was just created, so its start is fixed at the current
            // end of the index list. With two behaviours on state A and one on B, the list is 0,
            // 1, 2; A starts at 0 with count 2 and B at 2 with count 1. This holds only while the
            // behaviours of one state and layer follow each other.
            if (range.m_Count == 0)
                range.m_StartIndex = uint32_t(ranges.m_StateMachineBehaviourIndices.size());
            ranges.m_StateMachineBehaviourIndices.push_back(index);
            ++range.m_Count;
            // Collected in the same order in which path IDs were given out above.
            allBehaviours.push_back(behaviour);
        }
        // Behaviours hear of sub-state machines during the state machine pass: on the main thread.
        controller->SetMultiThreadedStateMachine(behaviours.empty());
        // The references are handed over with the object, so that the links added above can be
        // written as file and path IDs. The engine object is needed only for this and is destroyed
        // right after.
        WriteEngineObject(*controller, AnimatorControllerAssetPathID(game, i), references, file);
        DestroySingleObject(controller);
    }
    // Starts again from the first behaviour's ID and the full list, which gives each object the ID
    // its controller already refers to.
    if (!allBehaviours.empty())
        WriteAnimatorStateBehaviours(allBehaviours, firstBehaviour, scripts, file);
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// Each row gives a key, the type of its value and a description. The tables below take the row
// count from the array, so a new row needs no count changed, but the reader has to handle the new
// key.
constexpr KeyInfo kAnimatorControllerList[] = {
    {"path", "resource path", "the controller's resource path"},
    {"parameters", "array", "the parameters transitions and blend trees read"},
    {"layers", "array", "the layers, blended in order over the first"},
};
constexpr KeyInfo kAnimatorParameterList[] = {
    {"name", "string", "the parameter's name"},
    {"type", "one of \"float\", \"int\", \"bool\", \"trigger\"", "what it holds"},
    {"default", "number or boolean", "its value at start (a number for float and int, a boolean for bool)"},
};
// Covers both kinds of layer. That "stateMachine" and "motions" exclude each other cannot be said
// in a list, so ReadLayer checks it.
constexpr KeyInfo kAnimatorLayerList[] = {
    {"name", "string", "the layer's name"},
    {"weight", "number", "how much the layer weighs, 0 to 1 (the first layer always weighs 1)"},
    {"blending", "one of \"override\", \"additive\"", "how the layer blends over the ones before it"},
    {"mask", "array", "transforms the layer animates: entries {\"path\", \"weight\"}; empty: all"},
    {"ikPass", "boolean", "the layer runs the inverse kinematics pass"},
    {"syncedLayer", "string", "an earlier layer whose state machine this layer plays with its own motions"},
    {"syncedLayerAffectsTiming", "boolean", "a synchronised layer's motions count in the states' timing"},
    {"stateMachine", "object", "the layer's state machine (not for a synchronised layer)"},
    {"motions", "object", "a synchronised layer's motion per state path of the followed layer"},
};
constexpr KeyInfo kAnimatorMaskEntryList[] = {
    {"path", "string", "a transform's path below the animated object (\"\" for the object itself)"},
    {"weight", "number", "0 leaves the transform out"},
};
// Shared by the layer's machine and sub-state machines; ReadStateMachine refuses the keys that do
// not belong to the one at hand.
constexpr KeyInfo kAnimatorStateMachineList[] = {
    {"name", "string", "a sub-state machine's name (the layer's machine has the layer's)"},
    {"states", "array", "the machine's states"},
    {"stateMachines", "array", "sub-state machines"},
    {"defaultState", "string", "the state or sub-state machine entered first (default: the first state)"},
    {"entryTransitions", "array", "conditional ways in from the entry, tried before the default"},
    {"anyStateTransitions", "array", "transitions from any state (the layer's machine only)"},
    {"exitTransitions", "array", "a sub-state machine's ways out, tried when a state goes to its \"Exit\""},
    {"behaviours", "array of strings",
     "a sub-state machine's StateMachineBehaviour classes, told when it is entered or left"},
};
constexpr KeyInfo kAnimatorStateList[] = {
    {"name", "string", "the state's name"},
    {"motion", "clip path or blend tree", "what the state plays"},
    {"speed", "number", "playback speed"},
    {"cycleOffset", "number", "start offset in normalized time"},
    {"mirror", "boolean", "play mirrored"},
    {"footIK", "boolean", "feet inverse kinematics"},
    {"writeDefaults", "boolean", "values the state does not animate return to their defaults"},
    {"tag", "string", "a tag scripts can test"},
    {"transitions", "array", "transitions out of the state, tried in order"},
    {"behaviours", "array of strings", "StateMachineBehaviour classes (with their namespaces) told of the state"},
};
// For transitions of states and from any state. "hasExitTime" and "conditions" are both optional,
// but ReadTransition asks for at least one of them to be given.
constexpr KeyInfo kAnimatorTransitionList[] = {
    {"destination", "string", "a state or sub-state machine path below the layer (\"Air.Fall\"), or \"Exit\""},
    {"conditions", "array", "every condition must hold"},
    {"hasExitTime", "boolean", "the transition waits for the exit time"},
    {"exitTime", "number", "normalized time the transition may start at"},
    {"duration", "number", "blend time in normalized time of the source state"},
    {"offset", "number", "normalized time the destination starts at"},
    {"interruptionSource",
     "one of \"none\", \"source\", \"destination\", \"sourceThenDestination\", "
     "\"destinationThenSource\"",
     "whose transitions may interrupt it"},
    {"orderedInterruption", "boolean", "only transitions before it in the source's list may interrupt it"},
    {"canTransitionToSelf", "boolean", "an any-state transition may restart its destination"},
};
// The short list for entry and exit transitions. ReadTransition picks it by its selector flag, so
// timing keys are not among the keys known there.
constexpr KeyInfo kAnimatorSelectorTransitionList[] = {
    {"destination", "string", "a state or sub-state machine path below the layer, or \"Exit\""},
    {"conditions", "array", "every condition must hold"},
};
// "threshold" goes only with the comparing modes; ReadConditions refuses it beside "if" and
// "ifNot" and takes 0 where a comparison leaves it out.
constexpr KeyInfo kAnimatorConditionList[] = {
    {"parameter", "string", "the parameter tested"},
    {"mode", "one of \"if\", \"ifNot\", \"greater\", \"less\", \"equals\", \"notEqual\"",
     "the test (if and ifNot for bool and trigger parameters)"},
    {"threshold", "number", "what greater, less, equals and notEqual compare with"},
};
// One list for all types of tree, so ReadBlendTree checks which of the parameter keys and
// "normalizeBlendValues" go with the type given.
constexpr KeyInfo kAnimatorBlendTreeList[] = {
    {"type",
     "one of \"1D\", \"2DSimpleDirectional\", \"2DFreeformDirectional\", \"2DFreeformCartesian\", "
     "\"direct\"",
     "how the children are weighed"},
    {"parameter", "string", "float parameter giving x (1D and 2D)"},
    {"parameterY", "string", "float parameter giving y (2D)"},
    {"normalizeBlendValues", "boolean", "a direct tree divides the weights by their sum when it exceeds 1"},
    {"children", "array", "the children, each a clip or a blend tree"},
};
// The type that decides between "threshold", "position" and "directParameter" stands in the parent
// tree, so ReadBlendChild gets it as an argument and makes that check.
constexpr KeyInfo kAnimatorBlendChildList[] = {
    {"motion", "clip path or blend tree", "what the child plays"},
    {"threshold", "number", "a 1D child's parameter value (increasing from child to child)"},
    {"position", "[x, y]", "a 2D child's position"},
    {"directParameter", "string", "a direct child's weight parameter (float)"},
    {"timeScale", "number", "playback speed of the child (not 0)"},
    {"cycleOffset", "number", "start offset in normalized time"},
    {"mirror", "boolean", "play mirrored"},
};
} // namespace
const KeyTable KeyTables::kAnimatorController = {"animator controller", "an entry of \"animatorControllers\"",
                                                 kAnimatorControllerList, std::size(kAnimatorControllerList)};
const KeyTable KeyTables::kAnimatorParameter = {"animator parameter", "an entry of a controller's \"parameters\"",
                                                kAnimatorParameterList, std::size(kAnimatorParameterList)};
const KeyTable KeyTables::kAnimatorLayer = {"animator layer", "an entry of a controller's \"layers\"",
                                            kAnimatorLayerList, std::size(kAnimatorLayerList)};
const KeyTable KeyTables::kAnimatorMaskEntry = {"animator layer mask entry", "an entry of a layer's \"mask\"",
                                                kAnimatorMaskEntryList, std::size(kAnimatorMaskEntryList)};
const KeyTable KeyTables::kAnimatorStateMachine = {"animator state machine",
                                                   "a layer's \"stateMachine\" or an entry of \"stateMachines\"",
                                                   kAnimatorStateMachineList, std::size(kAnimatorStateMachineList)};
const KeyTable KeyTables::kAnimatorState = {"animator state", "an entry of a state machine's \"states\"",
                                            kAnimatorStateList, std::size(kAnimatorStateList)};
const KeyTable KeyTables::kAnimatorTransition = {"animator transition",
                                                 "an entry of \"transitions\" or \"anyStateTransitions\"",
                                                 kAnimatorTransitionList, std::size(kAnimatorTransitionList)};
// Kept apart from the table for full transitions so that messages and key checks for entry and
// exit transitions speak only of the two keys they have.
const KeyTable KeyTables::kAnimatorSelectorTransition = {
    "animator entry or exit transition", "an entry of \"entryTransitions\" or \"exitTransitions\"",
    kAnimatorSelectorTransitionList, std::size(kAnimatorSelectorTransitionList)};
const KeyTable KeyTables::kAnimatorCondition = {"animator condition", "an entry of a transition's \"conditions\"",
                                                kAnimatorConditionList, std::size(kAnimatorConditionList)};
const KeyTable KeyTables::kAnimatorBlendTree = {"animator blend tree", "a \"motion\" that is an object",
                                                kAnimatorBlendTreeList, std::size(kAnimatorBlendTreeList)};
const KeyTable KeyTables::kAnimatorBlendChild = {"animator blend tree child", "an entry of a blend tree's \"children\"",
                                                 kAnimatorBlendChildList, std::size(kAnimatorBlendChildList)};
