#pragma once
// 2D joints and 2D effectors in a game description, with their stored layouts.
//
//   {"type": "HingeJoint2D", "connectedBody": "Frame", "collideConnected": false, "anchor": [0, 0],
//    "connectedAnchor": [0, 0], "enabled": true, "useMotor": true, "motor": {"motorSpeed": 90,
//    "maxMotorTorque": 10000}, "useLimits": true, "limits": {"min": -30, "max": 30}}
//   {"type": "SliderJoint2D", (the joint fields), "angle": 0, "useMotor": false, "motor": {...},
//    "useLimits": false, "limits": {"min": 0, "max": 0}}
//   {"type": "WheelJoint2D", (the joint fields), "suspension": {"dampingRatio": 0.7, "frequency": 2,
//    "angle": 90}, "useMotor": false, "motor": {...}}
//   {"type": "DistanceJoint2D", (the joint fields), "distance": 1, "maxDistanceOnly": false}
//   {"type": "SpringJoint2D", (the joint fields), "distance": 1, "dampingRatio": 0, "frequency": 1}
//   {"type": "AreaEffector2D", "colliderMask": 4294967295, "forceDirection": 0, "forceMagnitude": 10,
//    "forceVariation": 0, "drag": 0, "angularDrag": 0, "forceTarget": "rigidbody", "enabled": true}
//   {"type": "PointEffector2D", "colliderMask": ..., "forceMagnitude": -10, "forceVariation": 0,
//    "distanceScale": 1, "drag": 0, "angularDrag": 0, "forceSource": "rigidbody",
//    "forceTarget": "rigidbody", "forceMode": "constant" ("inverseLinear", "inverseSquared")}
//   {"type": "PlatformEffector2D", "colliderMask": ..., "oneWay": true, "sideFriction": false,
//    "sideBounce": false, "sideAngleVariance": 0}
//   {"type": "SurfaceEffector2D", "colliderMask": ..., "speed": 1, "speedVariation": 0}
//
// "connectedBody" names another game object of the scene with a Rigidbody2D; without it the joint
// holds its body to the world (a wheel then holds nothing). A 2D joint needs a Rigidbody2D on its
// own game object; a game object has at most one 2D effector. Values lie within the ranges the
// engine keeps (distances 0.005 to 1000000, damping ratios 0 to 1, frequencies 0 to 1000000,
// motor speeds and angles within 1000000, motor torques 0 to 1000000, a slider's "min" at most its
// "max"; effector magnitudes within 1000000, drags 0 to 1000000, a direction within 359.9999, a
// distance scale 0.0001 to 1000000, a side variance 0 to 89.9999). Faults name the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/Joint2DRecords.h"

class ObjectDataBuilder;
struct SceneDescription;
struct SceneLayout;

void ReadJoint2DComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                          int classID, Joint2DDescription& joint);
// Once a scene's objects are read: each 2D joint's own object has a Rigidbody2D and its connected
// body names another object of the scene with one; faults name the joint's place.
void CheckJoint2DBodies(const SceneDescription& scene);
void WriteJoint2DComponent(const Joint2DDescription& joint, const SceneDescription& scene, const SceneLayout& layout,
                           int64_t gameObjectPathID, ObjectDataBuilder& out);

void ReadEffector2DComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                             int classID, Effector2DDescription& effector);
void WriteEffector2DComponent(const Effector2DDescription& effector, int64_t gameObjectPathID, ObjectDataBuilder& out);
