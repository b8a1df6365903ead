#pragma once
// Per-frame statistics of a device. Nothing in the player reads them back except to copy them
// between the current and the saved record; they exist for profiling.
#include <cstdint>

struct GfxDeviceStats
{
    struct DrawCounters
    {
        int32_t calls = 0, batches = 0, tris = 0, trisSent = 0, verts = 0;
    };
    struct BatchCounters
    {
        int32_t batches = 0, batchedObjects = 0, primitives = 0, vertices = 0;
    };

    int32_t backEnd[5] = {}; // uploads and render-target changes, kept by back-ends
    DrawCounters draw;
    BatchCounters dynamicBatching;
    BatchCounters staticBatching;
    int32_t setPassCalls = 0;
    int32_t grabs = 0;         // frame-buffer copies into render textures
    int32_t shadowCasters = 0; // caster passes drawn into shadow maps
    uint64_t dynamicBatchingTicks = 0;

    // Screen (defaults 64 x 64, 4 bytes per pixel each, no anti-aliasing).
    int32_t screenWidth = 64, screenHeight = 64;
    int32_t screenFrontBPP = 4, screenDepthBPP = 4, screenBackBPP = 4, screenAA = 0;
    int64_t screenBytes = 49152;

    double frameStartTime = 0.0; // seconds
    float frameTime = 0.0f;
    float renderTime = 0.0f;
    bool collecting = false;

    virtual ~GfxDeviceStats() = default;
    // Width and height always; each of the others only when not negative.
    virtual void SetScreenParams(int width, int height, int backBPP, int frontBPP, int depthBPP, int aa);

    void ResetCounters();
    void AddDrawCall(int primitives, int vertices);
    // The draw counters, frame time and dynamic-batching counters.
    void CopyDrawStatsFrom(const GfxDeviceStats& other);
};
