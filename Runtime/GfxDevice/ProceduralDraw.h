#pragma once
// Procedural draws without vertex buffers, the part of DrawUtil that needs nothing of meshes:
// callers that also see the mesh layer's declarations (the scripting bindings) include this
// header alone.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

namespace DrawUtil
{
// Without vertex buffers. Instances (count 2 or more) need instancing support.
void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount);
// Draw arguments from a compute buffer (0 = no buffer); needs instancing and indirect draws.
void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, ComputeBufferID arguments,
                            uint32_t argsOffset);
} // namespace DrawUtil
