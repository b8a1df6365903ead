#pragma once
// Per-object light lists: after a cull that culls lights, every visible node gets the active
// lights that touch it, most important first, in the cull's perObjectLights (the node's pairs
// run from perObjectLightOffsets[i] to perObjectLightOffsets[i + 1]). Built as jobs over ranges
// of the visible nodes, then concatenated once; readers wait on perObjectLightsJob.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"

class CullResults;
class BaseRenderer;
struct VisibleNode;

// The renderer is lit by light probes: its probe mode is blend and the scene's probes are
// tetrahedralised, or it is specified and the scene has probes; and it has no lightmap.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool probesTetrahedralized, bool probesPresent);

// Schedules the lists of results.visibleNodes from results.activeLights into
// results.perObjectLightsJob. Nothing when there are no visible nodes or no active lights.
void SchedulePerObjectLights(int renderingPath, CullResults& results);

// The lights of one node, appended to out and sorted by importance, highest first. lightmapped:
// the node's renderer counts as lightmapped (mixed lights then pass it by). Returns true when a
// light of the off-screen groups was added.
bool CollectNodeLights(const ActiveLights& lights, const VisibleNode& node, bool lightmapped,
                       dynamic_array<PerObjectLight>& out);

// Importance of a light for a point at squared distance d2 from it: the luminance attenuated by
// distance for local lights, times 16 for a shadowed directional light, plus the render-mode
// bias.
float PerObjectLightImportance(const ActiveLight& light, float d2);
