#pragma once
// The records of physic materials, the physics settings, rigidbodies, colliders, constant forces,
// character controllers and wheel colliders: plain data the description's reader fills and the
// writers read (PhysicsWriters.h: the JSON form, the reading and the stored layout). They are part
// of the game description (GameDescription.h), which includes them; the header includes no reader
// or writer, so the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PhysicMaterialAssetDescription
{
    std::string path;
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;
    int32_t frictionCombine = 0; // stored in the kit's numbering: 0 average, 1 minimum, 2 multiply, 3 maximum
    int32_t bounceCombine = 0;
};

struct PhysicsSettingsDescription
{
    float gravity[3] = {0, -9.81f, 0};
    std::string defaultMaterial; // a physic material's path, or empty
    float bounceThreshold = 2;
    float sleepThreshold = 0.005f;
    float defaultContactOffset = 0.01f;
    int32_t solverIterationCount = 6;
    bool raycastsHitTriggers = true;
    bool enableAdaptiveForce = false;
    std::array<uint32_t, 32> layerCollisionMatrix;
    PhysicsSettingsDescription() { layerCollisionMatrix.fill(0xFFFFFFFFu); }
};

struct RigidbodyDescription
{
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    uint8_t interpolation = 0;
    int32_t constraints = 0;
    int32_t collisionDetection = 0;
};

// One collider of the three primitive kinds.
struct PrimitiveColliderDescription
{
    int kind = 0; // 0 box, 1 sphere, 2 capsule
    bool enabled = true;
    bool isTrigger = false;
    std::string material; // a physic material's path, or empty
    float center[3] = {0, 0, 0};
    float size[3] = {1, 1, 1};
    float radius = 0.5f;
    float height = 1;
    int32_t direction = 1;
};

// A mesh collider: the mesh (resolved to its file and path ID), convex or not.
struct MeshColliderDescription
{
    bool enabled = true;
    bool isTrigger = false;
    bool convex = false;
    std::string material;
    std::string mesh;
    bool meshBuiltin = false;
    int64_t meshPathID = 0; // 0: no mesh
};

// A constant force: world-space and body-space forces and torques, pushed onto the object's
// Rigidbody every fixed step.
struct ConstantForceDescription
{
    bool enabled = true;
    float force[3] = {0, 0, 0};
    float relativeForce[3] = {0, 0, 0};
    float torque[3] = {0, 0, 0};
    float relativeTorque[3] = {0, 0, 0};
};

struct CharacterControllerDescription
{
    bool enabled = true;
    std::string material;
    float height = 2, radius = 0.3f, slopeLimit = 45, stepOffset = 0.3f, skinWidth = 0.08f;
    float minMoveDistance = 0.001f;
    float center[3] = {0, 0, 0};
};

struct WheelColliderDescription
{
    bool enabled = true;
    float center[3] = {0, 0, 0};
    float radius = 0.5f;
    float suspensionSpring[3] = {35000, 4500, 0.5f};
    float suspensionDistance = 0.3f;
    float forceAppPointDistance = 0;
    float mass = 20;
    float wheelDampingRate = 0.25f;
    float forwardFriction[5] = {0.4f, 1, 0.8f, 0.5f, 1};
    float sidewaysFriction[5] = {0.2f, 1, 0.5f, 0.75f, 1};
};
