#pragma once
// The frame's rendering as the player's frame calls it: UpdateAllRenderers (RendererUpdate.h)
// during the update phase, then RenderOffscreenCameras and RenderOnscreenCameras when the frame
// renders. Each camera
// of the render manager's lists (Runtime/Rendering) is culled into a CullResults of its own and
// rendered from it (RenderCamera); adds and removals its scripts make meanwhile apply after the
// list, and a camera removed by an earlier one's scripts is not rendered.

// Every enabled camera with a target texture in depth order, then the reflection probes: their
// snapshot for the on-screen cameras and their realtime renders.
void RenderOffscreenCameras();
// The same for the on-screen cameras whose display exists; the renderer scene's deferred
// removals apply after each.
void RenderOnscreenCameras();
