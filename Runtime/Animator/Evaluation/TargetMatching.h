#pragma once
// Target matching: steering a humanoid's root motion so that a body part (the root, the body or
// one of the four goals) reaches a position and rotation at a given normalized time of the base
// layer's current state. StartTargetMatch turns a request into a window of absolute normalized
// times; TargetMatchingStep, run in the evaluation job after the layers, bends the frame's root
// motion by the share of the remaining error that this frame's time step covers, so the part
// arrives when the window ends; the match is over once that share reaches one.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct AvatarMemory;
struct HumanPose;
struct MotionOutput;

struct TargetMatch
{
    float m_StartTime = -1.0f; // absolute normalized time the window opens; -1: no match runs
    int64_t m_StateID = -1;    // the matched state's name hash, -1 for none
    float4 m_Position;
    float4 m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PositionWeight;
    float m_RotationWeight = 0.0f;
    bool m_Complete = false; // the next step finishes the match at full weight
};

// What the base layer's state machine shows.
struct TargetMatchLayer
{
    bool m_HasLayer = false;
    bool m_InTransition = false;
    bool m_Loop = false;
    float m_Time = 0.0f;     // the current state's normalized time before this frame's step
    float m_Duration = 1.0f; // seconds
    uint32_t m_FullPathID = 0, m_PathID = 0, m_NameID = 0;
};

inline bool IsMatchingTarget(const TargetMatch& match) { return match.m_StartTime >= 0.0f; }

// A new match of body part index (0 root, 1 body, 2 to 5 the goals) between start and end
// (normalized times within the state's cycle). Nothing happens, and false comes back, while a
// match runs, in a transition, or when a non-looping state is already past start; otherwise the
// target index and time (absolute) go to the caller's input.
bool StartTargetMatch(TargetMatch& match, const TargetMatchLayer& layer, const float4& position, const float4& rotation,
                      int32_t index, const float4& positionWeight, float rotationWeight, float start, float end,
                      int32_t& targetIndex, float& targetTime);
// One frame: motion's velocities bent toward the target. scale is the human's; deltaTime the
// input's; ikPose gives the part's place when a completed match has no sampled target.
void TargetMatchingStep(TargetMatch& match, const TargetMatchLayer& layer, const AvatarMemory& memory,
                        MotionOutput& motion, const HumanPose& ikPose, int32_t targetIndex, float targetTime,
                        float deltaTime, float scale);
