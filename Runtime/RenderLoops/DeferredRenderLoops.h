#pragma once
// The two deferred paths of a camera's opaque objects.
//
// The light pre-pass loop draws the objects' "PREPASSBASE" passes into a normals texture (and
// the scene depth into the camera target's depth buffer), draws every pixel light as a
// screen-space volume into a light buffer, then draws the objects again with their
// "PREPASSFINAL" passes, which read the light buffer. The G-buffer loop draws the objects'
// "DEFERRED" passes once into four targets, lights the screen one light at a time into the
// fourth and copies it into the camera target (in HDR the camera target is the fourth target
// and takes the light directly). Objects whose shader has no sub-shader for the path are handed
// back for the forward loop; transparent objects never enter.
//
// The stencil byte of the camera target lets each light skip pixels. The objects write, per
// pixel: bit 7 (something was drawn; the background keeps 0), bit 6 (the object is neither
// lightmapped nor lit by light probes), bit 5 (the object lies entirely beyond the shadow
// distance) and one of bits 3..0 for each of the first four layers that some light excludes.
// Bit 4 is never written by the objects: a light uses it to mark the pixels inside its volume.
#include <cstdint>
#include <vector>
#include "Runtime/RenderLoops/RenderLoop.h"

struct ActiveLight;
struct ActiveLights;
class RenderTexture;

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

// What a deferred loop hands back to the loop driver.
struct DeferredLoopResult
{
    std::vector<RenderObjectData> forwardObjects; // for the forward loop, in sorted order
    RenderTexture* depthSource = nullptr;
    RenderTexture* depthNormals = nullptr;
    bool depthTextureProduced = false;
};

void DoPrePassRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                         bool linearColorSpace, DeferredLoopResult& result);
void DoDeferredRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                          bool linearColorSpace, DeferredLoopResult& result);

// Destroys the two paths' light materials (they are made once and kept; the next frame makes
// them again).
void ReleaseDeferredLightMaterials();
