#pragma once
// What the loop driver adds around a deferred path (RenderLoopFrame.cpp). A deferred path makes
// the camera's depth texture (its depth source) and depth-normals texture itself, from the objects
// it lights; the objects it hands back for the forward loop and the transparent objects join them
// afterwards:
// - after the path, the handed-back objects are drawn forward (opaque, without dynamic batching
//   and without clearing); when the camera asks for its depth-normals texture, they are drawn into
//   it with "Hidden/Camera-DepthNormalTexture" chosen by "RenderType", over the camera target's
//   depth;
// - after the transparent objects: where the device has native depth textures and the camera asks
//   for its depth texture, their shadow-caster passes into the depth source (alone when the path
//   produced a texture of its own, else its colour over the camera target's depth; only materials
//   whose queue is at most 2500 draw); then, when the camera asks for its depth-normals texture,
//   their "RenderType" replacement into it.
// Each pass that changed the target sets the camera up again (target, viewport, matrices); after
// the transparent objects it targets what the after-opaque image filters drew into. Without a
// depth source (the forward paths) or with no objects nothing is drawn.
#include <vector>

class RenderLoop;
struct DeferredLoopResult;
struct RenderObjectData;
struct ReplacementShader;

void RenderForwardObjectsAfterDeferred(RenderLoop& loop, DeferredLoopResult& deferred, bool linearColorSpace);
void RenderTransparentDepthExtras(RenderLoop& loop, const DeferredLoopResult& deferred,
                                  const std::vector<RenderObjectData>& transparent,
                                  const ReplacementShader& replacement);
