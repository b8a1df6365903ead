#pragma once
// A light's shadow as every render loop asks for it (the deferred ones included): the camera's
// cached map or a newly rendered one, and the values a receiving pass samples it with.
class Camera;
class Matrix4x4f;
class MinMaxAABB;
class RenderTexture;
struct ActiveLight;
struct ShadowCullData;
namespace Tintral
{
class ShaderPassContext;
}

// The shadow of one light for the camera's current render: the camera's cached map when an earlier
// loop made it; otherwise the light's shadow map is rendered for the receivers' bounds (a
// directional light's then collected in screen space when the device does that) and cached. The
// world-to-shadow matrix of the first cascade in outMatrix; null when the light stays unshadowed.
// Leaves the device's target and matrices to the caller to restore.
RenderTexture* RenderLightShadowMap(Camera& camera, const ShadowCullData& view, const ActiveLight& light,
                                    const MinMaxAABB& receiverBounds, Tintral::ShaderPassContext& context,
                                    Matrix4x4f& outMatrix);
// "_World2Shadow", "_ShadowMapTexture", "_LightPositionRange" (point lights), "_LightShadowData"
// and "kavri_LightmapFade", "_ShadowOffsets0".."3", then the light's shadow keywords.
void SetupShadowReceiver(Camera& camera, const ActiveLight& light, RenderTexture* map, const Matrix4x4f& matrix,
                         bool screenSpace, Tintral::ShaderPassContext& context);
// The camera can render shadows: the device and the quality level allow them (with a shadow
// distance) and its projection is not oblique (a clipped near plane would cut the light's casters
// and receivers apart).
bool CalculateCanDoShadows(const Camera& camera);
