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
#include "Tools/GameBuilder/JointRecords.h"

class ObjectDataBuilder;
struct SceneDescription;
struct SceneLayout;

void ReadJointComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place, int classID,
                        JointDescription& joint);
// Once a scene's objects are read: each joint's connected body names another object of the scene
// with a Rigidbody, and the joint's own object has one; faults name the joint's place.
void CheckJointBodies(const SceneDescription& scene);
void WriteJointComponent(const JointDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                         size_t object, int64_t gameObjectPathID, ObjectDataBuilder& out);
