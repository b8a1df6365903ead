/*
 * Gets a light's shadow map for a camera and hands the shaders the values they sample it with.
 * RenderLightShadowMap asks the camera's cache first; on a miss it renders the map and, for a
 * directional light where the graphics caps allow it, sets up the receiver values and collects the
 * map into a screen-space one. A non-null result is cached for the next call. SetupShadowReceiver
 * writes its vectors and matrix to the device, but the texture to the context's property sheet.
 */
#include "Runtime/RenderLoops/LightShadows.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/RenderLoops/ShadowCascades.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const BuiltinName kWorldToShadow("_World2Shadow");
const BuiltinName kLightPositionRangeValue("_LightPositionRange");
const BuiltinName kLightShadowData("_LightShadowData");
const BuiltinName kLightmapFade("kavri_LightmapFade");
const BuiltinName kShadowFadeCenterAndType("kavri_ShadowFadeCenterAndType");
const BuiltinName kShadowOffsets[4] = {BuiltinName("_ShadowOffsets0"), BuiltinName("_ShadowOffsets1"),
                                       BuiltinName("_ShadowOffsets2"), BuiltinName("_ShadowOffsets3")};
const int kDirectionalLight = 1;
const int kPointLight = 2;
} // namespace

bool CalculateCanDoShadows(const Camera& camera)
{
    // Elements (2,0) and (2,1) are zero in an ordinary perspective or orthographic projection. A
    // tilted near plane makes them non-zero, and such a camera gets no shadows; the comparison has
    // no tolerance.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const bool oblique = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    return CheckShadowsEnabled(true) && !oblique;
}

void SetupShadowReceiver(Camera& camera, const ActiveLight& active, RenderTexture* map, const Matrix4x4f& matrix,
                         bool screenSpace, Tintral::ShaderPassContext& context)
{
    if (active.light == nullptr)
        return;
    const Light& light = *active.light;
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, kWorldToShadow, matrix);
    static const Tintral::FastPropertyName kShadowMapTexture("_ShadowMapTexture");
    // Without a property sheet the texture stays unbound, while the device values are still set.
    if (context.properties != nullptr)
        context.properties->SetTexture(kShadowMapTexture, map);
    if (light.GetType() == kPointLight)
    {
        const Vector3f& p = light.GetWorldPosition();
        // The reciprocal of the range goes into w, so a range of 10 gives 0.1 and a shader can
        // scale a distance by multiplying.
        SetBuiltinVector(device, kLightPositionRangeValue, Vector4f(p.x, p.y, p.z, 1.0f / light.GetRange()));
    }
    Vector4f centre;
    float distance = 0.0f, fadeDistance = 0.0f;
    ComputeShadowDistanceAndCenter(camera, centre, distance, fadeDistance);
    SetBuiltinVector(device, kShadowFadeCenterAndType, centre);
    const Vector4f fade = ComputeShadowFade(camera, light.GetShadowStrength(), distance, fadeDistance);
    SetBuiltinVector(device, kLightmapFade, fade);
    SetBuiltinVector(device, kLightShadowData, fade);
    // Half a texel in texture coordinates: a map 1024 wide and 512 high gives b = 0.00049 and c =
    // 0.00098, so the four offsets are the corners of a one-texel box. A null map gives zero
    // offsets.
    const float b = map != nullptr && map->GetWidth() > 0 ? 0.5f / float(map->GetWidth()) : 0.0f;
    const float c = map != nullptr && map->GetHeight() > 0 ? 0.5f / float(map->GetHeight()) : 0.0f;
    SetBuiltinVector(device, kShadowOffsets[0], Vector4f(-b, -c, 0, 0));
    SetBuiltinVector(device, kShadowOffsets[1], Vector4f(b, -c, 0, 0));
    SetBuiltinVector(device, kShadowOffsets[2], Vector4f(-b, c, 0, 0));
    SetBuiltinVector(device, kShadowOffsets[3], Vector4f(b, c, 0, 0));
    SetShadowKeywords(context, light.GetType(), light.GetShadows(), screenSpace, CheckSoftShadowsAllowed());
}

RenderTexture* RenderLightShadowMap(Camera& camera, const ShadowCullData& view, const ActiveLight& active,
                                    const MinMaxAABB& receiverBounds, Tintral::ShaderPassContext& context,
                                    Matrix4x4f& outMatrix)
{
    if (active.light == nullptr)
        return nullptr;
    const Light& light = *active.light;
    ShadowMapCache& cache = camera.GetShadowMapCache();
    // The lookup uses the light's instance ID alone: on a hit view and receiverBounds are ignored,
    // and no keyword or device value is set.
    if (const ShadowMapCacheEntry* entry = cache.GetEntryForLight(light.GetInstanceID()))
    {
        outMatrix = entry->shadowMatrices[0];
        return entry->shadowTexture;
    }
    // The margin gives a flat receiver box some thickness: a plane with y from 0 to 0 becomes
    // -0.01 to 0.01.
    MinMaxAABB grown = receiverBounds;
    grown.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    grown.m_Max += Vector3f(0.01f, 0.01f, 0.01f);

    const bool softAllowed = CheckSoftShadowsAllowed();
    SetShadowKeywords(context, light.GetType(), light.GetShadows(), false, softAllowed);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    ShadowMapRecord record;
    record.cullData = view;
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMaps(record, active, grown, context, matrices);
    outMatrix = matrices[0];
    if (map != nullptr && GetGraphicsCaps().hasScreenSpaceShadows && light.GetType() == kDirectionalLight)
    {
        // The collecting pass reads the light's own map, so screenSpace is false here and in
        // SetupShadowReceiver. The collected texture then replaces map and is the one returned and
        // cached.
        SetShadowKeywords(context, kDirectionalLight, light.GetShadows(), false, softAllowed);
        SetupCameraRender(camera, context, 0);
        SetupShadowReceiver(camera, active, map, matrices[0], false, context);
        SetShadowMatricesOnDevice(matrices, record, context);
        light.SetLightColorAndTexture(1.0f, context);
        map = CollectScreenSpaceShadows(camera, map, light.GetShadows(), context);
    }
    else
        SetNoShadowKeywords(context);
    // A null map is not cached, so the next call for that light tries again.
    if (map != nullptr)
    {
        ShadowMapCacheEntry entry;
        entry.shadowTexture = map;
        // The matrices and the record are locals, so the entry takes copies. All slots are copied
        // whatever cascadeCount says; four cascades have five split distances because both ends
        // count.
        std::copy(matrices, matrices + 4, entry.shadowMatrices);
        std::copy(record.cascades.splitDistances, record.cascades.splitDistances + 5, entry.splitDistances);
        std::copy(record.cascades.splitSpheres, record.cascades.splitSpheres + 4, entry.splitSpheres);
        entry.cascadeCount = record.cascades.cascadeCount;
        cache.AddEntry(light.GetInstanceID(), entry);
    }
    return map;
}
