#pragma once
// Joints in a game description, with their stored layouts.
//
//   {"type": "HingeJoint", "connectedBody": "Door frame", "anchor": [0, 0, 0], "axis": [1, 0, 0],
//    "autoConfigureConnectedAnchor": true, "connectedAnchor": [0, 0, 0], "breakForce": 1000,
//    "breakTorque": 1000, "enableCollision": false, "enablePreprocessing": true,
//    "useLimits": true, "limits": {"min": -30, "max": 30, "minBounce": 0, "maxBounce": 0, "contactDistance": 0},
//    "useMotor": false, "motor": {"targetVelocity": 90, "force": 10, "freeSpin": false},
//    "useSpring": false, "spring": {"spring": 0, "damper": 0, "targetPosition": 0}}
//   {"type": "FixedJoint", "connectedBody": ..., "breakForce": ..., "breakTorque": ..., "enableCollision": ...,
//    "enablePreprocessing": ...}
//   {"type": "SpringJoint", (the hinge's joint fields but "axis"), "spring": 10, "damper": 0.2,
//    "minDistance": 0, "maxDistance": 0}
//   {"type": "ConfigurableJoint", (the hinge's joint fields), "secondaryAxis": [0, 1, 0],
//    "xMotion": "free", ... "angularZMotion": "free" ("locked", "limited", "free"),
//    "linearLimit": {"limit": 0, "bounciness": 0, "contactDistance": 0}, "lowAngularXLimit", "highAngularXLimit",
//    "angularYLimit", "angularZLimit" (the same record, degrees), "linearLimitSpring": {"spring": 0, "damper": 0},
//    "angularXLimitSpring", "angularYZLimitSpring", "xDrive": {"mode": 0, "positionSpring": 0,
//    "positionDamper": 0, "maximumForce": 3.4e38}, "yDrive", "zDrive", "angularXDrive", "angularYZDrive",
//    "slerpDrive", "targetPosition", "targetRotation" ([x, y, z, w]), "targetVelocity", "targetAngularVelocity",
//    "rotationDriveMode": "xAndYZ" or "slerp", "projectionMode": "none" or "positionAndRotation",
//    "projectionDistance": 0.1, "projectionAngle": 180, "configuredInWorldSpace": false, "swapBodies": false}
//   {"type": "CharacterJoint", (the hinge's joint fields), "swingAxis": [0, 1, 0],
//    "lowTwistLimit": {"limit": -20, "bounciness": 0, "contactDistance": 0}, "highTwistLimit" (70),
//    "swing1Limit" (40), "swing2Limit" (40) (the same record, degrees), "twistLimitSpring":
//    {"spring": 0, "damper": 0}, "swingLimitSpring", "enableProjection": false,
//    "projectionDistance": 0.1, "projectionAngle": 180}
//
// "connectedBody" names another game object of the scene with a Rigidbody; without it the joint
// holds its body to the world. A joint needs a Rigidbody on its own game object. Faults name the
// field: break values, distances, limit records' springs and dampers and the linear limit must
// not be negative, angular limits lie within -180 to 180 (swing limits 0 to 180), a motion is
// "locked", "limited" or "free", a drive's mode 0 to 3.
#include <cmath>
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

class ObjectDataBuilder;
struct SceneDescription;
struct SceneLayout;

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

void ReadJointComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place, int classID,
                        JointDescription& joint);
// Once a scene's objects are read: each joint's connected body names another object of the scene
// with a Rigidbody, and the joint's own object has one; faults name the joint's place.
void CheckJointBodies(const SceneDescription& scene);
void WriteJointComponent(const JointDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                         size_t object, int64_t gameObjectPathID, ObjectDataBuilder& out);
