#pragma once
// The scene's light from its sky at run time: when the sky changed since the last frame (a script
// set another sky material, or changed the sky material's values), the ambient probes are
// projected from the new sky and the reflection generated from it becomes the default reflection
// of every renderer without a probe. The reflection is the sky alone drawn into a cube of the
// render settings' default reflection resolution through the probes' camera, its mip chain
// filtered as a realtime probe's is, and copied into one hidden cubemap kept for the run. Main
// thread only.
class Cubemap;

// The frame's step, before any camera renders: nothing while the sky stays as it was (the
// scene's saved ambient and reflection stand).
void UpdateSkyEnvironment();
// Draws, filters and copies the sky into the kept cubemap (made or resized as needed) and returns
// it; null when there is no device, no render textures or no filter shaders.
Cubemap* GenerateSkyboxReflection(int resolution);
