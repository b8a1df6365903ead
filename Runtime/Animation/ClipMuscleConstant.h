#pragma once
// The compiled form of a clip as the state-machine animator reads it: poses, start transforms,
// speeds, loop settings, the muscle index table and the curve data (ClipData.h), in one block of
// the clip's AnimationMemoryList. A constant that has been read stays at its address, unchanged,
// until its clip drops its compiled data.
//
// Stored form ("ClipMuscleConstant", version 2), fields in member order; blob arrays as vectors,
// fixed-capacity arrays as vectors of their capacity, relative pointers as their target alone.
// Reading needs the transfer's user data to point at the AnimationMemoryList to allocate from.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animation/ClipData.h"

struct AnimationMemoryList;

struct HumanGoal
{
    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float4 m_HintT;
    float m_HintWeightT = 0.0f;
};

constexpr int kHandDoFCount = 20;
constexpr int kBodyDoFCount = 52;
constexpr int kGoalCount = 4;
constexpr int kClipMuscleCurveCount = 134;

struct HandPose
{
    static const char* GetTypeString() { return "HandPose"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;
};

struct HumanPose
{
    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kBodyDoFCount] = {};
};

struct ClipMuscleConstant
{
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipMuscleCurveCount];
    BlobArray<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }
};

// Constructs a default constant in the list (16-byte aligned).
ClipMuscleConstant* ClipMuscleConstantCreate(AnimationMemoryList& memory);

// Transfers the constant as the field "m_MuscleClip"; readers allocate its arrays from memory.
// Compiled for every transfer kind in ClipMuscleConstant.cpp.
template<class TransferFunction>
void TransferClipMuscleConstant(ClipMuscleConstant& constant, AnimationMemoryList& memory, TransferFunction& transfer);
