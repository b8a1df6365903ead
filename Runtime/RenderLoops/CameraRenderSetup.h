#pragma once
// Setting the device up for a camera: the colour-space and HDR keywords, the target (the current
// target texture, the surfaces a script gave the camera, or the screen) and its viewport, the
// camera's matrices and built-in shader values ("_WorldSpaceCameraPos", "_ProjectionParams",
// "_ScreenParams", "_ZBufferParams", "kavri_OrthoParams", the camera matrices and clip planes,
// "_Reflection"), the clears by the camera's clear mode and its sky. What every pass of a camera's
// render (the loops, the depth textures, the shadow maps) starts from; the render itself is
// CameraRender.h's.
#include <cstdint>

class Camera;
namespace Tintral
{
class ShaderPassContext;
}

// The colour-space and HDR keywords, the target, the viewport (flag 2), the matrices and the
// camera's built-in shader values.
void SetupCameraRender(Camera& camera, Tintral::ShaderPassContext& context, int flags);
void SetCameraShaderProps(Camera& camera, Tintral::ShaderPassContext& context);
// Makes the window of the display the device draws into: display n's own for a camera shown on
// an active further display, the main window for display 0 once any further display is active
// (the frame's cameras, and what draws after them, come back to it). Without further displays
// the device is never asked.
void SelectDisplayForDrawing(uint32_t display);
// Clears by the clear mode (without the sky); colourOnly drops depth and stencil.
void ClearCameraNoSkybox(const Camera& camera, bool colourOnly);
// The device clear bits (1 colour, 2 depth, 4 stencil) of the camera's clear mode; under a sky the
// colour is left to the sky unless the device asks for a colour clear there.
uint32_t CameraClearBits(const Camera& camera);
// Clears by the clear mode, then the sky.
void ClearCamera(Camera& camera);
// The sky in skybox clear mode, between the skybox events.
void RenderCameraSkybox(Camera& camera);
