#pragma once
// The realtime reflection probes' renders, once per frame after the off-screen cameras: the
// manager (Runtime/Rendering's ReflectionProbes) rebuilds its snapshot, then its realtime queue
// runs here. A full render draws the probe's faces, filters the mip chain and publishes the cube
// (as many times as the render settings' reflection bounces); a time-sliced render takes one of
// those steps a frame. Main thread only.
class ReflectionProbe;
class ReflectionProbes;

// The frame's step: the manager's Update, then its realtime queue (nothing without a manager).
void UpdateReflectionProbes();
// Runs the immediate list, then the front step of the time-sliced queue; nothing while the
// quality level turns realtime probes off (false). True when a render finished.
bool ProcessRealtimeProbeQueue(ReflectionProbes& probes);
// The steps of a render: the faces of the mask into the probe's cube A (with a single bounce,
// without any probe's reflection), and the publication of the finished cube.
void RenderProbeFaces(ReflectionProbes& probes, ReflectionProbe& probe, int faces);
void FinishProbeRender(ReflectionProbes& probes, ReflectionProbe& probe);
