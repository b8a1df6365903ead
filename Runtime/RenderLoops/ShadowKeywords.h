#pragma once
// The shadow keywords of the pass context, and the screen-space collection of a directional
// light's shadow.
//
// Receiving shaders choose their shadow code by the built-in keywords "SHADOWS_OFF",
// "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE" (at most one of these three), "SHADOWS_SOFT",
// "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE" and "SHADOWS_SINGLE_CASCADE". A directional light
// on a device that collects in screen space has its map sampled once per screen pixel into the
// "Screenspace ShadowMap" texture, which receivers read instead of the map.
class Camera;
class ChannelAssigns;
class GfxDevice;
class RenderTexture;
namespace Tintral
{
class ShaderPassContext;
}

// No shadow for the light: "SHADOWS_OFF" on, every other shadow keyword off.
void SetNoShadowKeywords(Tintral::ShaderPassContext& context);
// The keywords of one shadowed light. lightType follows Light (0 spot, 1 directional, 2 point),
// shadowType is the light's (1 hard, 2 soft); screenSpace: receivers read the collected texture.
void SetShadowKeywords(Tintral::ShaderPassContext& context, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed);
void SetSingleCascadeKeyword(Tintral::ShaderPassContext& context, bool on);

// Soft shadows are allowed: the quality level has soft shadows and a shadow distance above 0,
// and the device does not forbid them.
bool CheckSoftShadowsAllowed();

// Samples the directional shadow map into a screen-sized texture through the collection shader
// ("Hidden/Internal-PrePassCollectShadows", found once; for a soft light where soft shadows are
// allowed, its sub-shader tagged "ShadowmapFilter" = "PCF_5x5", which averages 5 x 5 taps); hands the map back to the
// temporary pool and leaves the receivers' keywords set. The caller has set the camera's render state and the light's
// shadow values. Returns the texture (the caller's to release), null when the pool cannot make one.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, RenderTexture* shadowMap, int shadowType,
                                         Tintral::ShaderPassContext& context);
// The full-screen quad of the collection pass: each corner carries the camera-space position of
// the far-plane point behind it as its normal.
void DrawShadowCollectorQuad(GfxDevice& device, const Camera& camera, const ChannelAssigns& channels);
