#pragma once
// The lightmap data a terrain hands the renderers it queues (patches and detail meshes): the
// baked and realtime lightmap indices (0xFFFF for none) and the scale-offsets that place the
// terrain's 0..1 coordinates in each lightmap. The terrain fills it (the realtime scale-offset
// already combined with its dynamic UV scale-offset, Terrain::GetRealtimeLightmapST); its terrain
// and detail renderers keep a copy and give it to every renderer they queue, so the render loops
// bind the lightmaps and set "kavri_LightmapST" / "kavri_DynamicLightmapST" per queued renderer.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector4.h"

class BaseRenderer;

struct TerrainLightmaps
{
    static constexpr uint16_t kNone = 0xFFFF;
    uint16_t indices[2] = {kNone, kNone};                                    // baked, realtime
    Vector4f scaleOffsets[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)}; // baked, realtime
};

// Gives the renderer both indices (none stays none) and both scale-offsets.
void ApplyTerrainLightmaps(const TerrainLightmaps& lightmaps, BaseRenderer& renderer);
