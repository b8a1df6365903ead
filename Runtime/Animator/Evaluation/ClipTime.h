#pragma once
// The time inside a leaf clip for a state's normalized time: a looping clip takes the cycle
// offset and wraps into [0, 1) (negative times and offsets included, the cycle count then
// negative); a clip that does not loop clamps the state's time to [0, 1] and ignores the
// offset; a leaf played in reverse runs from the end. A NaN time or offset reads 0. The clip's samplers
// (Runtime/Animation/ClipSampling.h) take the resulting time.

struct ClipTime
{
    float seconds = 0.0f;    // start + normalized × (stop − start)
    float normalized = 0.0f; // in [0, 1]
    float cycles = 0.0f;     // whole cycles of t + offset (looping clips; floor)
};

ClipTime ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                         bool reverse);
