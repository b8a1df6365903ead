#pragma once
// The light stage of the deferred paths: every on-screen light drawn into the light target (the
// pre-pass's light buffer, made at the first light, or the G-buffer's fourth target) as a
// screen-space volume or quad. Each light gets its values from the lighting layer, its shadow
// (map, receiver values and keywords) when it casts one into the view, marks its volume in the
// stencil where that saves pixels, then lights the pixels of the objects it reaches.
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/DeferredTargets.h"

class GfxDevice;
class RenderLoop;
class RenderTexture;
struct ActiveLights;
struct DeviceStencilState;
struct LightLayerStencilMap;
struct ShadowCullData;
namespace Kavri
{
class Material;
}

namespace DeferredLoopImpl
{
struct LightStageState
{
    RenderLoop* loop = nullptr;
    CameraTarget target;
    Kavri::Material* lightMaterial = nullptr;
    const LightLayerStencilMap* map = nullptr;
    const DeviceStencilState* stencilOff = nullptr;
    Vector4f fade;
    bool prePass = true;
    bool hdr = false;
    RenderTexture* lightTarget = nullptr; // pre-pass: the light buffer once made; G-buffer: the fourth target
    // Shadows: the cull's shadow view (null when the cull did not cull lights), the quality
    // level's shadows setting and the bounds of the objects that receive shadows.
    const ShadowCullData* shadowView = nullptr;
    int qualityShadows = 0;
    MinMaxAABB receiverBounds;
};

// Around the light stage: wireframe off, matrices saved, stencil off, event 6 ... event 7.
class LightStageScope
{
public:
    LightStageScope(RenderLoop& loop, GfxDevice& device);
    ~LightStageScope();
    LightStageScope(const LightStageScope&) = delete;
    LightStageScope& operator=(const LightStageScope&) = delete;

    // The stencil off with reference 0, event 7.
    void Finish(const DeviceStencilState* stencilOff);

private:
    RenderLoop& m_Loop;
    GfxDevice& m_Device;
    bool m_Wireframe;
    DeviceMVPMatrices m_Matrices;
};

// The light volume meshes, looked up once among the built-in resources (before the first light
// stage); forgotten at cleanup, so that the next start-up looks them up again.
void LoadLightVolumeMeshes();
void ForgetLightVolumeMeshes();

// The shadow inputs of the light stage: the cull's shadow view, the quality level's shadows
// setting and the receivers' bounds.
void SetupLightStageShadows(LightStageState& stage, const MinMaxAABB& receiverBounds);
// After the lights: the no-shadow keywords again.
void ResetLightStageShadows();

// Every on-screen light but the main one in array order, then the main light.
void RenderLights(LightStageState& stage, const ActiveLights& lights);
} // namespace DeferredLoopImpl
