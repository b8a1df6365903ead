#pragma once
// How many threads the GI kit's update runs on: the lightmap settings' runtime CPU usage (a
// percentage, 25 without settings) of the logical processors, truncated, at least 1 and at most
// the processor count.
int ComputeGIWorkerThreadCount(int runtimeCPUUsagePercent, int processorCount);
// The count for the current scene's settings and this machine.
int GetGIWorkerThreadCount();
