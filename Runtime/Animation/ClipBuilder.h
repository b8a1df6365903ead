#pragma once
// Compiles float curves into a clip's curve data: streamed curves become a key stream of their
// segments' cubics, dense curves frames sampled at a rate, constant curves their values. The
// result lives in the memory list and answers every time as the curve's EvaluateClamp does
// (streamed exactly up to float rounding, dense up to its sampling).
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/ClipData.h"

struct AnimationMemoryList;

struct ClipCurveSources
{
    std::vector<const AnimationCurve*> streamed; // each with at least one key
    std::vector<const AnimationCurve*> dense;    // each with at least one key
    float sampleRate = 30.0f;                    // frames a second of the dense curves
    std::vector<float> constants;
};

Clip* BuildClip(AnimationMemoryList& memory, const ClipCurveSources& sources);
