#pragma once
// The lightmaps of a scene loaded on top of the current one: its lightmap settings object is not
// the scene's (the current scene keeps its own), so its lightmaps are appended to the current
// settings and its renderers' lightmap indices move past the lightmaps already there.
class AwakeFromLoadQueue;

// After an additive load has awoken the queue's objects: finds the first lightmap settings object
// among them; when it holds lightmaps, offsets the lightmap indices of the queue's renderers
// (OffsetLoadedLightmapIndices) and appends its lightmaps to the current settings, warning when
// the two lightmaps modes differ (the current one is kept). The loaded settings object is then
// destroyed. Without current settings, the loaded object becomes the scene's settings instead (its
// lightmaps would otherwise be lost with it).
void MergeLevelLightmaps(AwakeFromLoadQueue& queue);

// Adds offset to each static and dynamic lightmap index of the renderers in the queue's game
// object and component queue; "no lightmap" (0xFFFE, 0xFFFF) stays as it is.
void OffsetLoadedLightmapIndices(AwakeFromLoadQueue& queue, int offset);
