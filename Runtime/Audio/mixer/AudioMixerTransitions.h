#pragma once
// The curves by which a mixer value moves from a start value to a target as a transition's
// fraction goes from 0 to 1, and the decibel-to-gain conversion of mixer volumes.

// Transition types: 0 linear, 1 smooth step (fraction clamped), 2 squared, 3 square root, 4 jump
// at the start, 5 jump at the end; any other type gives 0. Equal ends give the target whatever
// the type.
float EvaluateMixerTransition(unsigned type, float from, float to, float fraction);

// 10^x by the fast base-2 approximation the mixer uses for gains.
float FastPow10(float x);
// 0 at or below -80 dB, else 10^(dB / 20).
float DecibelToLinear(float decibels);
