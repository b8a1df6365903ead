#pragma once
// The records of joint components of every kind: plain data the description's reader fills and the
// writers read (JointWriters.h: the JSON form, the reading and the stored layout). They are part of
// the game description (GameDescription.h), which includes them; the header includes no reader or
// writer, so the description never reaches one.
#include <cmath>
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

struct JointDescription
{
    int classID = 0;                 // 138 fixed, 59 hinge, 145 spring, 153 configurable, 144 character
    DescriptionReading::Place place; // for faults found when the scene is written
    std::string connectedBody;       // a game object's name, or empty for the world
    float anchor[3] = {0, 0, 0};
    float axis[3] = {1, 0, 0};
    bool autoConfigureConnectedAnchor = true;
    float connectedAnchor[3] = {0, 0, 0};
    float breakForce = INFINITY;
    float breakTorque = INFINITY;
    bool enableCollision = false;
    bool enablePreprocessing = true;
    // Hinge.
    bool useLimits = false, useMotor = false, useSpring = false;
    float limits[5] = {0, 0, 0, 0, 0}; // min, max, minBounce, maxBounce, contactDistance
    float motor[2] = {0, 0};           // targetVelocity, force
    bool freeSpin = false;
    float hingeSpring[3] = {0, 0, 0}; // spring, damper, targetPosition
    // Spring.
    float spring = 10, damper = 0.2f, minDistance = 0, maxDistance = 0;
    // Configurable.
    float secondaryAxis[3] = {0, 1, 0};
    int32_t motions[6] = {2, 2, 2, 2, 2, 2};
    float limitRecords[5][3] = {};              // linear, low X, high X, Y, Z: limit, bounciness, contactDistance
    float limitSprings[3][2] = {};              // linear, angular X, angular YZ: spring, damper
    int32_t driveModes[6] = {0, 0, 0, 0, 0, 0}; // x, y, z, angular X, angular YZ, slerp
    float drives[6][3] = {{0, 0, 3.4028235e38f}, {0, 0, 3.4028235e38f}, {0, 0, 3.4028235e38f},
                          {0, 0, 3.4028235e38f}, {0, 0, 3.4028235e38f}, {0, 0, 3.4028235e38f}};
    float targetPosition[3] = {0, 0, 0};
    float targetRotation[4] = {0, 0, 0, 1};
    float targetVelocity[3] = {0, 0, 0};
    float targetAngularVelocity[3] = {0, 0, 0};
    int32_t rotationDriveMode = 0;
    int32_t projectionMode = 0;
    float projectionDistance = 0.1f;
    float projectionAngle = 180;
    bool configuredInWorldSpace = false;
    bool swapBodies = false;
    // Character: the swing axis is kept in secondaryAxis, the twist and swing limits in
    // limitRecords[1] to [4] and their springs in limitSprings[1] and [2].
    bool enableProjection = false;
};
