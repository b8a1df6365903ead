#pragma once
// The managed camera callbacks (Camera.onPreCull, Camera.onPreRender, Camera.onPostRender): the
// scripting host registers their raisers into the engine's camera callback lists when it starts,
// and each raiser calls the camera class's internal "FireOn..." method with the camera's managed
// object. Without the engine assembly (no method found) nothing is called.
void InstallManagedCameraCallbacks();
