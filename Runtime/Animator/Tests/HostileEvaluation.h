#pragma once
// Evaluates a controller constant that passed ControllerConstantIsValid for a few frames with
// hostile inputs, for the tests and the constant's fuzz target: every clip slot its leaves name
// (up to a bound) plays one small clip with root motion, parameters, layer weights and delta
// times take each of the given values in turn (NaN, infinities, huge and negative numbers),
// triggers are set, and a goto request with those times names the first state. The sanitizers
// catch any read past an array; the result says whether every state machine's times and
// transition progress stayed numbers (never NaN) after every frame.
#include <cstdint>

struct ControllerConstant;

bool EvaluateWithHostileInputs(const ControllerConstant& controller, const float* values, uint32_t valueCount,
                               uint32_t frames);
