#pragma once
// The frame's rendering as the player's frame calls it: UpdateAllRenderers during the update
// phase, then RenderOffscreenCameras and RenderOnscreenCameras when the frame renders. Each camera
// of the render manager's lists (Runtime/Rendering) is culled into a CullResults of its own and
// rendered from it (RenderCamera); adds and removals its scripts make meanwhile apply after the
// list, and a camera removed by an earlier one's scripts is not rendered.

// Renderers waiting to enter the renderer scene enter it, those that should leave it leave (the
// renderers' update), then every renderer whose transform moved refreshes its bounds: once per
// frame before the cameras render, and before an off-loop render.
void UpdateAllRenderers();
// Every enabled camera with a target texture in depth order, then the reflection probes: their
// snapshot for the on-screen cameras and their realtime renders.
void RenderOffscreenCameras();
// The same for the on-screen cameras whose display exists; the renderer scene's deferred
// removals apply after each.
void RenderOnscreenCameras();
