#pragma once
// The records of 2D joints and 2D effectors: plain data the description's reader fills and the
// writers read (Joint2DWriters.h: the JSON form, the reading and the stored layouts). They are
// part of the game description (GameDescription.h), which includes them.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

// A 2D joint's motor, angle limits, translation limits and suspension, as the engine stores them.
struct JointMotor2DRecord
{
    float motorSpeed = 0;
    float maxMotorTorque = 10000;
};
struct JointLimits2DRecord
{
    float min = 0;
    float max = 0;
};
struct JointSuspension2DRecord
{
    float dampingRatio = 0.7f;
    float frequency = 2;
    float angle = 90;
};

// One 2D joint of the five kinds (class IDs 231 spring, 232 distance, 233 hinge, 234 slider,
// 235 wheel); each kind reads the fields it has.
struct Joint2DDescription
{
    int classID = 0;
    DescriptionReading::Place place; // for faults found when the scene is written
    bool enabled = true;
    std::string connectedBody; // a game object's name, or empty for the world
    bool collideConnected = false;
    float anchor[2] = {0, 0};
    float connectedAnchor[2] = {0, 0};
    // Distance and spring.
    float distance = 1;
    bool maxDistanceOnly = false;
    float dampingRatio = 0;
    float frequency = 1;
    // Hinge, slider, wheel.
    bool useMotor = false;
    bool useLimits = false;
    JointMotor2DRecord motor;
    JointLimits2DRecord limits = {0, 359}; // the hinge's angles; the slider's translations (0, 0)
    float angle = 0;                       // the slider's axis
    JointSuspension2DRecord suspension;
};

// One 2D effector of the four kinds (249 area, 250 point, 251 platform, 252 surface).
struct Effector2DDescription
{
    int classID = 0;
    bool enabled = true;
    uint32_t colliderMask = 0xFFFFFFFFu;
    // Area and point.
    float forceDirection = 0;
    float forceMagnitude = 10; // the point effector's is -10
    float forceVariation = 0;
    float distanceScale = 1;
    float drag = 0;
    float angularDrag = 0;
    int32_t forceSource = 0; // 0 rigidbody, 1 collider
    int32_t forceTarget = 0;
    int32_t forceMode = 0; // 0 constant, 1 inverse linear, 2 inverse squared
    // Platform.
    bool oneWay = true;
    bool sideFriction = false;
    bool sideBounce = false;
    float sideAngleVariance = 0;
    // Surface.
    float speed = 1;
    float speedVariation = 0;
};
