#pragma once
// Rendering a camera outside the frame's camera passes: a script's render into the camera's
// target (Camera.Render, optionally with a replacement shader), the set-up of a camera as the
// current one, and the capture of cube faces. Each culls the camera itself and puts back what it
// changed of the device and the render manager.
#include <string>
#include "Runtime/Rendering/Culling/SceneCulling.h"

class Camera;
class Shader;
class Texture;
namespace Tintral
{
class ShaderPassContext;
}

// Culls and renders now into the current target: flags 2 (Camera.Render), 10 to leave the
// camera's target and matrices in place; with a replacement shader and tag. The renderers are
// updated first; the device's viewport, target, sRGB mode, matrices and the current camera are
// saved and restored.
void StandaloneRender(Camera& camera, unsigned flags, Shader* replacementShader, const std::string& tag);
// Makes the camera current and sets its target, viewport and matrices up.
void StandaloneSetup(Camera& camera, Tintral::ShaderPassContext& context);
// Renders the faces of faceMask (bit i: face i, in order 0..5) from the camera's position into a
// readable ARGB32 or RGB24 cubemap or a cube render texture, as a 90-degree, aspect-1, forward
// camera looking along each face; the camera's settings, target and matrices are put back. False,
// with an error, on a target it cannot render into.
bool StandaloneRenderToCubemap(Camera& camera, Texture* target, int faceMask, CustomCullCallback* callback = nullptr,
                               void* userData = nullptr);
