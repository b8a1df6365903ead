#pragma once
// A camera's image filters: the two chains its render loop keeps (ImageFilters.h), what they ask
// of the camera's render (an intermediate texture, its anti-aliasing, reading the screen back)
// and the scripting layer's hooks that add and remove them. The render loop runs the chains
// (RenderLoop::RenderImageFilters, defined with these).
class Camera;
struct ImageFilter;

// Fills the scripting layer's image filter hooks (camera components only): the render loops'
// start-up, called by the player with the class registration.
void InstallImageFilterHooks();

void AddImageFilter(Camera& camera, const ImageFilter& filter);
void RemoveImageFilter(Camera& camera, const ImageFilter& filter);
// Paths 2 and 3 always; otherwise when an after-opaque filter exists (not with multisampled
// rendering that the device cannot resolve by itself).
bool CalculateNeedsToRenderIntoRT(const Camera& camera);
int CalculateAntiAliasingForRT(const Camera& camera);
// Whether the filters read the camera's image back from the screen instead of having the camera
// render into their texture (a screen camera that keeps what is already there).
bool GetUsesScreenForCompositing(const Camera& camera, bool forceIntoRT);
// Prepares the filters' textures (flag 0x04) and picks the camera's current target texture. A
// camera that keeps its target's contents (depth-only or no clear) has them copied into the
// filters' intermediate texture when its render begins (flag 0x04, or outside a render), not again
// by a set-up in the middle of it.
void SetupImageFilterTarget(Camera& camera, int flags);
