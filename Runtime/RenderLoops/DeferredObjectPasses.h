#pragma once
// The object passes of the deferred paths: the objects' order, the walk of the pre-pass base
// pass and the G-buffer pass (each object's passes of the path's light mode with its stencil
// value; objects without a sub-shader for the path go to the forward list), the depth of the
// forward objects, and the pre-pass final pass that reads the light buffer.
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/RenderLoops/RenderLoop.h"

class MinMaxAABB;
class RenderTexture;
struct LightLayerStencilMap;

namespace DeferredLoopImpl
{
struct CameraTarget;

// Both loops' order: sorting key, queue, lightmaps, static batch (descending), material, then
// (usePriority: the pre-pass) distance priority among equal distances, then far to near.
void SortDeferredObjects(std::vector<RenderObjectData>& objects, bool usePriority);

// The walk of the pre-pass base pass (group 3, "PREPASSBASE") and the G-buffer pass (group 4,
// "DEFERRED"): each pass of the light mode drawn with the base stencil state and the object's
// stencil value; objects without a sub-shader for the path go to forward (forwardReceivers set
// when one of them receives shadows). receiverBounds grows by every object that receives
// shadows. perObjectProperties: the G-buffer pass's lightmap scale/offset and ambient harmonics
// per object.
void RenderObjectsWithStencil(RenderLoop& loop, std::vector<RenderObjectData>& objects, int group, int lightMode,
                              const LightLayerStencilMap& map, std::vector<RenderObjectData>& forward,
                              bool& forwardReceivers, MinMaxAABB& receiverBounds, bool perObjectProperties);

// OpenGL ES 2.0 cannot copy a depth buffer into a texture: the pre-pass base passes of the objects
// (their shader's pre-pass sub-shader, in order, unbatched, without stencil) drawn once more into
// "Deferred BasePassDepth" (slot 6), whose depth the lights read. Null without a pool.
RenderTexture* RenderBasePassDepth(RenderLoop& loop, std::vector<RenderObjectData>& objects);

// The depth of the forward objects (all, or only the shadow receivers) into the given surfaces.
void RenderForwardObjectsIntoDepth(std::vector<RenderObjectData>& forward, RenderSurfaceHandle color,
                                   RenderSurfaceHandle depth, bool includeAll);

// The "PREPASSFINAL" passes into the camera target, reading "_LightBuffer" (the light buffer,
// else white, black in HDR), between events 8 and 9.
void PrePassFinalPass(RenderLoop& loop, std::vector<RenderObjectData>& objects, const CameraTarget& target,
                      RenderTexture* lightBuffer, bool hdr, bool linear);
} // namespace DeferredLoopImpl
