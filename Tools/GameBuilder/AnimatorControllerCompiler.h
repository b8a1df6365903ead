#pragma once
// Compiles a controller description (AnimatorControllerRecords.h) into the engine's controller
// constant. Each layer that is not synchronised gets a state machine; its states (the
// sub-state machines' flattened after the machine's own, depth first) are numbered in that order
// and every machine, the layer's included, gets an entry selector (its entry transitions, then
// its default) and an exit selector (a sub-state machine's exit transitions, then the parent's
// entry; the layer's machine goes back to its own entry), machine i's at 2i and 2i + 1.
// A synchronised layer adds a motion set to the machine it follows. Every blend-tree leaf takes
// one clip slot, state by state and motion set by motion set, in the tree's node order.
//
// IDs are CRC-32s of names: a state's name, its path below the layer ("Air.Fall") and its full
// path ("Base.Air.Fall"); a layer's name; a parameter's name; a leaf's clip path.
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Tools/GameBuilder/AnimatorControllerRecords.h"

struct AnimationMemoryList;
struct ControllerConstant;

// Where the states and machines of a layer's state machine go.
struct StateMachineLayout
{
    struct Machine
    {
        const AnimatorStateMachineDescription* machine;
        int32_t parent;   // -1 for the layer's machine
        std::string path; // below the layer's machine ("" for it)
    };
    struct State
    {
        const AnimatorStateDescription* state;
        uint32_t machine;
        std::string path; // below the layer's machine
    };
    std::vector<Machine> machines;
    std::vector<State> states;
};

void LayoutStateMachine(const AnimatorStateMachineDescription& root, StateMachineLayout& layout);

// The destination code of a path below the layer's machine, seen from machine `from`: a state
// index, 30000 + a sub-state machine's entry selector, or for "Exit" 30000 + the exit selector of
// `from`; 0xFFFFFFFF when nothing has the path.
uint32_t ResolveDestination(const StateMachineLayout& layout, uint32_t from, const std::string& destination);
// The state a machine's entry leads to without conditions (following default sub-state
// machines); 0xFFFFFFFF when none.
uint32_t DefaultStateOf(const StateMachineLayout& layout, uint32_t machine);

struct CompiledAnimatorController
{
    ControllerConstant* constant = nullptr;
    std::map<uint32_t, std::string> names; // the names behind the constant's IDs
    std::vector<int32_t> clipSlots;        // per leaf, the index of its clip among the game's clips
};

// A game's animation clip as a controller sees it: its path, and whether its time loops (a state
// whose motion loops throughout is a looping state).
struct ControllerClip
{
    std::string path;
    bool loops = false;
};

// The constant is made in memory; clips are the game's animation clips, in order.
CompiledAnimatorController CompileAnimatorController(const AnimatorControllerAssetDescription& controller,
                                                     const std::vector<ControllerClip>& clips,
                                                     AnimationMemoryList& memory);

// A state's behaviour: its state's key in the controller (full path ID, layer) and its class.
struct AnimatorStateBehaviour
{
    uint32_t stateID;
    int32_t layer;
    std::string scriptClass;
};

// The behaviours of a controller's states and sub-state machines, layer by layer, the states'
// then the machines': the order of their objects in the resources.
std::vector<AnimatorStateBehaviour> ControllerStateBehaviours(const AnimatorControllerAssetDescription& controller);
// The behaviour classes of every controller of the game, in the same order.
std::vector<std::string> AnimatorBehaviourClasses(const std::vector<AnimatorControllerAssetDescription>& controllers);
