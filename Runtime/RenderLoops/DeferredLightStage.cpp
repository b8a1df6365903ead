#include "Runtime/RenderLoops/DeferredLightStage.h"

#include <algorithm>
#include <cmath>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/RenderLoops/DeferredStencil.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Lighting/DeferredLightSetup.h"
#include "Runtime/RenderLoops/CameraCommandBuffers.h"
#include "Runtime/RenderLoops/LightShadows.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The light volume meshes by instance ID.
int s_LightVolumeMeshes[3] = {};
bool s_LightVolumeMeshesLoaded = false;

enum LightVolumeMesh
{
    kVolumeIcosahedron,
    kVolumeIcosphere,
    kVolumePyramid
};

Mesh* LightVolume(LightVolumeMesh which)
{
    return dynamic_pptr_cast<Mesh>(Object::IDToPointer(s_LightVolumeMeshes[which]));
}
} // namespace

namespace DeferredLoopImpl
{
void LoadLightVolumeMeshes()
{
    if (s_LightVolumeMeshesLoaded)
        return;
    s_LightVolumeMeshesLoaded = true;
    static const char* const kNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    for (int i = 0; i < 3; ++i)
        if (resources.FindResourceByName(ClassID(Mesh), kNames[i]) != 0)
            if (Mesh* mesh = resources.GetResource<Mesh>(kNames[i]))
                s_LightVolumeMeshes[i] = mesh->GetInstanceID();
}

void ForgetLightVolumeMeshes()
{
    s_LightVolumeMeshesLoaded = false;
    std::fill(std::begin(s_LightVolumeMeshes), std::end(s_LightVolumeMeshes), 0);
}

// The light's target again after its shadow map took the device elsewhere: the light buffer
// (pre-pass) or the light target (G-buffer), with the camera target's depth.
void ActivateLightTarget(const LightStageState& stage)
{
    if (RenderTexture::GetActive() == stage.lightTarget)
        return;
    RenderSurfaceHandle color =
        stage.lightTarget != nullptr ? stage.lightTarget->GetColorSurfaceHandle() : stage.target.color;
    RenderTexture::SetActive(1, &color, stage.target.depth,
                             stage.lightTarget != nullptr ? stage.lightTarget : stage.target.texture, 0, -1, 0);
}

// The light's shadow, set up before its volume is drawn. A light that casts shadows into this
// view (the rule the cull makes shadow records by) gets them when the quality level has shadows,
// something receives them and shadows are on: its map comes from the camera's
// shadow-map cache or is rendered anew (a directional one collected in screen space where the
// device does that), then the receiver values and keywords of its type, and "_ShadowMapTexture"
// on the light material. The map's rendering leaves the device on the map with the light's
// matrices: the light's target, the view and projection, the frustum planes and the back-face
// mode come back afterwards. Every other light, and a light whose map cannot be made, has the
// no-shadow keywords and is drawn unshadowed.
void SetupDeferredLightShadow(LightStageState& stage, const ActiveLight& light, int lightType)
{
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    const bool shadowed = light.castsShadows && light.shadowRelevant && stage.shadowView != nullptr &&
                          stage.qualityShadows != 0 && stage.receiverBounds.IsValid() &&
                          CalculateCanDoShadows(stage.loop->m_Camera);
    if (!shadowed)
    {
        SetNoShadowKeywords(context);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = stage.loop->m_Camera;
    RenderTexture* map = nullptr;
    Matrix4x4f matrix;
    {
        DeviceViewProjectionMatrices saved(device);
        device.SetViewMatrix(stage.loop->m_WorldToCamera);
        device.SetStencilState(stage.stencilOff, 0);
        map = RenderLightShadowMap(camera, *stage.shadowView, light, stage.receiverBounds, context, matrix);
        ActivateLightTarget(stage);
    }
    RecalculateDeviceFrustumPlanes(device);
    device.SetUserBackfaceMode(false);
    if (map == nullptr)
    {
        SetNoShadowKeywords(context);
        return;
    }
    const bool screenSpace = lightType == 1 && GetGraphicsCaps().hasScreenSpaceShadows;
    SetupShadowReceiver(camera, light, map, matrix, screenSpace, context);
    stage.lightMaterial->SetTexture(Tintral::FastPropertyName("_ShadowMapTexture"), map);
}

// A full-screen quad over the light's screen rectangle whose normals carry the camera-space
// points at the near plane.
void DrawLightQuad(const RenderLoop& loop, const ActiveLight& light, bool directional, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Camera& camera = loop.m_Camera;
    DeviceMVPMatrices saved(device);
    const Rectf r = directional ? Rectf(0, 0, 1, 1) : light.screenRect;
    const float depth = camera.GetNear() * 1.001f;
    const float corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    LoadFullScreenOrthoMatrix(0.0f, camera.GetFar(), false, device);
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (const auto& corner : corners)
    {
        const Vector3f point = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateNormal(point.x, point.y, point.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void DrawLightShape(const RenderLoop& loop, const ActiveLight& light, const DeferredLightValues& values, bool asQuad,
                    const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = values.localToWorld.GetPosition();
    if (!asQuad && (values.type == 2 || values.type == 0))
    {
        Mesh* mesh = nullptr;
        Matrix4x4f matrix;
        if (values.type == 2)
        {
            mesh = LightVolume(light.screenRect.height > 0.25f ? kVolumeIcosphere : kVolumeIcosahedron);
            matrix.SetScale(Vector3f(values.range, values.range, values.range));
            matrix.SetPosition(position);
        }
        else
        {
            mesh = LightVolume(kVolumePyramid);
            const float side = values.cotanHalfSpotAngle != 0.0f ? values.range / values.cotanHalfSpotAngle : 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(side, side, values.range));
            MultiplyMatrices4x4(values.localToWorld, scale, matrix);
        }
        // A light volume the built-in resources lack is not drawn (its light is skipped).
        if (mesh == nullptr)
            return;
        ChannelAssigns positionAndNormal;
        for (int slot = 0; slot < ChannelAssigns::kInputSlotCount; ++slot)
        {
            const ShaderChannel source = channels.GetSourceForTarget(slot);
            if (source == kShaderChannelVertex || source == kShaderChannelNormal)
                positionAndNormal.Bind(source, slot);
        }
        device.SetWorldMatrix(matrix);
        for (int subMesh = 0; subMesh < int(mesh->GetSubMeshCount()); ++subMesh)
            DrawMeshSubMesh(device, positionAndNormal, *mesh, subMesh, nullptr);
        device.SetWorldMatrix(Matrix4x4f::identity);
        return;
    }
    DrawLightQuad(loop, light, values.type == 1, channels);
}

Matrix4x4f DeferredLightMatrix(const DeferredLightValues& values)
{
    Matrix4x4f result = values.worldToLight;
    if (values.type == 0)
    {
        Matrix4x4f translate, perspective, scale, temp, temp2;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        perspective.SetPerspectiveCotan(values.cotanHalfSpotAngle, 0.0f, values.range);
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        MultiplyMatrices4x4(translate, perspective, temp);
        MultiplyMatrices4x4(temp, scale, temp2);
        MultiplyMatrices4x4(temp2, values.worldToLight, result);
    }
    else if (values.type == 1)
    {
        Matrix4x4f translate, scale, temp;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        const float inverse = values.cookieSize != 0.0f ? 1.0f / values.cookieSize : 0.0f;
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        MultiplyMatrices4x4(translate, scale, temp);
        MultiplyMatrices4x4(temp, values.worldToLight, result);
    }
    return result;
}

void SetupLightCookie(const DeferredLightValues& values, Kavri::Material& material)
{
    Texture* cookie = values.cookie;
    if (cookie == nullptr)
    {
        if (values.type != 0)
            return;
        static int s_DefaultSpotCookie = 0;
        cookie = dynamic_pptr_cast<Texture>(Object::IDToPointer(s_DefaultSpotCookie));
        if (cookie == nullptr)
            if (const RenderSettings* settings = GetRenderSettingsPtr())
                if (Texture2D* spot = settings->GetDefaultSpotCookie())
                {
                    cookie = spot;
                    s_DefaultSpotCookie = spot->GetInstanceID();
                }
    }
    material.SetTexture(Tintral::FastPropertyName("_LightTexture0"), cookie);
}

// The pre-pass's light buffer, made at the stage's first light and cleared (white, black in HDR);
// false when it cannot be made.
bool MakePrePassLightBuffer(LightStageState& stage, GfxDevice& device)
{
    const int format = stage.hdr ? device.GetDefaultHDRRTFormat() : int(kRTFormatUNorm8x4);
    stage.lightTarget = GetTempTarget(-1, -1, kDepthFormatNone, format, 0, 1, "Light Buffer");
    if (stage.lightTarget == nullptr)
        return false;
    const RenderSurfaceHandle color = stage.lightTarget->GetColorSurfaceHandle();
    RenderTexture::SetActive(1, &color, stage.target.depth, stage.lightTarget, 0, -1, kRTActivateDiscardColor);
    const ColorRGBAf clear = stage.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1);
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    return true;
}

// What the light's passes read of it: its matrix and cookie, whether it is drawn as a quad, its
// position, direction, colour and attenuation texture.
void SetLightValues(LightStageState& stage, GfxDevice& device, const DeferredLightValues& values, bool asQuad)
{
    static const BuiltinName kLightMatrix("_LightMatrix0");
    SetBuiltinMatrix(device, kLightMatrix, DeferredLightMatrix(values));
    SetupLightCookie(values, *stage.lightMaterial);
    SetGlobalFloat("_LightAsQuad", asQuad ? 1.0f : 0.0f);
    const Vector3f position = values.localToWorld.GetPosition();
    const Vector3f direction = values.localToWorld.GetAxisZ();
    const float inverseRangeSquared = values.range > 0.0f ? 1.0f / (values.range * values.range) : 0.0f;
    SetGlobalVector("_LightPos", Vector4f(position.x, position.y, position.z, inverseRangeSquared));
    SetGlobalVector("_LightDir", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetGlobalVector("_LightColor", Vector4f(values.color.r, values.color.g, values.color.b, values.color.a));
    stage.lightMaterial->SetTexture(Tintral::FastPropertyName("_LightTextureB0"), GetAttenuationTexture());
}

// A realtime local light away from the near and far planes first marks the pixels inside its
// volume in stencil bit 4 (inverted where the back faces fail the depth test, no colour written),
// so that its pass lights only those.
void MarkLightVolume(LightStageState& stage, GfxDevice& device, const ActiveLight& light,
                     const DeferredLightValues& values, bool asQuad, uint32_t exclude)
{
    Kavri::Material* defaultMaterial = Kavri::Material::GetDefault();
    const ChannelAssigns* channels = defaultMaterial != nullptr ? SetMaterialPass(*defaultMaterial, 0) : nullptr;
    GfxBlendState blend;
    blend.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = kFuncLEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    const DeviceStencilState* volume =
        MakeStencilState(device, true, 0xFF, kStencilLightVolume, exclude != 0 ? kFuncNotEqual : kFuncAlways,
                         kStencilOpKeep, kStencilOpKeep, kStencilOpInvert);
    device.SetStencilState(volume, int(exclude | 0xC0u));
    if (channels != nullptr)
        DrawLightShape(*stage.loop, light, values, asQuad, *channels);
    blend.renderTargetWriteMask = 0xF;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
}

// The light's pass over the pixels it reaches: drawn, of its bake class, not of a layer it
// excludes (and inside its volume when marked, clearing the mark as it goes). From inside a local
// light's volume the back faces are drawn with depth test Greater.
void DrawLightPass(LightStageState& stage, GfxDevice& device, const ActiveLight& light,
                   const DeferredLightValues& values, bool asQuad, uint32_t exclude, bool volumeStencil)
{
    static const BuiltinName kLightShadowData("_LightShadowData");
    const int bake = values.bakeClass;
    SetLightmapFade(device, Vector4f(stage.fade.x, stage.fade.y, 0.0f, 0.0f));
    SetBuiltinVector(device, kLightShadowData,
                     Vector4f(1.0f - values.shadowStrength, stage.fade.y, stage.fade.z, stage.fade.w));
    int pass = 0;
    if (stage.prePass)
        pass = stage.hdr ? 1 : 0;
    else
    {
        stage.lightMaterial->SetFloat(Tintral::FastPropertyName("_SrcBlend"), stage.hdr ? 1.0f : 2.0f);
        stage.lightMaterial->SetFloat(Tintral::FastPropertyName("_DstBlend"), stage.hdr ? 1.0f : 0.0f);
    }
    const ChannelAssigns* channels = SetMaterialPass(*stage.lightMaterial, pass);

    uint32_t readMask = (bake == 1 ? 0xC0u : 0x80u) | exclude;
    uint32_t reference = 0x80u + (bake == 1 ? 0x40u : 0u);
    uint32_t writeMask = 0xFF;
    uint8_t operation = kStencilOpKeep;
    if (volumeStencil)
    {
        readMask |= kStencilLightVolume;
        reference |= kStencilLightVolume;
        writeMask = kStencilLightVolume;
        operation = kStencilOpZero;
    }
    device.SetStencilState(MakeStencilState(device, true, uint8_t(readMask), uint8_t(writeMask), kFuncEqual, operation,
                                            operation, operation),
                           int(reference));
    const bool localLight = values.type == 0 || values.type == 2;
    const bool insideVolume = light.crossesNear && !light.crossesFar && localLight;
    GfxRasterState raster;
    raster.cullMode = insideVolume ? kCullFront : kCullBack;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = false;
    depth.depthFunc = insideVolume ? kFuncGreater : kFuncLEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    if (channels != nullptr)
        DrawLightShape(*stage.loop, light, values, asQuad, *channels);
}

// One light: its values from the lighting layer, its shadow, then its volume and its pass.
void RenderDeferredLight(LightStageState& stage, const ActiveLight& light)
{
    GfxDevice& device = GetGfxDevice();
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    if (light.light == nullptr)
        return;
    DeferredLightValues values;
    SetupDeferredLight(light, context, values);
    if (stage.prePass && stage.lightTarget == nullptr && !MakePrePassLightBuffer(stage, device))
        return;
    const bool asQuad = (light.crossesNear && light.crossesFar) || values.type == 1;
    SetLightValues(stage, device, values, asQuad);
    SetupDeferredLightShadow(stage, light, values.type);
    if (!stage.prePass)
        ActivateLightTarget(stage);
    const bool localLight = values.type == 0 || values.type == 2;
    const bool volumeStencil = !light.crossesNear && !light.crossesFar && values.bakeClass == 0 && localLight;
    const uint32_t exclude = GetLightStencilExcludeBits(values.cullingMask, *stage.map);
    if (volumeStencil)
        MarkLightVolume(stage, device, light, values, asQuad, exclude);
    DrawLightPass(stage, device, light, values, asQuad, exclude, volumeStencil);
}

void SetupLightStageShadows(LightStageState& stage, const MinMaxAABB& receiverBounds)
{
    const RenderLoop& loop = *stage.loop;
    stage.shadowView = loop.m_CullResults != nullptr ? loop.m_CullResults->shadowCullData : nullptr;
    const QualitySettings* quality = GetQualitySettingsPtr();
    stage.qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    stage.receiverBounds = receiverBounds;
}

void ResetLightStageShadows() { SetNoShadowKeywords(GetDefaultPassContext()); }

void RenderLights(LightStageState& stage, const ActiveLights& lights)
{
    const int count = int(lights.lights.size());
    for (int i = lights.hasMainLight ? 1 : 0; i < count; ++i)
        if (lights.lights[size_t(i)].onScreen)
            RenderDeferredLight(stage, lights.lights[size_t(i)]);
    if (lights.hasMainLight && count > 0)
        RenderDeferredLight(stage, lights.lights[0]);
}

LightStageScope::LightStageScope(RenderLoop& loop, GfxDevice& device)
    : m_Loop(loop), m_Device(device), m_Wireframe(device.GetWireframe()), m_Matrices(device)
{
    device.SetWireframe(false);
    device.SetUserBackfaceMode(false);
    device.SetWorldMatrix(Matrix4x4f::identity);
    InvokeCameraEvent(loop.m_Camera, kCameraEventBeforeLighting);
}

LightStageScope::~LightStageScope() { m_Device.SetWireframe(m_Wireframe); }

void LightStageScope::Finish(const DeviceStencilState* stencilOff)
{
    m_Device.SetStencilState(stencilOff, 0);
    InvokeCameraEvent(m_Loop.m_Camera, kCameraEventAfterLighting);
}
} // namespace DeferredLoopImpl
