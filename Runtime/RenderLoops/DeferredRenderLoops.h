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
// The stencil byte of the camera target lets each light skip pixels (DeferredStencil.h).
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
