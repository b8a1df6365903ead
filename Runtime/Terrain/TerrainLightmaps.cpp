/*
 * Hands a renderer a terrain's two lightmap slots, baked then realtime, turning the 16-bit "none"
 * index 0xFFFF into the renderer's -1.
 */
#include "Runtime/Terrain/TerrainLightmaps.h"
#include "Runtime/Meshes/BaseRenderer.h"

void ApplyTerrainLightmaps(const TerrainLightmaps& lightmaps, BaseRenderer& renderer)
{
    const LightmapType types[2] = {kStaticLightmap, kDynamicLightmap};
    for (int i = 0; i < 2; ++i)
    {
        const uint16_t index = lightmaps.indices[i];
        renderer.SetLightmapIndexIntNoDirty(index == TerrainLightmaps::kNone ? -1 : int(index), types[i]);
        renderer.SetLightmapSTNoDirty(lightmaps.scaleOffsets[i], types[i]);
    }
}
