/*
 * Installs a caller's own planes in a cull's parameters, clamping the count to
 * 0..kMaxCullingPlanes first so that the copy stays inside the fixed array and the prepared planes
 * match it.
 */
#include "Runtime/Rendering/Culling/CullingParameters.h"

#include "Runtime/Foundation/Math/CullingPlanes.h"

void SetCustomCullingPlanes(CullingParameters& parameters, const Plane* planes, int count)
{
    if (count > kMaxCullingPlanes)
        count = kMaxCullingPlanes;
    if (count < 0)
        count = 0;
    for (int i = 0; i < count; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = count;
    parameters.preparedPlaneCount = PrepareOptimizedPlanes(parameters.cullingPlanes, count, parameters.preparedPlanes);
}
