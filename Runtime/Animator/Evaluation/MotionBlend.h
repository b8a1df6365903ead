#pragma once
// Copies and blends of root-motion records (MotionOutput, ControllerMemory.h) under two flags:
// motion (the generic motion transforms and velocities take part) and human (the humanoid
// root, feet and target transforms take part, each under its bit of the layer's body mask:
// bit 0 the root, 53 the left foot, 54 the right foot; bits past 58 are off).
//
// Blends sum weighted translations and sign-aligned rotations; the weight missing to 1 goes to
// the identity rotation, so a blend of weights summing below 1 moves toward no motion.
#include <cstdint>

struct HumanPoseMask;
struct MotionOutput;

// Bit i of the mask for i up to 58; false past it.
bool HumanPoseMaskBit(const HumanPoseMask& mask, uint32_t i);

// The fields the flags select: velocities and gravity weight (motion, or human with the root
// bit), the motion transforms (motion), the humanoid transforms by their bits and the pivot
// weight (human).
void CopyMotionOutput(MotionOutput& destination, const MotionOutput& source, bool motion, bool human,
                      const HumanPoseMask& mask);
// Every field.
void CopyMotionOutputAll(MotionOutput& destination, const MotionOutput& source);
// The weighted sum of count sources; the gravity and pivot weights are averages.
void BlendMotionOutputs(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                        uint32_t count, bool motion, bool human, const HumanPoseMask& mask);
// destination moved toward source by weight (a copy at 1 or more); rotations by normalised
// linear interpolation in the nearer hemisphere.
void LerpMotionOutput(MotionOutput& destination, const MotionOutput& source, float weight, bool motion, bool human,
                      const HumanPoseMask& mask);
