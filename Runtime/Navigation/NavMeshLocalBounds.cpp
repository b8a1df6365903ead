/*
 * Forwards each bounds request to one installed function pointer and answers false, leaving
 * outBounds untouched, while none is set.
 */
#include "Runtime/Navigation/NavMeshLocalBounds.h"

namespace
{
NavMeshLocalBoundsFunction s_LocalBounds = nullptr;
}

void SetNavMeshLocalBoundsFunction(NavMeshLocalBoundsFunction function) { s_LocalBounds = function; }

bool NavMeshLocalBounds(Kavri::GameObject& gameObject, AABB& outBounds)
{
    return s_LocalBounds != nullptr && s_LocalBounds(gameObject, outBounds);
}
