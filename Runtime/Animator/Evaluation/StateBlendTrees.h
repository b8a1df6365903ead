#pragma once
// A state's blend trees, one per motion set, turned into the state's leaf lists and its
// duration. Each motion set's tree is evaluated into weighted leaves (BlendTreeEvaluation.h);
// every leaf found in the motion set's leaf infos becomes an entry of the motion set's leaf list
// with its clip slot, its weight times the weight scale, its time scale (leaf speed times the
// state's speed), its mirror flag (XOR the state's) and its cycle offset (plus the state's, plus
// half a cycle for a mirrored state). The duration weighs each motion set's blended duration by
// its motion-set weight and by what the later motion sets leave: synchronised layers that
// affect timing take their share of the state's length.
struct StateConstant;
struct StateOutput;
struct StateMachineInput;
struct StateMachineWorkspace;

// Fills the state output's leaf lists (counts first set by the caller) and returns the weighted
// duration in seconds. Motion sets without a tree in the state are skipped.
float EvaluateStateBlendTrees(const StateConstant& state, StateOutput& output, StateMachineWorkspace& workspace,
                              const StateMachineInput& input, float weightScale);
