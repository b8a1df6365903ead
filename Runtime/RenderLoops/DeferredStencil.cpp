/*
 * Turns layers into stencil bits for both sides of the light test, the value an object writes and
 * the bits a light checks, so both must be given a map built from the same layer mask.
 */
#include "Runtime/RenderLoops/DeferredStencil.h"

#include <algorithm>
#include <iterator>
#include "Runtime/Lighting/DeferredLightSetup.h"

LightLayerStencilMap::LightLayerStencilMap(uint32_t layers) : mask(layers), count(0)
{
    std::fill(std::begin(bit), std::end(bit), -1);
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
    {
        if ((layers & (1u << layer)) == 0)
            continue;
        ++count;
        // For layers 2, 5 and 9, bit[2] is 3, bit[5] is 2 and bit[9] is 1.
        if (next >= 0)
            bit[layer] = next--;
    }
}

uint32_t CalculateLightExcludedLayers() { return CalculateExcludedLayersOfLights(); }

uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilMap& map)
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && map.bit[layer] != -1)
            bits |= 1u << map.bit[layer];
    return bits;
}

uint32_t GetObjectStencilValue(bool bakedOrProbeLit, bool beyondShadowDistance, int layer,
                               const LightLayerStencilMap& map)
{
    uint32_t value = kStencilObjectDrawn;
    if (!bakedOrProbeLit)
        value |= kStencilNotBaked;
    if (beyondShadowDistance)
        value |= kStencilBeyondShadowDistance;
    // The range test must come first, as bit has 32 entries; a baked object on a layer with bit 3
    // gives 0x80 | 0x08 = 0x88.
    if (layer >= 0 && layer < 32 && map.bit[layer] != -1)
        value |= 1u << map.bit[layer];
    return value;
}
