#pragma once
// What culling and the render loops call of the lighting layer, which sits above this one. The
// lighting layer fills the table at its start-up (RegisterLightingClasses); an empty entry means
// no lighting layer in this program: culling then leaves the active lights empty and the loops
// light nothing.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct ActiveLight;
struct ShadowCullData;
class Camera;
class MinMaxAABB;
class Matrix4x4f;
class RenderTexture;
struct ActiveLights;
struct ForwardLightsBlock;
struct ForwardLightSettings;
struct PerObjectLight;
struct SceneCullingParameters;
struct VisibleNode;
class CullResults;
class GfxDevice;
class Texture;
namespace Tintral
{
class ShaderPassContext;
}

// What the deferred light passes read of one light (filled by setupDeferredLight).
struct DeferredLightValues
{
    int type = 0;            // LightType: 0 spot, 1 directional, 2 point, 3 area
    Matrix4x4f localToWorld; // without scale: position and forward (z) axis
    Matrix4x4f worldToLight; // the light's cached world-to-light matrix
    float range = 0.0f;
    float cotanHalfSpotAngle = 1.0f;
    float cookieSize = 1.0f;
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0); // the light's final colour
    Texture* cookie = nullptr;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int shadowType = 0;
    float shadowStrength = 1.0f;
    int bakeClass = 0; // 0 realtime, 1 mixed, 2 baked only
};

struct LightingHooks
{
    // Light culling of one camera (main thread, while the renderer culling jobs run): fills
    // results.activeLights and results.lightCullingData from the light manager's lights.
    void (*cullLights)(const SceneCullingParameters& parameters, CullResults& results);

    // Appends the ForwardLightsBlock of one object to the buffer: lights is the object's sorted
    // list (count entries) from the cull's per-object lists.
    void (*setupObjectLights)(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                              const ActiveLights& activeLights, const VisibleNode& node,
                              const ForwardLightSettings& settings);
    // Device state of a forward base pass from its block.
    void (*setupForwardBaseLights)(const ForwardLightsBlock& block, Tintral::ShaderPassContext& context);
    // Device state of one additive pass for the light with the given fade.
    void (*setupForwardAddLight)(const ActiveLight& light, float fade, Tintral::ShaderPassContext& context);
    // The device scissor from a light's normalized screen rectangle within the viewport (pixels);
    // screenHeight is the height of the target, for devices whose viewports start at the top.
    void (*setScissorFromLightRect)(const Rectf& rect, const Rectf& viewport, bool alreadyRelative, GfxDevice& device,
                                    int screenHeight);
    // Vertex-lit path: appends the count and the pointers of the object's fixed-function lights.
    void (*writeVertexLitLights)(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                                 const ActiveLights& activeLights);
    // Vertex-lit path: the fixed-function light slots from count active lights.
    void (*setLightShaderParameters)(int count, const ActiveLight* const* lights);

    // Shadows. Whether the camera's loops render shadows at all (device, quality level, shadow
    // distance).
    bool (*shadowsEnabled)();
    // The pass context's keywords for an unshadowed light.
    void (*setNoShadowKeywords)(Tintral::ShaderPassContext& context);
    // The shadow of one light for the camera's current render, as every render loop asks for it:
    // the camera's cached map when an earlier loop made it; otherwise the light's shadow map is
    // rendered for the receivers' bounds (a directional light's then collected in screen space
    // when the device does that) and cached. The world-to-shadow matrix of the first cascade in
    // outMatrix; null when the light stays unshadowed. Leaves the device's target and matrices
    // to the caller to restore.
    RenderTexture* (*renderLightShadowMap)(Camera& camera, const ShadowCullData& view, const ActiveLight& light,
                                           const MinMaxAABB& receiverBounds, Tintral::ShaderPassContext& context,
                                           Matrix4x4f& outMatrix);
    // The receiving pass's shadow values and keywords for the light's map.
    void (*setupShadowReceiver)(Camera& camera, const ActiveLight& light, RenderTexture* map, const Matrix4x4f& matrix,
                                bool screenSpace, Tintral::ShaderPassContext& context);
    // Deferred paths: the layers that at least one light of the light manager does not light.
    uint32_t (*calculateLightExcludedLayers)();
    // Deferred paths: the light's keyword into the context and its values into out.
    void (*setupDeferredLight)(const ActiveLight& light, Tintral::ShaderPassContext& context, DeferredLightValues& out);
};

LightingHooks& GetLightingHooks();
