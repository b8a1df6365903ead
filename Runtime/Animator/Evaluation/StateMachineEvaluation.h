#pragma once
// The state machine pass: each frame every state machine advances its current state, applies a
// pending goto request, tests its transitions, starts, advances or completes a transition, and
// fills its output (StateMachineOutput.h) for the layer evaluation.
//
// Transitions are tested in passes: first the any-state list, then, by the running
// transition's interruption source, the source state's and/or the destination state's list (the
// current state's list when none runs); a running transition with source "none" cannot be
// interrupted at all. With ordered interruption, the list holding the running transition may
// interrupt it only with the transitions listed before it, and later passes not at all. The
// first transition that fires starts (its triggers are used up at the end of the pass); a
// transition to the current state is skipped unless it may transition to itself or another
// transition runs. The destination's start time is the transition's offset plus the exit time's
// overshoot. A transition completes when its time reaches 1, the destination becoming current.
//
// A state's normalized time grows by delta time over its duration (its blend trees' weighted
// length over |speed|; a state of duration 0 counts 1 second). A NaN delta time counts as 0 and
// a NaN state time restarts the state at 0, so hostile input never spreads NaN into the memory.
#include <cstdint>

struct ControllerConstant;
struct ControllerMemory;
struct ControllerWorkspace;
struct GotoStateRequest;
struct StateConstant;
struct StateMachineConstant;
struct StateMachineInput;
struct StateMachineMemory;
class StateMachineMessageSink;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct StateOutput;

// Every state machine of a controller in order, with the layers' goto requests (one per layer;
// null for none); then the triggers used by the transitions that started are reset. With a
// message sink, selectors crossed send their state machine messages at once; a sink that aborts
// stops the pass where it is (no further machine, no trigger reset): the records may be gone.
void EvaluateStateMachines(const ControllerConstant& controller, float deltaTime, GotoStateRequest* gotoRequests,
                           ControllerMemory& memory, ControllerWorkspace& workspace,
                           StateMachineMessageSink* messages = nullptr);

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);

// One state's leaves and times into the output; returns its duration in seconds. The next state
// with startFromNextTime starts at the memory's next-state time (a goto just started).
float EvaluateState(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                    StateOutput& output, StateMachineWorkspace& workspace, bool isCurrent, bool startFromNextTime);
