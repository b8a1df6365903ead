#pragma once
// What an avatar is built from at run time: which transform plays which human bone (by the
// transform's GameObject name and the human bone's name, Human/HumanTrait.h), the transforms of
// the humanoid skeleton with their reference local poses, the retargeting parameters, and for a
// generic avatar the name of the transform that carries root motion. Names compare exactly.
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct HumanBoneLimit
{
    Vector3f m_Min; // degrees per axis
    Vector3f m_Max;
    Vector3f m_Center;         // carried, not used by the builder
    float m_AxisLength = 0.0f; // carried, not used by the builder
    bool m_Modified = false;   // the limits replace the bone's defaults
};

struct HumanBone
{
    std::string m_BoneName;  // the transform's GameObject name
    std::string m_HumanName; // the human bone's name ("Hips", "Left Thumb Proximal", ...)
    HumanBoneLimit m_Limit;
};

struct SkeletonBone
{
    std::string m_Name;
    Vector3f m_Position;
    Quaternionf m_Rotation = Quaternionf::identity();
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    bool m_TransformModified = false;
};

struct HumanDescription
{
    std::vector<HumanBone> m_HumanBones;
    std::vector<SkeletonBone> m_SkeletonBones;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    std::string m_RootMotionBoneName; // a generic avatar's root-motion transform; empty for none
};
