#pragma once
// The stencil byte of a deferred camera target, which lets each light skip pixels. The objects
// write, per pixel: bit 7 (something was drawn; the background keeps 0), bit 6 (the object is
// neither lightmapped nor lit by light probes), bit 5 (the object lies entirely beyond the shadow
// distance) and one of bits 3..0 for each of the first four layers that some light excludes.
// Bit 4 is never written by the objects: a light uses it to mark the pixels inside its volume.
#include <cstdint>

enum DeferredStencilBits : uint32_t
{
    kStencilObjectDrawn = 0x80,
    kStencilNotBaked = 0x40,
    kStencilBeyondShadowDistance = 0x20,
    kStencilLightVolume = 0x10
};

// Stencil bits of excluded layers: the first four layers of the mask, in increasing order, get
// bits 3, 2, 1 and 0; later layers get none (-1). count is the number of layers in the mask.
struct LightLayerStencilMap
{
    explicit LightLayerStencilMap(uint32_t layers);
    uint32_t mask;
    int32_t bit[32];
    int32_t count;
};

// The layers some light of the light manager does not light.
uint32_t CalculateLightExcludedLayers();
// The stencil bits of the layers missing from a light's culling mask (0 for a light of every
// layer).
uint32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilMap& map);
// The stencil value an object writes: drawn, not baked (neither lightmapped nor probe-lit),
// beyond the shadow distance, and its layer's bit.
uint32_t GetObjectStencilValue(bool bakedOrProbeLit, bool beyondShadowDistance, int layer,
                               const LightLayerStencilMap& map);
