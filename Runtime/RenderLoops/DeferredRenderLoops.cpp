/*
 * Runs a camera's objects through one of the two deferred paths, from the sorted list to a lit
 * camera target. Both entry points set up a shared frame state, draw the geometry, settle which
 * depth texture the lights read, run the light stage and finish into the camera target. The
 * geometry pass must come before the light stage, as it writes the stencil values and grows the
 * receiver bounds the stage takes over. The pre-pass path draws its objects twice around a light
 * buffer; the G-buffer path draws them once and copies the light over, or in HDR lights the camera
 * target directly. Forward objects and depth textures go back to the caller in the result, while
 * the materials are kept across frames.
 */
#include "Runtime/RenderLoops/DeferredRenderLoops.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/DeferredLightStage.h"
#include "Runtime/RenderLoops/DeferredStencil.h"
#include "Runtime/RenderLoops/DeferredObjectPasses.h"
#include "Runtime/RenderLoops/DeferredTargets.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Lighting/DeferredLightSetup.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The light materials of the two paths, made once and kept (held by instance ID, so a material
// destroyed elsewhere is made again).
int s_PrePassLightMaterial = 0;
int s_DeferredLightMaterial = 0;
// Kept by ID in the same way, but made by CombineDepthNormals when a camera first wants that
// texture.
int s_CombineDepthNormalsMaterial = 0;

// Turns the kept ID into a pointer, which is null once the material is gone, lets the settings
// fill or keep it, and stores the ID of what came back. Without a material the ID becomes 0, so
// the next call tries again.
Kavri::Material* LightMaterial(const BuiltinShaderSettings& settings, int& slotID)
{
    Kavri::Material* slot = dynamic_pptr_cast<Kavri::Material>(Object::IDToPointer(slotID));
    settings.GetOrCreateMaterial(slot, 2);
    slotID = slot != nullptr ? slot->GetInstanceID() : 0;
    return slot;
}

// Looking the ID up first means a material destroyed elsewhere is passed over, and the ID of 0
// lets a second call do nothing.
void DestroyMaterialByID(int& id)
{
    if (Object* object = Object::IDToPointer(id))
        DestroySingleObject(object);
    id = 0;
}

void CleanupDeferredRenderLoops()
{
    ReleaseDeferredLightMaterials();
    DeferredLoopImpl::ForgetLightVolumeMeshes();
}
// Built during static initialisation, this registers the cleanup alone. There is no start-up
// function, since the materials and meshes are made or looked up at first use.
RegisterRuntimeInitializeAndCleanup s_DeferredRenderLoopCallbacks(nullptr, &CleanupDeferredRenderLoops, 0);
} // namespace

namespace DeferredLoopImpl
{
// Shadow distance, fade centre and fade vector of the camera (strength 1).
void ComputeDeferredShadowFade(const Camera& camera, Vector4f& centreAndType, Vector4f& fade)
{
    const float distance = camera.CalculateShadowDistance();
    float fadeDistance = distance;
    const Vector3f position = camera.GetPosition();
    // The last component tells the two cases apart: 0 for a fade around the camera position, 1 for
    // one around the shifted centre below.
    centreAndType = Vector4f(position.x, position.y, position.z, 0.0f);
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().shadowProjection != 0)
    {
        // The wider the view, the less the centre moves. A field of view of 90 degrees and a
        // distance of 100 give f = 0.4 * 0.5 = 0.2, so the centre lies 20 along the camera's
        // negative z axis and the fade distance is 80. An orthographic camera uses the full 0.4,
        // which gives 40 and 60.
        const float f =
            camera.GetOrthographic() ? 0.4f : 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
        const Vector3f centre = camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, -f * distance));
        centreAndType = Vector4f(centre.x, centre.y, centre.z, 1.0f);
        fadeDistance = (1.0f - f) * distance;
    }
    fade.x = 0.0f; // 1 - strength
    // f is at most 0.4, so the fade distance is above 0 exactly when the distance is. This check
    // therefore also covers the division by distance.
    if (fadeDistance > 0.0f)
    {
        fade.y = camera.GetFar() / distance;
        // The fade takes up the last fifth of the shadow distance, as a slope in z and an offset
        // in w. With a distance of 100 and a fade distance of 80 it starts at 60, z is 1 / 20 =
        // 0.05 and w is -3, so d * z + w runs from 0 at 60 to 1 at 80.
        const float fadeStart = fadeDistance - 0.2f * distance;
        fade.z = 1.0f / (fadeDistance - fadeStart);
        fade.w = -fadeStart * fade.z;
    }
    else
    {
        // Without a shadow distance, slope 0 and offset 1 give 1 at every distance, which is the
        // fully faded end.
        fade.y = INFINITY;
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
}

// The loops' shared frame values: shadow fade (returned), ambient.
Vector4f SetupDeferredFrameValues(const RenderLoop& loop, GfxDevice& device, bool linear)
{
    static const BuiltinName kCenterAndType("kavri_ShadowFadeCenterAndType"), kLightmapFade("kavri_LightmapFade"),
        kAmbient("kavri_Ambient");
    Vector4f centreAndType, fade;
    ComputeDeferredShadowFade(loop.m_Camera, centreAndType, fade);
    SetBuiltinVector(device, kCenterAndType, centreAndType);
    SetBuiltinVector(device, kLightmapFade, fade);
    // Without render settings the ambient colour stays zero in all four components.
    ColorRGBAf ambient(0, 0, 0, 0);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetAmbientSkyColor();
    // The conversion has to come before the upload, as the shaders get the value as it is.
    if (linear)
        ambient = GammaToLinearSpaceColor(ambient);
    SetBuiltinVector(device, kAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    return fade;
}

// What both loops set up once their objects are sorted: the frame's shader values, the camera
// target, the stencil layers; the receivers' bounds grow during the object pass.
struct DeferredFrame
{
    // Members are initialised in the order they are declared, and the target is made from loop and
    // device, so those two must stay declared before it. Building a frame also uploads the shared
    // shader values, and it needs a graphics device: the entry points check for one first.
    DeferredFrame(RenderLoop& renderLoop, bool linearColorSpace)
        : loop(renderLoop), device(GetGfxDevice()), camera(renderLoop.m_Camera), linear(linearColorSpace),
          fade(SetupDeferredFrameValues(renderLoop, device, linearColorSpace)), target(GetCameraTarget(loop, device)),
          map(CalculateLightExcludedLayers()), hdr(camera.GetUsingHDR())
    {
    }

    RenderLoop& loop;
    GfxDevice& device;
    Camera& camera;
    bool linear;
    Vector4f fade;
    CameraTarget target;
    LightLayerStencilMap map;
    bool hdr;
    MinMaxAABB receiverBounds;
};

// Clears that the base pass and the G-buffer pass make: colour only for a camera that does not
// clear, else everything.
void ChooseBaseClear(const Camera& camera, uint32_t& clearFlags, uint32_t& activationFlags)
{
    // A camera that does not clear keeps the depth already in its target, so depth is neither
    // cleared nor discarded. The two flag sets must agree: contents may be discarded on activation
    // only where the clear that follows fills them again.
    if (camera.GetClearFlags() == Camera::kDontClear)
    {
        clearFlags = kGfxClearColor;
        activationFlags = kRTActivateDiscardColor;
    }
    else
    {
        clearFlags = kGfxClearAll;
        activationFlags = kRTActivateDiscardColor | kRTActivateDiscardDepth;
    }
}

// Copies the active depth buffer into "Deferred Depth" where the device can.
void ResolveDepthTexture(RenderLoop& loop, const CameraTarget& target, DeferredLoopResult& result, TextureID& depthID)
{
    GfxDevice& device = GetGfxDevice();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool canResolve =
        renderer == kGfxRendererOpenGL || renderer == kGfxRendererD3D11 || renderer == kGfxRendererOpenGLES30;
    // On other renderers, and when no target can be had below, result and depthID stay untouched,
    // so the lights keep the depth texture the caller had already chosen.
    if (!canResolve)
        return;
    // The copy takes the depth format of the camera's texture, or 24 bits when the camera has no
    // texture.
    const int depthBits = target.texture != nullptr ? target.texture->GetDepthFormat() : kDepthFormat24;
    RenderTexture* depth =
        GetTempTarget(-1, -1, depthBits, kRTFormatDepth, kTempBufferSampleOnlyDepth, 1, "Deferred Depth");
    if (depth == nullptr)
        return;
    loop.SetTempTexture(kBuiltinRTDeferredDepth, depth);
    // The copy reads whatever depth is bound at this moment, so the frame's depth surface must
    // still be active here.
    device.ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
    result.depthSource = depth;
    depthID = depth->GetTextureID();
    result.depthTextureProduced = true;
}

// Depth: on OpenGL ES 2.0 the pre-pass (basePassObjects given) draws its base passes again into a
// depth texture of their own, which the lights read and the forward objects' depth joins;
// elsewhere the forward objects' depth goes beside the source's colour when the device has depth
// textures and the main light's shadow or the camera wants it (then all of them), then "Deferred
// Depth" is resolved where the device can. Returns the depth texture the lights read.
TextureID RenderDeferredDepth(DeferredFrame& frame, const ActiveLights& lights, RenderTexture* source,
                              bool reactivateTarget, DeferredLoopResult& result,
                              std::vector<RenderObjectData>* basePassObjects = nullptr)
{
    // The base pass's colour target is the first choice for the result; a separate or resolved
    // depth texture replaces it further down.
    result.depthSource = source;
    TextureID depthID = DepthTextureID(frame.target);
    RenderSurfaceHandle color = source != nullptr ? source->GetColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depth = frame.target.depth;
    RenderTexture* separate = nullptr;
    if (basePassObjects != nullptr && frame.device.GetRenderer() == kGfxRendererOpenGLES20)
        separate = RenderBasePassDepth(frame.loop, *basePassObjects);
    if (separate != nullptr)
    {
        depthID = separate->GetTextureID();
        color = separate->GetColorSurfaceHandle();
        depth = separate->GetDepthSurfaceHandle();
        result.depthSource = separate;
        result.depthTextureProduced = true;
    }
    const bool wantsDepth = (frame.camera.GetDepthTextureMode() & 1) != 0;
    // The main light is expected at the front of the array, so the test looks at entry 0 and
    // guards against an empty array first.
    const bool mainShadowed =
        lights.hasMainLight && !lights.lights.empty() && lights.lights[0].type == 1 && lights.lights[0].castsShadows;
    if (GetGraphicsCaps().hasNativeDepthTexture && (mainShadowed || wantsDepth) && result.depthSource != nullptr)
    {
        RenderForwardObjectsIntoDepth(result.forwardObjects, color, depth, wantsDepth);
        // The call above may have bound other surfaces. The G-buffer loop asks for the camera
        // target again in HDR; the pre-pass does not need it, and the frame's depth surface is
        // bound either way for the resolve below.
        if (reactivateTarget)
            ActivateCameraTarget(frame.target);
    }
    // With a separate depth texture the lights have their source already, and a resolve would
    // replace it.
    if (separate == nullptr)
        ResolveDepthTexture(frame.loop, frame.target, result, depthID);
    return depthID;
}

RenderTexture* CombineDepthNormals(RenderLoop& loop)
{
    // The same lookup by ID as for the light materials: a material destroyed in the meantime gives
    // null and is made anew. If the shader cannot be found the ID is left alone, and the next call
    // looks for it again.
    Kavri::Material* material = dynamic_pptr_cast<Kavri::Material>(Object::IDToPointer(s_CombineDepthNormalsMaterial));
    if (material == nullptr)
    {
        Shader* shader = FindShaderByName("Hidden/Internal-CombineDepthNormals");
        if (shader == nullptr)
            return nullptr;
        material = Kavri::Material::CreateMaterial(*shader, 61);
        s_CombineDepthNormalsMaterial = material != nullptr ? material->GetInstanceID() : 0;
        if (material == nullptr)
            return nullptr;
    }
    RenderTexture* texture = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    // The texture stays the active target after the return, so the callers must bind the camera
    // target again.
    RenderTexture::SetActive(texture);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    DrawFullScreenPass(*material, 0);
    loop.SetTempTexture(kBuiltinRTDepthNormals, texture);
    SetGlobalTexture("_CameraDepthNormalsTexture", texture);
    return texture;
}

// The light stage's state for one loop (after its scope began: the stencil-off state is made then).
LightStageState MakeLightStage(DeferredFrame& frame, Kavri::Material& lightMaterial, bool prePass,
                               RenderTexture* lightTarget)
{
    // The stage points into the frame and at the light material, so both must outlive it. Target
    // and fade are copied.
    LightStageState stage;
    stage.loop = &frame.loop;
    stage.target = frame.target;
    stage.lightMaterial = &lightMaterial;
    stage.map = &frame.map;
    stage.stencilOff = StencilOffState(frame.device);
    stage.fade = frame.fade;
    stage.prePass = prePass;
    stage.hdr = frame.hdr;
    stage.lightTarget = lightTarget;
    // Takes the receiver bounds as they are now, which is why the stage can be made only after the
    // object pass has grown them.
    SetupLightStageShadows(stage, frame.receiverBounds);
    return stage;
}

// --- The light pre-pass loop ---

// Base pass: normals and specular into "Deferred NormalsSpec", depth into the camera target.
RenderTexture* RenderPrePassBase(DeferredFrame& frame, std::vector<RenderObjectData>& objects,
                                 DeferredLoopResult& result)
{
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    device.SetUserBackfaceMode(false);
    RenderTexture* normals = GetTempTarget(-1, -1, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Deferred NormalsSpec");
    frame.loop.SetTempTexture(kBuiltinRTNormalsSpec, normals);
    uint32_t clearFlags = 0, activationFlags = 0;
    ChooseBaseClear(camera, clearFlags, activationFlags);
    if (normals != nullptr)
    {
        const RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
        // Colour goes into the normals texture and depth into the camera's own surface, so the
        // later passes into the camera target can use the depth laid down here.
        RenderTexture::SetActive(1, &color, frame.target.depth, normals, 0, -1, activationFlags);
    }
    CameraClearRect(device, clearFlags, camera.GetCameraRect(true), ColorRGBAf(0, 0, 0, 0),
                    int(GetRenderManager().GetWindowRect().height));
    device.SetViewMatrix(frame.loop.m_WorldToCamera);
    InvokeCameraEvent(camera, kCameraEventBeforeGBuffer);
    bool forwardReceivers = false;
    // Lightmap scale and ambient harmonics are left out (false), as PrePassFinalPass applies them
    // per object.
    RenderObjectsWithStencil(frame.loop, objects, 3, kLightModePrepassBase, frame.map, result.forwardObjects,
                             forwardReceivers, frame.receiverBounds, false);
    InvokeCameraEvent(camera, kCameraEventAfterGBuffer);
    return normals;
}

// A 16 x 16 "Fake Light Buffer" cleared white (black in HDR) for a stage in which no light drew.
RenderTexture* MakeFakeLightBuffer(GfxDevice& device, bool hdr)
{
    RenderTexture* lightBuffer = GetTempTarget(16, 16, kDepthFormatNone, kRTFormatUNorm8x4, 0, 1, "Fake Light Buffer");
    if (lightBuffer != nullptr)
    {
        RenderTexture::SetActive(lightBuffer);
        device.Clear(kGfxClearColor, hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    // May be null. PrePassFinalPass then binds a built-in texture of the same meaning.
    return lightBuffer;
}

// Lighting into the light buffer (null without the pre-pass light material).
RenderTexture* RenderPrePassLighting(DeferredFrame& frame, const ActiveLights& lights, RenderTexture* normals,
                                     TextureID depthID)
{
    Kavri::Material* lightMaterial = nullptr;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        lightMaterial = LightMaterial(settings->GetLegacyDeferred(), s_PrePassLightMaterial);
    // The loop goes on without lighting in this case: the final pass falls back to its white or
    // black texture.
    if (lightMaterial == nullptr)
        return nullptr;
    GfxDevice& device = frame.device;
    LoadLightVolumeMeshes();
    BindCameraDepthTexture(depthID, frame.target);
    SetGlobalTexture("_CameraNormalsTexture", normals);
    // The scope lasts to the end of the function, so choosing the light buffer and the event after
    // lighting still happen inside it.
    LightStageScope scope(frame.loop, device);
    LightStageState stage = MakeLightStage(frame, *lightMaterial, true, nullptr);
    RenderLights(stage, lights);
    ResetLightStageShadows();
    // With 1 for both slope and offset, d * 1 + 1 is not below 1 at any distance, so the lightmap
    // fade is past its end for the passes that follow.
    SetLightmapFade(device, Vector4f(frame.fade.x, frame.fade.y, 1.0f, 1.0f));
    // Done here instead of through the scope's Finish, which would raise the event at once: the
    // light buffer has to be in its slot before that event.
    device.SetStencilState(stage.stencilOff, 0);
    // The stage's target is still null when no light drew, as the buffer is made at the first
    // light.
    RenderTexture* lightBuffer =
        stage.lightTarget != nullptr ? stage.lightTarget : MakeFakeLightBuffer(device, frame.hdr);
    frame.loop.SetTempTexture(kBuiltinRTLightBuffer, lightBuffer);
    InvokeCameraEvent(frame.camera, kCameraEventAfterLighting);
    return lightBuffer;
}

// --- The G-buffer loop ---

// The G-buffer: targets 0 and 1 as the passes write them, 2 the normals, 3 the light
// accumulation (the camera target in HDR, which the loop does not make).
struct GBufferTargets
{
    RenderTexture* textures[4] = {};
    RenderSurfaceHandle colors[4];
    // How many leading entries the loop made itself. In HDR this is 3: the fourth handle is then
    // the camera target's, and the fourth texture stays null.
    int created = 4;
};

void CreateGBufferTargets(DeferredFrame& frame, GBufferTargets& gbuffer)
{
    // Targets 2 and 3 get the packed 10-bit format where the device supports it, and fall back to
    // 8 bits per channel elsewhere.
    const bool wide = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatPacked1010102];
    const int wideFormat = wide ? int(kRTFormatPacked1010102) : int(kRTFormatUNorm8x4);
    struct TargetSpec
    {
        int format;
        int readWrite;
    };
    const TargetSpec specs[4] = {{kRTFormatUNorm8x4, 0}, {kRTFormatUNorm8x4, 0}, {wideFormat, 1}, {wideFormat, 1}};
    gbuffer.created = frame.hdr ? 3 : 4;
    for (int i = 0; i < gbuffer.created; ++i)
    {
        gbuffer.textures[i] =
            GetTempTarget(-1, -1, kDepthFormatNone, specs[i].format, 0, specs[i].readWrite, "Deferred GBuffer");
        // Adding i to the first slot relies on the four G-buffer slots following one another in
        // the enumeration.
        frame.loop.SetTempTexture(kBuiltinRTGBuffer0 + i, gbuffer.textures[i]);
        if (gbuffer.textures[i] != nullptr)
            gbuffer.colors[i] = gbuffer.textures[i]->GetColorSurfaceHandle();
    }
}

// The "DEFERRED" passes into the G-buffer with the camera target's depth (in HDR the camera
// target, cleared first, takes the fourth slot).
void RenderGBufferPass(DeferredFrame& frame, std::vector<RenderObjectData>& objects, GBufferTargets& gbuffer,
                       DeferredLoopResult& result)
{
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    // The camera target gets the camera's own clear by itself. Were it already bound with the
    // others, the clear to zero below would wipe out its background colour.
    if (frame.hdr)
    {
        gbuffer.colors[3] = frame.target.color;
        ActivateCameraTarget(frame.target, kRTActivateKeepViewport);
        ClearCameraNoSkybox(camera, true);
    }
    uint32_t clearFlags = 0, activationFlags = 0;
    ChooseBaseClear(camera, clearFlags, activationFlags);
    if (frame.hdr)
        activationFlags |= kRTActivateKeepViewport;
    // Binds the targets the loop made: three in HDR, four otherwise. The clear that follows
    // therefore reaches these and the depth, but not the camera's colour in HDR.
    RenderTexture::SetActive(gbuffer.created, gbuffer.colors, frame.target.depth, gbuffer.textures[0], 0, -1,
                             activationFlags);
    CameraClearRect(device, clearFlags, camera.GetCameraRect(true), ColorRGBAf(0, 0, 0, 0),
                    int(GetRenderManager().GetWindowRect().height));
    // Now the camera target joins as the fourth. The discard flags are left out, because the
    // contents just cleared must survive this second activation.
    if (frame.hdr)
        RenderTexture::SetActive(4, gbuffer.colors, frame.target.depth, gbuffer.textures[0], 0, -1,
                                 kRTActivateKeepViewport);
    // Lets writes be converted in linear colour during the object pass; switched off again before
    // the lights.
    device.SetSRGBWrite(frame.linear);
    device.SetViewMatrix(frame.loop.m_WorldToCamera);
    InvokeCameraEvent(camera, kCameraEventBeforeGBuffer);
    bool forwardReceivers = false;
    RenderObjectsWithStencil(frame.loop, objects, 4, kLightModeDeferred, frame.map, result.forwardObjects,
                             forwardReceivers, frame.receiverBounds, true);
    InvokeCameraEvent(camera, kCameraEventAfterGBuffer);
    device.SetSRGBWrite(false);
}

// Lighting into the fourth target, with the G-buffer bound as "_CameraGBufferTexture0".."3".
void RenderGBufferLighting(DeferredFrame& frame, const ActiveLights& lights, const GBufferTargets& gbuffer,
                           Kavri::Material& lightMaterial, TextureID depthID)
{
    GfxDevice& device = frame.device;
    // The true fade replaces the 1 and 1 that the loop set for the object pass.
    SetLightmapFade(device, frame.fade);
    LoadLightVolumeMeshes();
    BindCameraDepthTexture(depthID, frame.target);
    for (int i = 0; i < gbuffer.created; ++i)
        if (gbuffer.textures[i] != nullptr)
        {
            // Spells the name with its digit at the end, so i = 2 gives "_CameraGBufferTexture2".
            // One digit is enough, as at most four targets are made.
            const char name[] = {'_', 'C', 'a', 'm', 'e', 'r', 'a', 'G', 'B', 'u',           'f', 'f',
                                 'e', 'r', 'T', 'e', 'x', 't', 'u', 'r', 'e', char('0' + i), '\0'};
            SetGlobalTexture(name, gbuffer.textures[i]);
        }
    // The normals are also bound under the name that the pre-pass path gives its normals texture.
    SetGlobalTexture("_CameraNormalsTexture", gbuffer.textures[2]);
    LightStageScope scope(frame.loop, device);
    LightStageState stage =
        MakeLightStage(frame, lightMaterial, false, frame.hdr ? frame.target.texture : gbuffer.textures[3]);
    RenderLights(stage, lights);
    ResetLightStageShadows();
    scope.Finish(stage.stencilOff);
}

// The final pass, between events 8 and 9: in LDR the light accumulation copied into the camera
// target with the light material's second pass; in HDR the lights drew there already.
void CopyLightAccumulation(DeferredFrame& frame, const GBufferTargets& gbuffer, Kavri::Material& lightMaterial)
{
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    // There is nothing to copy, but both events are still raised, so commands attached to them run
    // in HDR too.
    if (frame.hdr)
    {
        InvokeCameraEvent(camera, kCameraEventBeforeFinalPass);
        InvokeCameraEvent(camera, kCameraEventAfterFinalPass);
        return;
    }
    device.SetUserBackfaceMode(false);
    ActivateCameraTarget(frame.target);
    // In wireframe the full-screen pass would be drawn as lines, so the mode is saved, turned off
    // for the copy and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    SetGlobalFloat("_StencilNonBackground", 128.0f);
    device.SetSRGBWrite(frame.linear && (frame.target.texture == nullptr || frame.target.texture->GetSRGBReadWrite()));
    ClearCameraNoSkybox(camera, true);
    if (gbuffer.textures[3] != nullptr)
        SetGlobalTexture("_LightBuffer", gbuffer.textures[3]);
    else
        SetGlobalTextureRaw("_LightBuffer", GetWhiteTexture());
    InvokeCameraEvent(camera, kCameraEventBeforeFinalPass);
    DrawFullScreenPass(lightMaterial, 1);
    InvokeCameraEvent(camera, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
    device.SetWireframe(wireframe);
}
} // namespace DeferredLoopImpl

// The IDs end up 0, so the next frame that needs these materials makes them again.
void ReleaseDeferredLightMaterials()
{
    DestroyMaterialByID(s_PrePassLightMaterial);
    DestroyMaterialByID(s_DeferredLightMaterial);
    DestroyMaterialByID(s_CombineDepthNormalsMaterial);
}

void DoPrePassRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                         bool linearColorSpace, DeferredLoopResult& result)
{
    using namespace DeferredLoopImpl;
    // Emptied before the early return, so a caller does not find the forward objects or textures
    // of an earlier frame in it.
    result = DeferredLoopResult();
    if (!IsGfxDevice())
        return;
    SortDeferredObjects(objects, true);
    DeferredFrame frame(loop, linearColorSpace);
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    // Off from before the first object pass until the lights are done, the span in which the
    // stencil buffer carries the values that the object pass wrote for the light stage.
    SetShaderStencilSwitch(false);
    RenderTexture* normals = RenderPrePassBase(frame, objects, result);
    // The objects are passed along for OpenGL ES 2.0, where the depth has to be drawn again from
    // them.
    const TextureID depthID = RenderDeferredDepth(frame, lights, normals, false, result, &objects);
    RenderTexture* lightBuffer = RenderPrePassLighting(frame, lights, normals, depthID);
    SetShaderStencilSwitch(true);
    // Clears what the object and light passes left in the stencil, before the final pass draws.
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    PrePassFinalPass(loop, objects, frame.target, lightBuffer, frame.hdr, linearColorSpace);
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        result.depthNormals = CombineDepthNormals(loop);
        // CombineDepthNormals leaves its own texture active when it succeeds.
        ActivateCameraTarget(frame.target);
    }
    device.SetViewMatrix(loop.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}

void DoDeferredRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, const ActiveLights& lights,
                          bool linearColorSpace, DeferredLoopResult& result)
{
    using namespace DeferredLoopImpl;
    result = DeferredLoopResult();
    if (!IsGfxDevice())
        return;
    Kavri::Material* lightMaterial = nullptr;
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        lightMaterial = LightMaterial(settings->GetDeferred(), s_DeferredLightMaterial);
    // Unlike the pre-pass loop, this one stops without its light material: nothing is sorted or
    // drawn, and the result stays empty.
    if (lightMaterial == nullptr)
        return;
    SortDeferredObjects(objects, false);
    DeferredFrame frame(loop, linearColorSpace);
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    SetShaderStencilSwitch(false);
    // Slope and offset 1 keep the lightmap fade past its end during the object pass. The real
    // values are set just before the lights.
    SetLightmapFade(device, Vector4f(frame.fade.x, frame.fade.y, 1.0f, 1.0f));
    device.SetUserBackfaceMode(false);
    GBufferTargets gbuffer;
    CreateGBufferTargets(frame, gbuffer);
    RenderGBufferPass(frame, objects, gbuffer, result);
    // No object list is passed, so no separate depth is drawn on this path. In HDR the camera
    // target is bound again after the forward depth step.
    const TextureID depthID = RenderDeferredDepth(frame, lights, gbuffer.textures[0], frame.hdr, result);
    RenderGBufferLighting(frame, lights, gbuffer, *lightMaterial, depthID);
    SetShaderStencilSwitch(true);
    CopyLightAccumulation(frame, gbuffer, *lightMaterial);
    if ((camera.GetDepthTextureMode() & 2) != 0)
        result.depthNormals = CombineDepthNormals(loop);
    // Bound again in each case, since the light stage or CombineDepthNormals may have left another
    // target active. The stencil clear below must reach the camera's own surface.
    ActivateCameraTarget(frame.target);
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(loop.m_WorldToCamera);
    device.SetUserBackfaceMode(false);
}
