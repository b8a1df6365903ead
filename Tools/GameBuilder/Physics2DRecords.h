#pragma once
// The records of 2D physics materials, the 2D physics settings and 2D rigid bodies: plain data
// the description's reader fills and the writers read (Physics2DWriters.h: the JSON form, the
// reading and the stored layout). They are part of the game description (GameDescription.h),
// which includes them; the header includes no reader or writer.
#include <array>
#include <cstdint>
#include <string>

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
