#pragma once
// A stereo camera's render: both eyes culled first, then rendered in order (eye 0, then eye 1),
// each into the device's stereo target for it with its own view and projection.
class Camera;

// Renders both eyes with the render flags (the first eye keeps the intermediate renderers for the
// second). The camera's own matrices and whether they follow its settings are put back afterwards,
// also when a pre-cull script disables the camera and neither eye renders.
void RenderCameraStereo(Camera& camera, int flags);
