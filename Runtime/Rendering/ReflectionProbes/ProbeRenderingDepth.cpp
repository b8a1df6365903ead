/*
 * Keeps the count in one static integer, which scope construction raises and destruction lowers,
 * without locking.
 */
#include "Runtime/Rendering/ReflectionProbes/ProbeRenderingDepth.h"

namespace
{
int s_ProbeRenderingDepth = 0;
} // namespace

int GetReflectionProbeRenderingDepth() { return s_ProbeRenderingDepth; }

ProbeRenderingScope::ProbeRenderingScope() { ++s_ProbeRenderingDepth; }

ProbeRenderingScope::~ProbeRenderingScope() { --s_ProbeRenderingDepth; }
