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
//
// The light pre-pass (DoPrePassRenderLoop): the sorted objects' "PREPASSBASE" passes into
// "Deferred NormalsSpec" with the camera target's depth (events 4/5); each light into "Light
// Buffer" (or a 16 x 16 "Fake Light Buffer" cleared white, black in HDR, when no light drew;
// events 6/7); the "PREPASSFINAL" passes reading "_LightBuffer" (events 8/9). The G-buffer path
// (DoDeferredRenderLoop): the "DEFERRED" passes into four "Deferred GBuffer" targets, the fourth
// the camera target in HDR; each light into the fourth; LDR copies it into the camera target with
// the light material's second pass, drawn as a blit. Both object passes bind each object's
// reflection probes.
//
// Stencil states: the objects' base state writes with mask 0xEF, Always Replace; a local realtime
// light outside the near and far planes first marks its volume in bit 4 (Invert on depth fail,
// NotEqual when it excludes layers), then lights the pixels whose stencil equals drawn + its bake
// bit (+ bit 4, cleared as it goes), masked by the layers it excludes; a camera inside a local
// light's volume draws its back faces with depth test Greater; directional lights and lights
// crossing both planes draw a screen quad. Light volumes are the built-in meshes
// "icosahedron.fbx", "icosphere.fbx" (above a quarter of the screen height) and "pyramid.fbx",
// drawn with the renderers' DrawMeshSubMesh; the light values come from the lighting layer
// (SetupDeferredLight, CalculateExcludedLayersOfLights).
//
// Shadows: a light that casts shadows into the view (with the quality level's shadows, shadows on
// for the loops and receivers from the base or G-buffer pass, whose bounds include the forward
// objects that receive) has its map from the camera's cache or rendered (RenderLightShadowMap)
// before its volume, then its receiver values and keywords (SetupShadowReceiver) and
// "_ShadowMapTexture" on the light material; the light's target, the view and projection, the
// frustum planes and the back-face mode come back after the map. Other lights, and a light whose
// map fails, draw with the no-shadow keywords, which are set again after the last light. The
// maps stay in the camera's cache until its render ends.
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
