#pragma once
// What the controller evaluation reads of a controller's animation set: per clip slot its
// compiled constant and the index arrays that map the clip's sampled curves onto the dynamic
// values (the union of every value the controller's clips animate); per layer the values it may
// write; per parameter the dynamic value that drives it; the dynamic values' layout. Built with
// the controller's compiled data and shared read-only by every Animator that plays it.
//
// Beside it, per Animator, the animation set memory: per clip slot the clip's sampling memory
// (ClipSamplingMemory.h; null for a slot without constant) and one buffer that every clip is
// sampled into, as long as the largest clip's sampled curves.
//
// Index arrays hold, per dynamic value of their type, the first of the clip's curves that
// animate it (3 for a position or scale, 4 for a rotation, 1 for a float or integer), −1 for
// none; an index whose curves lie past the clip's sampled curves reads as none.
#include <cstdint>

struct ClipMuscleConstant;
struct ClipSamplingMemory;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Constant = nullptr; // null when the clip is missing
    uint32_t m_ClipIndex = 0xFFFFFFFFu;             // the clip's place in the controller's clip list
    uint32_t m_UsedCurveCount = 0;                  // curves sampled when constant curves are skipped
    const int16_t* m_PositionIndices = nullptr;
    const int16_t* m_RotationIndices = nullptr;
    const int16_t* m_ScaleIndices = nullptr;
    const int16_t* m_FloatIndices = nullptr;
    const int16_t* m_IntegerIndices = nullptr;
    const int32_t* m_IntegerTable = nullptr; // object references addressed by integer curves
    uint32_t m_IntegerTableCount = 0;
};

struct AnimationSet
{
    uint32_t m_MaxBlendStates = 2; // clip slots one layer may fill in one evaluation
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    const AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    const int32_t* m_ParameterCurves = nullptr; // per parameter, the dynamic value entry driving it, or −1
    const ValueArrayConstant* m_DynamicValues = nullptr;
    const ValueArrayMask* const* m_LayerMasks = nullptr; // per layer, the values it may write (null: all)
    int32_t m_GravityWeightIndex = -1;                   // float slot of the gravity weight value
    bool m_HasRootMotion = false;                        // some clip has root-motion curves
};

struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipSamplingMemory** m_ClipMemories = nullptr; // per clip slot, null without constant
    float* m_ClipOutput = nullptr;                 // the shared sampling buffer
    uint32_t m_ClipOutputCount = 0;
};

// The values of a sampled clip (curveCount floats) through the clip's index arrays, in the order
// positions, rotations, scales, floats, integers (an integer curve's value, truncated, picks the
// entry of the clip's integer table; a key outside the table reads 0). A value the clip does not
// animate takes the default value, its mask element set to defaultWritten; a value it animates
// sets its mask element. Booleans are left alone.
void ValuesFromClip(const ValueArray& defaults, const AnimationSetClip& clip, const float* sampled, uint32_t curveCount,
                    ValueArray& values, ValueArrayMask& mask, bool defaultWritten);

// The clip's start and stop values (its curves' first and last values) of every value the mask
// selects and the clip animates; other entries keep their contents.
void ClipDeltasToValues(const AnimationSetClip& clip, const ValueArrayMask& mask, ValueArray& startValues,
                        ValueArray& stopValues);
