#pragma once
// A small compiled controller shared by the controller tests: two layers on one state machine
// (the second synchronised, motion set 1); two states, a transition from the first to the
// second, an any-state transition back, an entry selector; parameters: a float and a trigger.
#include <cstdint>
#include "Runtime/Animation/AnimationMemoryList.h"

struct ControllerConstant;
struct StateConstant;

// One default record from the memory list.
template<class T> T* NewRecord(AnimationMemoryList& memory) { return AnimationMemoryListNew<T>(memory); }

// A state playing one leaf (clip ID name + 100) in motion set 0 and nothing in motion set 1.
StateConstant* MakeTestState(uint32_t name, AnimationMemoryList& memory);

ControllerConstant* MakeTestController(AnimationMemoryList& memory);
// Checks every value MakeTestController set (the graph is valid, and each member as made).
void ExpectTestController(const ControllerConstant& controller);
