#pragma once
// A camera's render pass: what happens between its cull and its image in the target.
// RenderCamera sends "OnPreRender", makes the depth textures the camera asks for, sets up the
// target, viewport, matrices and built-in shader values, runs the render loop of the camera's
// rendering path with the sky, sends "OnPostRender", draws the flares (not with a replacement
// shader), runs the final image filters, lets the camera's GUI layer draw the legacy GUI
// elements (not with an explicit replacement shader), the after-everything event (20), clears the
// intermediate renderers and gives the render's temporary textures back. The camera keeps the
// state of the render (Runtime/Rendering's Camera); its render loop holds the rest.
//
// The depth textures (the camera's depth texture mode): bit 1, a temporary depth texture "Camera
// DepthTexture" cleared to 1 with the object depth pass between events 0 and 1, set as
// "_CameraDepthTexture"; bit 2, "Camera DepthNormalsTexture" cleared to (0.5, 0.5, 1, 1) with the
// shader "Hidden/Camera-DepthNormalTexture" as replacement by "RenderType" between events 2 and 3,
// set as "_CameraDepthNormalsTexture" (skipped without that shader); "SOFTPARTICLES_ON" with soft
// particles. The depth texture is also made when a visible directional light casts shadows,
// shadows are on and the device collects them in screen space (forward and vertex-lit paths, no
// replacement shader); the deferred paths make their own; nothing without the depth
// render-texture format or render textures. The camera's built-in values: "_WorldSpaceCameraPos",
// "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "kavri_OrthoParams", the camera matrices
// and clip planes, "_Reflection" (set up by CameraRenderSetup.h). The sky draws between events 14
// and 15.
#include "Runtime/Rendering/Camera/Camera.h"

class CullResults;
class Shader;
namespace Tintral
{
class ShaderPassContext;
}

// Renders the camera from the cull with the render flags (CameraRenderFlags). Nothing when the
// camera cannot render or the cull is not valid; a camera already rendering is refused with a
// warning.
void RenderCamera(Camera& camera, CullResults& results, Tintral::ShaderPassContext& context, int flags);
// The render loop of the camera's path and "OnPostRender" (not with an explicit replacement).
void DoRenderCamera(Camera& camera, CullResults& results, int flags);
// The layers drawn over the loop's image: the lens flares, when the camera's game object has an
// enabled flare layer; then the scripts' "OnRenderObject" (the render manager's list).
void RenderCameraPostLayers(Camera& camera);
// The depth and depth-normals textures the depth texture mode asks for (and the depth texture a
// shadowed directional light needs where shadows are collected on screen), made before the loop.
void UpdateCameraDepthTextures(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context);
void RenderCameraDepthTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context);
void RenderCameraDepthNormalsTexture(Camera& camera, const CullResults& results, Tintral::ShaderPassContext& context);
// The shader that draws the depth-normals texture ("Hidden/Camera-DepthNormalTexture"), null when
// it is missing or unsupported.
Shader* FindDepthNormalsShader();
// Gives both textures back to the temporary pool.
void CleanupCameraDepthTextures(Camera& camera);
