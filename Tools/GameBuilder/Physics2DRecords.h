#pragma once
// The records of 2D physics materials, the 2D physics settings, 2D rigid bodies, 2D colliders and
// 2D constant forces: plain data the description's reader fills and the writers read
// (Physics2DWriters.h and Collider2DWriters.h: the JSON form, the reading and the stored layout).
// They are part of the game description (GameDescription.h), which includes them; the header
// includes no reader or writer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PhysicsMaterial2DAssetDescription
{
    std::string path;
    float friction = 0.4f;
    float bounciness = 0;
};

struct Physics2DSettingsDescription
{
    float gravity[2] = {0, -9.81f};
    std::string defaultMaterial; // a 2D physics material's path, or empty
    int32_t velocityIterations = 8;
    int32_t positionIterations = 3;
    float velocityThreshold = 1;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8;
    float maxTranslationSpeed = 100;
    float maxRotationSpeed = 360;
    float minPenetrationForPenalty = 0.01f;
    float baumgarteScale = 0.2f;
    float baumgarteTimeOfImpactScale = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2;
    bool raycastsHitTriggers = true;
    bool raycastsStartInColliders = true;
    bool changeStopsCallbacks = false;
    std::array<uint32_t, 32> layerCollisionMatrix;
    Physics2DSettingsDescription() { layerCollisionMatrix.fill(0xFFFFFFFFu); }
};

struct Rigidbody2DDescription
{
    float mass = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    float gravityScale = 1;
    bool fixedAngle = false;
    bool isKinematic = false;
    uint8_t interpolation = 0;      // 0 none, 1 interpolate, 2 extrapolate
    uint8_t sleepMode = 1;          // 0 never sleep, 1 start awake, 2 start asleep
    uint8_t collisionDetection = 0; // 0 discrete, 1 continuous
};

// One 2D collider of the four kinds. A box or circle given no size or radius, and an edge given
// no points, fit the sprite of the object's sprite renderer when it has one (its offset too, unless
// given); a polygon given no paths takes that sprite's outline. Otherwise they keep the defaults
// below (a polygon: the regular pentagon of radius 1).
struct Collider2DDescription
{
    int kind = 0; // 0 box, 1 circle, 2 edge, 3 polygon
    bool enabled = true;
    bool isTrigger = false;
    bool usedByEffector = false;
    std::string material; // a 2D physics material's path, or empty
    float offset[2] = {0, 0};
    bool offsetGiven = false;
    float size[2] = {1, 1};
    float radius = 0.5f;
    bool shapeGiven = false; // "size", "radius", "points" or "paths"
    std::vector<std::array<float, 2>> points = {{-0.5f, 0}, {0.5f, 0}};
    std::vector<std::vector<std::array<float, 2>>> paths; // a polygon's, when given
};

// A constant force pushing the object's Rigidbody2D every fixed step.
struct ConstantForce2DDescription
{
    bool enabled = true;
    float force[2] = {0, 0};
    float relativeForce[2] = {0, 0};
    float torque = 0; // degree-based
};
