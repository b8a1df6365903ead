/*
 * Per-frame counters are cleared and added to here, while the screen description lives apart from
 * them: ResetCounters leaves it alone, and each SetScreenParams call recomputes its byte total.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include <algorithm>

void GfxDeviceStats::SetScreenParams(int width, int height, int backBPP, int frontBPP, int depthBPP, int aa)
{
    screenWidth = width;
    screenHeight = height;
    if (backBPP >= 0)
        screenBackBPP = backBPP;
    if (frontBPP >= 0)
        screenFrontBPP = frontBPP;
    if (depthBPP >= 0)
        screenDepthBPP = depthBPP;
    if (aa >= 0)
        screenAA = aa;
    // Only back and depth buffers are multiplied by the sample count, and aa 0 counts as one
    // sample. The defaults give 64 * 64 * ((4 + 4) * 1 + 4) = 49152. Casting first keeps the
    // product in 64 bits.
    screenBytes = int64_t(screenWidth) * screenHeight *
                  ((screenBackBPP + screenDepthBPP) * std::max(screenAA, 1) + screenFrontBPP);
}

void GfxDeviceStats::ResetCounters()
{
    std::fill(backEnd, backEnd + 5, 0);
    draw = DrawCounters();
    dynamicBatching = BatchCounters();
    staticBatching = BatchCounters();
    setPassCalls = 0;
    grabs = 0;
    shadowCasters = 0;
    dynamicBatchingTicks = 0;
}

void GfxDeviceStats::AddDrawCall(int primitives, int vertices)
{
    draw.calls++;
    draw.batches++;
    draw.tris += primitives;
    draw.trisSent += primitives;
    draw.verts += vertices;
}

void GfxDeviceStats::CopyDrawStatsFrom(const GfxDeviceStats& other)
{
    draw = other.draw;
    frameTime = other.frameTime;
    dynamicBatching = other.dynamicBatching;
    dynamicBatchingTicks = other.dynamicBatchingTicks;
}
