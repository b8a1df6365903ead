#pragma once
// What an Animator keeps of its humanoid between frames and calls (Component/AnimatorHumanoid.h
// acts on it): the running target match, the target and pivot the last evaluation reported, and
// the evaluation flags (the IK pass bit).
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animator/Evaluation/TargetMatching.h"

constexpr uint32_t kAnimatorEvaluationInIKPass = 4;

// What an Animator keeps of its humanoid between frames and calls.
struct AnimatorHumanoid
{
    TargetMatch m_Match;
    float4 m_TargetPosition;
    float4 m_TargetRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PivotPosition;
    uint32_t m_EvaluationFlags = 0;
};
