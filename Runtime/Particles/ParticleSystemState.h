#pragma once
// The stored playback settings of a particle system and its runtime state (never stored).
//
// Settings invariants after every read: lengthInSec in [0.1, 100000]; startDelay and speed not
// negative. Scripts may still set a negative speed or delay, which the step treats as 0.
// Runtime: t stays in [0, lengthInSec]; cycleCount counts the wraps of a looping system;
// pendingTime holds scaled time not yet simulated in whole sub-steps.
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace Particles
{
// Frames shorter than this neither simulate nor finish, and give the emitter no velocity.
constexpr float kSmallestFrameTime = 0.0001f;

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true; // particles in the transform's local space

    // Clamps the duration and raises a negative delay or speed to 0 (NaN included).
    void CheckConsistency();

    // The eight fields in their order, with no alignment after the four bools (the module
    // records that follow align themselves); read values are clamped.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferFields(transfer);
        if (transfer.IsReading())
            CheckConsistency();
    }
    // The fields alone, for an owner that reports unusable values before they are clamped.
    template<class TransferFunction> void TransferFields(TransferFunction& transfer)
    {
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(randomSeed, "randomSeed");
        transfer.Transfer(looping, "looping");
        transfer.Transfer(prewarm, "prewarm");
        transfer.Transfer(playOnAwake, "playOnAwake");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};

// The emission module's carry between steps.
struct EmissionState
{
    float emissionInterval = 0.0f;    // 1/x of the last step's fractional count; 1 when x < 0.0001
    float emissionAccumulator = 0.0f; // the fraction carried to the next step, in [0, 1)
};

struct MinMaxBox
{
    Vector3f min, max;
};

// A sub-step's emission recorded instead of simulated while a system is fast-forwarded: the
// particles are built from the batches in closed form at the end of the update.
struct EmissionBatch
{
    float time = 0.0f;     // cycle time at the end of the sub-step that emitted the batch
    float elapsed = 0.0f;  // time since then (grows by every later sub-step)
    float fraction = 0.0f; // the emission accumulator after the emission
    float spacing = 0.0f;  // time between two rate-born particles (emission interval × sub-step)
    int32_t count = 0;     // particles of the batch, after the cap
    int32_t rateCount = 0; // the rate-born ones among them (the first rateCount)
    int32_t reserved = 0;
};
static_assert(sizeof(EmissionBatch) == 28, "an emission batch is 28 bytes");

struct ParticleSystemRuntime
{
    float pendingTime = 0.0f;
    float delayLeft = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool emissionStopped = false;
    // Set when particles or start values come from script, after every read and while another
    // system uses this one as a sub-emitter; forbids fast-forwarding until the next restart.
    bool scriptModified = false;
    // The settings allow fast-forwarding after culling (ComputeFastForwardable, after every read
    // and awake; false until the component first computes it, so a bare core keeps the bounds
    // of its particles).
    bool fastForwardable = false;
    // The renderer beside the system stretches its particles (noted with the frame's
    // preparation): the bounds must then enclose the particles themselves.
    bool rendererStretches = false;
    // Culled while no camera sees it: emptied, out of the active list, at culledAt (the time
    // manager's current time) it stopped simulating.
    bool culled = false;
    double culledAt = 0.0;
    // Another system has used this one as a sub-emitter: it never emits by itself again (play
    // only flags it playing). Never cleared.
    bool drivenBySubEmitter = false;
    int32_t cycleCount = 0;
    // The longest the particles of this system's sub-emitters outlive a particle of its own (set
    // before every update): a long stretch keeps at least this much beyond its own lifetimes.
    float subEmitterLifetime = 0.0f;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Vector3f transformVelocity = Vector3f::zero;
    Vector3f transformScale = Vector3f::one;
    MinMaxBox particleBounds;
    float largestScriptSize = 0.0f;
    float t = 0.0f;
    EmissionState emissionState;
    // World collisions: the rays the frame's update may still cast at medium and low quality
    // (set once a frame, shared by its sub-steps) and the next particle to cast one.
    int32_t rayBudget = 0;
    int32_t rayCursor = 0;
};
} // namespace Particles
