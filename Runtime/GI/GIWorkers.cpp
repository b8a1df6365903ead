/*
 * Turns a CPU usage percentage and a processor count into a number of worker threads.
 */
#include "Runtime/GI/GIWorkers.h"
#include <algorithm>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Lighting/LightmapSettings.h"

int ComputeGIWorkerThreadCount(int runtimeCPUUsagePercent, int processorCount)
{
    const float share = std::clamp(float(runtimeCPUUsagePercent) / 100.0f, 0.0f, 1.0f);
    int threads = int(float(processorCount) * share);
    threads = std::min(threads, processorCount);
    // 25 percent of 8 processors gives 2; of 3 it gives 0.75, truncated to 0 and raised to 1 here.
    return std::max(threads, 1);
}

int GetGIWorkerThreadCount()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return ComputeGIWorkerThreadCount(settings != nullptr ? settings->GetRuntimeCPUUsage() : 25,
                                      GetPlatformServices().GetProcessorCount());
}
