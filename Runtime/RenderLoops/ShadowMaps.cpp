#include "Runtime/RenderLoops/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/FocusedLightHull.h"
#include "Runtime/Foundation/Math/Frustum.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
const BuiltinName kWorldSpaceLightPos0("_WorldSpaceLightPos0");
const BuiltinName kLightPositionRange("_LightPositionRange");
const BuiltinName kLightShadowBias("kavri_LightShadowBias");
const BuiltinName kLightSplitsNear("_LightSplitsNear");
const BuiltinName kLightSplitsFar("_LightSplitsFar");
const BuiltinName kShadowSplitSpheres[4] = {
    BuiltinName("kavri_ShadowSplitSpheres0"), BuiltinName("kavri_ShadowSplitSpheres1"),
    BuiltinName("kavri_ShadowSplitSpheres2"), BuiltinName("kavri_ShadowSplitSpheres3")};
const BuiltinName kShadowSplitSqRadii("kavri_ShadowSplitSqRadii");
const BuiltinName kShadowCascadeScales("kavri_ShadowCascadeScales");
const BuiltinName kWorldToShadowCascades[3] = {BuiltinName("_World2Shadow1"), BuiltinName("_World2Shadow2"),
                                               BuiltinName("_World2Shadow3")};

Tintral::FastPropertyName ShadowProjectionParamsName()
{
    static const Tintral::FastPropertyName name("_ShadowProjectionParams");
    return name;
}

void SetShadowProjectionParams(Tintral::ShaderPassContext& context, float nearPlane, float farPlane)
{
    if (context.properties != nullptr)
        context.properties->SetVector(ShadowProjectionParamsName(), Vector4f(0, nearPlane, farPlane, 0));
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

Vector3f LightAxis(const Matrix4x4f& rotation, int axis)
{
    return Vector3f(rotation.m_Data[axis * 4], rotation.m_Data[axis * 4 + 1], rotation.m_Data[axis * 4 + 2]);
}

// The light's rotation (its local-to-world matrix without scale and translation).
Matrix4x4f LightRotation(const Light& light)
{
    const Matrix4x4f& worldToLocal = light.GetWorldToLocalMatrix();
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.m_Data[column * 4 + row] = worldToLocal.m_Data[row * 4 + column];
    return rotation;
}

// B: clip space (-1..1) to texture space (0..1).
Matrix4x4f TextureSpaceBias()
{
    Matrix4x4f bias = Matrix4x4f::identity;
    bias.m_Data[0] = bias.m_Data[5] = bias.m_Data[10] = 0.5f;
    bias.m_Data[12] = bias.m_Data[13] = bias.m_Data[14] = 0.5f;
    return bias;
}

bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

void Grow(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}

void BoxCorners(const MinMaxAABB& box, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                          (i & 4) ? box.m_Max.z : box.m_Min.z);
}

// One drawn pass of one caster.
struct CasterPass
{
    int caster;
    int subset;
    int subShader;
    Shader* shader;
    Kavri::Material* material;
    int passIndex; // in the sub-shader, or -1 when the caster pass is the shader's own (a fallback's)
};

// The caster pass set up with the material's values: a pass of the sub-shader goes through the
// render loops' pass set-up (fixed-function passes then draw with default bindings).
const ChannelAssigns* SetShadowCasterPass(const CasterPass& pass, Tintral::ShaderPassContext& context)
{
    const RuntimeShader* runtime = pass.shader->GetRuntimeShader();
    if (pass.passIndex >= 0 && runtime != nullptr)
        return SetPassWithShader(*pass.material, pass.passIndex, *runtime, context, pass.subShader);
    return pass.material->SetShadowCasterPassWithShader(pass.shader, context, pass.subShader);
}

struct CasterDraw
{
    BaseRenderer* renderer;
    AABB bounds;
    uint32_t sliceMask;
    float lodFade;
    int firstPass, endPass;
};

struct CasterSortKey
{
    uint64_t key;
    int caster;
    int pass;
};

bool CasterKeyLess(const CasterSortKey& a, const CasterSortKey& b)
{
    const uint32_t highA = uint32_t(a.key >> 32), highB = uint32_t(b.key >> 32);
    if (highA != highB)
        return highA < highB;
    return int32_t(uint32_t(a.key)) < int32_t(uint32_t(b.key));
}

bool SameFadeClass(float a, float b)
{
    const int signA = (a > 0.0f) - (a < 0.0f), signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    return std::floor(a * 16.0f) == std::floor(b * 16.0f);
}

// Draws the passes of the casters whose slice mask has bit `slice`: sorted by material, mesh and
// depth, one batch per run of equal material, property block and fade class.
void RenderShadowCasters(int slice, const dynamic_array<CasterDraw>& casters, const dynamic_array<CasterPass>& passes,
                         const ShadowMapRecord& record, Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    std::vector<CasterSortKey> keys;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const CasterDraw& caster = casters[c];
        if (!(caster.sliceMask & (1u << slice)))
            continue;
        Vector3f clip;
        float depth = 0.0f;
        if (record.cullData.shadowWorldToClip.PerspectiveMultiplyPoint3(caster.bounds.m_Center, clip))
            depth = std::clamp(clip.z, 0.0f, 1.0f);
        const bool twoSided = caster.renderer->GetShadowCastingMode() == kShadowCastingTwoSided;
        for (int p = caster.firstPass; p < caster.endPass; ++p)
        {
            const uint32_t high =
                (passes[size_t(p)].material->GetShadowCasterHash() & 0x7FFFFFFFu) | (twoSided ? 0x80000000u : 0u);
            const uint32_t low =
                (caster.renderer->GetMeshIDSmall() << 16) | (uint32_t(int(depth * 16383.0f)) & 0x3FFFu);
            keys.push_back(CasterSortKey{(uint64_t(high) << 32) | low, int(c), p});
        }
    }
    std::sort(keys.begin(), keys.end(), CasterKeyLess);
    if (device.GetFrameStats().collecting)
        device.GetFrameStats().shadowCasters += int(keys.size());

    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetGlobalDepthBias(1.0f, 1.0f);
    BatchRenderer batch;
    batch.SetDevice(device);
    const ChannelAssigns* channels = nullptr;
    int cullMode = -1;
    const CasterSortKey* previous = nullptr;
    for (const CasterSortKey& key : keys)
    {
        const CasterDraw& caster = casters[size_t(key.caster)];
        const CasterPass& pass = passes[size_t(key.pass)];
        BaseRenderer& renderer = *caster.renderer;
        VisibleNode node;
        node.transform = renderer.GetTransformInfo();
        node.renderer = &renderer;
        node.lodFade = caster.lodFade;
        const uint32_t propertyHash =
            renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
        bool newBatch = previous == nullptr;
        if (!newBatch)
        {
            const CasterDraw& last = casters[size_t(previous->caster)];
            const uint32_t lastHash =
                last.renderer->GetCustomProperties() != nullptr ? last.renderer->GetCustomPropertiesHash() : 0;
            newBatch = uint32_t(previous->key >> 32) != uint32_t(key.key >> 32) ||
                       passes[size_t(previous->pass)].material != pass.material || lastHash != propertyHash ||
                       !SameFadeClass(last.lodFade, caster.lodFade);
        }
        if (newBatch)
        {
            batch.Flush();
            SetupLODFadeKeywords(device, context, caster.lodFade);
            const int wantedCull = renderer.GetShadowCastingMode() == kShadowCastingTwoSided ? kCullOff : kCullUnknown;
            if (wantedCull != cullMode)
            {
                device.SetForceCullMode(wantedCull);
                cullMode = wantedCull;
            }
            // Legacy particles, trails and lines get no normal-offset bias while their pass is set.
            const int type = renderer.GetRendererType();
            const bool legacy = type >= 5 && type <= 8;
            const Vector4f bias = GetBuiltinVector(device, kLightShadowBias);
            if (legacy)
                SetBuiltinVector(device, kLightShadowBias, Vector4f(bias.x, bias.y, 0.0f, bias.w));
            channels = SetShadowCasterPass(pass, context);
            if (legacy)
                SetBuiltinVector(device, kLightShadowBias, bias);
        }
        else if (pass.shader != nullptr && ShaderDisablesBatching(*pass.shader, caster.lodFade))
            batch.Flush();
        previous = &key;
        if (channels != nullptr)
            batch.Add(renderer, node, pass.subset, *channels);
    }
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(kCullUnknown);
}

// The caster draws and passes of the light (what a material slot without material, or a shader
// without a caster pass, leaves out); the bounds of those that may shadow the view.
void CollectShadowCasters(const ShadowMapRecord& record, const dynamic_array<ShadowCasterCandidate>& candidates,
                          MinMaxAABB& casterBounds, dynamic_array<CasterDraw>& casters,
                          dynamic_array<CasterPass>& passes)
{
    for (const ShadowCasterCandidate& candidate : candidates)
    {
        BaseRenderer& renderer = *candidate.renderer;
        const int first = int(passes.size());
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Kavri::Material* material = renderer.GetMaterial(slot);
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            if (shader == nullptr)
                continue;
            const int subShader = shader->GetActiveSubShaderIndex();
            int passIndex = 0;
            const RuntimePass* casterPass = shader->GetShadowCasterPassToUse(subShader, passIndex);
            if (casterPass == nullptr)
                continue;
            const RuntimeShader* runtime = shader->GetRuntimeShader();
            const bool inSubShader =
                runtime != nullptr && subShader < int(runtime->subShaders.size()) &&
                passIndex < int(runtime->subShaders[size_t(subShader)].passes.size()) &&
                runtime->subShaders[size_t(subShader)].passes[size_t(passIndex)].get() == casterPass;
            passes.push_back(CasterPass{int(casters.size()), renderer.GetSubsetIndex(slot), subShader, shader, material,
                                        inSubShader ? passIndex : -1});
        }
        if (int(passes.size()) == first)
            continue;
        casters.push_back(CasterDraw{&renderer, candidate.bounds, 1u, 0.0f, first, int(passes.size())});
        if (candidate.growsCasterBounds)
        {
            Grow(casterBounds, candidate.bounds.m_Center - candidate.bounds.m_Extent);
            Grow(casterBounds, candidate.bounds.m_Center + candidate.bounds.m_Extent);
        }
    }
}

void CullCastersAgainstCascades(dynamic_array<CasterDraw>& casters, const ShadowCascadeProjection* cascades, int count,
                                const Matrix4x4f& lightRotation, const ShadowMapRecord& record, int projectionFit)
{
    const ShadowCullData& view = record.cullData;
    const Vector3f right = LightAxis(lightRotation, 0);
    const Vector3f up = LightAxis(lightRotation, 1);
    const Vector3f forward = LightAxis(lightRotation, 2);
    ShadowCascadeCullSet sets[kMaxShadowCascades];
    const bool orthographic = view.camera != nullptr && view.camera->GetOrthographic();
    for (int c = 0; c < count; ++c)
    {
        ShadowCascadeCullSet& set = sets[c];
        set.visible = cascades[c].visible;
        if (!set.visible)
            continue;
        if (projectionFit == 1)
        {
            set.useSphere = true;
            set.sphereX = Dot(cascades[c].sphereCentre, right);
            set.sphereY = Dot(cascades[c].sphereCentre, up);
            set.sphereRadius = cascades[c].sphereRadius;
        }
        if (count > 1)
        {
            Plane planes[6];
            std::copy(view.shadowFrustumPlanes, view.shadowFrustumPlanes + 6, planes);
            planes[kPlaneFrustumNear].distance += cascades[c].splitNear - view.nearClip;
            planes[kPlaneFrustumFar].distance += cascades[c].splitFar - view.shadowDistance;
            const bool skip[6] = {true, true, true, true, c == 0, c == count - 1};
            CalculateShadowCasterCullPlanes(orthographic, planes, view.shadowClipToWorld, view.eyePosition,
                                            cascades[c].splitNear / view.nearClip, cascades[c].splitFar / view.farClip,
                                            kLightDirectional, forward, skip, set.planes);
        }
    }
    dynamic_array<AABB> bounds(kMemTempAlloc);
    bounds.reserve(casters.size());
    for (const CasterDraw& caster : casters)
        bounds.push_back(caster.bounds);
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    masks.resize_uninitialized(casters.size());
    ComputeCasterSliceMasks(bounds.data(), int(bounds.size()), sets, count, right, up, masks.data());
    for (size_t i = 0; i < casters.size(); ++i)
        casters[i].sliceMask = masks[i];
}
} // namespace

ShadowQualityInputs GetShadowQualityInputs()
{
    ShadowQualityInputs inputs;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        const QualitySetting& level = quality->GetCurrent();
        inputs.cascades = level.shadowCascades;
        inputs.cascade2Split = level.shadowCascade2Split;
        inputs.cascade4Split = level.shadowCascade4Split;
        inputs.projection = level.shadowProjection;
    }
    return inputs;
}

void CalculateCascadeSplitDistances(int count, float nearClip, float farClip, const ShadowQualityInputs& quality,
                                    ShadowCascadeInfo& out)
{
    count = std::clamp(count, 1, 4);
    out.splitDistances[0] = nearClip;
    out.splitDistances[count] = farClip;
    out.splitRatios[0] = 0.0f;
    out.splitRatios[count] = 1.0f;
    if (count == 2)
        out.splitRatios[1] = quality.cascade2Split;
    else if (count == 4)
    {
        out.splitRatios[1] = quality.cascade4Split.x;
        out.splitRatios[2] = quality.cascade4Split.y;
        out.splitRatios[3] = quality.cascade4Split.z;
    }
    else
        for (int i = 1; i < count; ++i)
            out.splitRatios[i] = float(i) / float(count);
    for (int i = 1; i < count; ++i)
        out.splitDistances[i] = nearClip + (farClip - nearClip) * out.splitRatios[i];
    for (int i = count + 1; i <= 4; ++i)
    {
        out.splitDistances[i] = out.splitDistances[i - 1] * 1.01f;
        out.splitRatios[i] = out.splitRatios[i - 1] * 1.01f;
    }
}

void CalculateShadowCascades(ShadowMapRecord& record, int lightType, int resolutionLevel, bool orthographicCamera,
                             const ShadowQualityInputs& quality, bool screenSpaceShadows, Matrix4x4f outMatrices[4])
{
    ShadowCascadeInfo& info = record.cascades;
    info.resolutionShift = 3 - resolutionLevel;
    const ShadowCullData& view = record.cullData;
    if (lightType == kLightDirectional && !orthographicCamera)
    {
        int count = screenSpaceShadows ? quality.cascades : 1;
        if (count != 1 && count != 2 && count != 4)
            count = 1;
        info.cascadeCount = count;
        CalculateCascadeSplitDistances(count, view.nearClip, view.shadowDistance, quality, info);
    }
    else
    {
        info.cascadeCount = 1;
        CalculateCascadeSplitDistances(1, view.nearClip, view.shadowDistance, quality, info);
    }
    for (Vector4f& sphere : info.splitSpheres)
        sphere = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    for (int i = info.cascadeCount; i < 4; ++i)
        std::fill(outMatrices[i].m_Data, outMatrices[i].m_Data + 16, 0.0f);
}

int CalculateShadowMapSize(int lightType, const Rectf& lightScreenRect, float viewWidth, float viewHeight,
                           int resolutionShift, const GraphicsCaps& caps)
{
    const bool large = caps.videoMemoryMB >= 480.0f;
    const float extentX = lightScreenRect.width * viewWidth;
    const float extentY = lightScreenRect.height * viewHeight;
    int size = 128, minimum = 0, cap = 0;
    switch (lightType)
    {
        case kLightDirectional:
            size = NextPowerOfTwo(int(float(int(std::max(viewWidth, viewHeight))) * 3.8f));
            minimum = 32;
            cap = std::min(large ? 4096 : 2048, int(caps.maxRenderTextureSize));
            break;
        case kLightSpot:
            size = NextPowerOfTwo(int(2.0f * std::max(extentX, extentY)));
            minimum = 16;
            cap = std::min(large ? 2048 : 1024, int(caps.maxRenderTextureSize));
            break;
        case kLightPoint:
            size = NextPowerOfTwo(int(std::max(extentX, extentY)));
            minimum = 16;
            cap = std::min(large ? 1024 : 512, int(caps.maxCubeMapSize));
            break;
        default: return 128;
    }
    size = resolutionShift >= 0 ? size >> std::min(resolutionShift, 30) : size << std::min(-resolutionShift, 4);
    size = std::max(size, minimum);
    return std::min(size, cap);
}

bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                int64_t usedBytes)
{
    const int usedKB = int(usedBytes / 1024);
    const int budgetKB = int(float(int(videoMemoryMB * 1024.0f) - usedKB) * 0.3f);
    while (RenderTexture::EstimateRenderTextureSize(width, height, 1, colorFormat, 1, cube ? kTexDimCube : kTexDim2D,
                                                    false) /
               1024 >=
           budgetKB)
    {
        width /= 2;
        height /= 2;
        if (width < 5)
            return false;
        if (height <= 4)
            break;
    }
    return width >= 5 && height >= 5;
}

void GetShadowCascadeTiles(int cascadeCount, int& columns, int& rows)
{
    columns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    rows = cascadeCount == 4 ? 2 : 1;
}

bool CalculateCascadeProjection(const ShadowMapRecord& record, int cascade, int tileWidth, int tileHeight,
                                const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds,
                                const Matrix4x4f& lightRotation, int projectionFit, ShadowCascadeProjection& out)
{
    const ShadowCullData& view = record.cullData;
    const ShadowCascadeInfo& info = record.cascades;
    const Camera* camera = view.camera;
    const bool stable = projectionFit == 1 && camera != nullptr;

    // 1. Depth scale, and the frustum corners (camera space for stable fit, world space otherwise).
    float a = 1.0f;
    Vector3f corners[kFrustumCornerCount];
    if (stable)
    {
        Matrix4x4f projection, inverse;
        camera->GetImplicitProjectionMatrix(view.nearClip, view.farClip, projection);
        Matrix4x4f::Invert_Full(projection, inverse);
        Vector3f corner;
        inverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner);
        const float k = Magnitude(corner) / view.farClip;
        const float f = CalculateShadowCenterOffset(*camera);
        if (k > 0.0f)
            a = (std::sqrt((1 - f) * (1 - f) * k * k - f * f * k * k + f * f) + f) / (k * k);
        GetFrustumPoints(inverse, corners);
    }
    else
        GetFrustumPoints(view.shadowClipToWorld, corners);

    // 2. How much of the view depth is shadowed.
    const float depthRange = view.farClip - view.nearClip;
    const float s = (a * view.shadowDistance - view.nearClip) / depthRange;
    if (s <= 1e-5f)
        return false;

    // 3. The slice.
    const float r0 = info.splitRatios[cascade] * s;
    const float r1 = info.splitRatios[cascade + 1] * s;
    out.splitNear = r0 * depthRange + view.nearClip;
    out.splitFar = r1 * depthRange + view.nearClip;
    Vector3f slice[kFrustumCornerCount];
    InterpolateFrustumPoints(corners, r0, r1, slice);

    const Vector3f right = LightAxis(lightRotation, 0);
    const Vector3f up = LightAxis(lightRotation, 1);
    const Vector3f forward = LightAxis(lightRotation, 2);

    // 4. Close fit: the part of the slice receivers can be in, swept towards the light.
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (projectionFit == 0)
    {
        CalculateFocusedLightHull(slice, forward, receiverBounds, hull);
        if (hull.empty())
        {
            out.lightToWorld = Matrix4x4f::identity;
            out.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            return false;
        }
    }

    // 5. Light frame around the casters.
    const Vector3f casterCentre = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
    const float casterRadius = Magnitude(casterBounds.m_Max - casterBounds.m_Min) * 0.5f;
    Vector3f origin = casterCentre - forward * casterRadius * 1.2f;

    // 6. Depth range over casters and receivers.
    MinMaxAABB both = casterBounds;
    Grow(both, receiverBounds.m_Min);
    Grow(both, receiverBounds.m_Max);
    Vector3f boxCorners[8];
    BoxCorners(both, boxCorners);
    float zMin = std::numeric_limits<float>::infinity(), zMax = -zMin;
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(forward, corner - origin);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float mid = (zMin + zMax) * 0.5f;
    const float half = (zMax - zMin) * 0.5f;

    // 7. The light-space box.
    float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    auto include = [&](const Vector3f& world) {
        const float x = Dot(right, world - origin), y = Dot(up, world - origin);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    if (stable)
    {
        Vector3f centre;
        float radius = 0.0f;
        CalculateFrustumSliceBoundingSphere(slice, centre, radius);
        out.splitFar = std::min(std::fabs(centre.z) + radius, view.shadowDistance);
        const Vector3f world = camera->GetCameraToWorldMatrix().MultiplyPoint3(centre);
        out.sphereCentre = world;
        out.sphereRadius = radius;
        const float x = Dot(right, world - origin), y = Dot(up, world - origin);
        xMin = x - radius;
        xMax = x + radius;
        yMin = y - radius;
        yMax = y + radius;
    }
    else if (projectionFit == 0)
    {
        for (const Vector3f& point : hull)
            include(point);
    }
    else
    {
        for (const Vector3f& corner : slice)
            include(corner);
    }

    // 8. Size, with a margin of ten texels between cascades.
    float sx = xMax - xMin, sy = yMax - yMin;
    if (info.cascadeCount > 1)
    {
        sx += sx / float(tileWidth) * 10.0f;
        sy += sy / float(tileHeight) * 10.0f;
    }
    out.texelSizeX = sx / float(tileWidth);
    out.texelSizeY = sy / float(tileHeight);

    // 9. Snap the centre to whole texels so that the map does not shimmer as the camera moves.
    Vector3f centre = origin + right * ((xMin + xMax) * 0.5f) + up * ((yMin + yMax) * 0.5f) + forward * mid;
    if (out.texelSizeX > 0.0f)
        centre -= right * std::fmod(Dot(centre, right), out.texelSizeX);
    if (out.texelSizeY > 0.0f)
        centre -= up * std::fmod(Dot(centre, up), out.texelSizeY);
    origin = centre - forward * half * 1.1f;

    // 10. Matrices.
    out.lightToWorld = lightRotation;
    out.lightToWorld.m_Data[12] = origin.x;
    out.lightToWorld.m_Data[13] = origin.y;
    out.lightToWorld.m_Data[14] = origin.z;
    out.projNear = 0.1f * half;
    out.projFar = 2.2f * half;
    out.projection.SetOrtho(-sx / 2, sx / 2, -sy / 2, sy / 2, out.projNear, out.projFar);
    Matrix4x4f::Invert_Full(out.lightToWorld, out.view);
    out.view.m_Data[2] = -out.view.m_Data[2];
    out.view.m_Data[6] = -out.view.m_Data[6];
    out.view.m_Data[10] = -out.view.m_Data[10];
    out.view.m_Data[14] = -out.view.m_Data[14];
    MultiplyMatrices4x4(out.projection, out.view, out.viewProjection);
    MultiplyMatrices4x4(TextureSpaceBias(), out.viewProjection, out.shadowMatrix);
    out.visible = true;
    return true;
}

void SetupPointLightShadowFace(int face, Tintral::ShaderPassContext& context, const Vector3f& lightPosition,
                               float range, Matrix4x4f& outViewProjection, Vector3f& outFaceDirection)
{
    static const float kBasis[6][3][3] = {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                                          {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                          {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    Matrix4x4f rotation = Matrix4x4f::identity;
    outFaceDirection = Vector3f(0, 0, 0);
    if (face >= 0 && face <= 5)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.m_Data[column * 4 + row] = kBasis[face][row][column];
        outFaceDirection = -Vector3f(kBasis[face][2][0], kBasis[face][2][1], kBasis[face][2][2]);
    }
    Matrix4x4f translation, view, projection;
    translation.SetTranslate(-lightPosition);
    MultiplyMatrices4x4(rotation, translation, view);
    const float nearPlane = std::min(0.01f * range, 0.01f);
    const float farPlane = 1.01f * range;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    RecalculateDeviceFrustumPlanes(device);
    MultiplyMatrices4x4(projection, view, outViewProjection);
    SetShadowProjectionParams(context, nearPlane, farPlane);
}

void SetupSpotLightShadowMatrices(Tintral::ShaderPassContext& context, const Light& light, Matrix4x4f& outShadowMatrix)
{
    Matrix4x4f flip, view, projection, viewProjection;
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), view);
    const float farPlane = light.GetRange();
    const float nearPlane = 0.04f * farPlane;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, farPlane);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    RecalculateDeviceFrustumPlanes(device);
    float bias = light.GetShadowBias();
    if (device.UsesOpenGLTextureCoords())
        bias *= 2.0f;
    SetBuiltinVector(device, kLightShadowBias, Vector4f(bias, 0, 0, 0));
    MultiplyMatrices4x4(projection, view, viewProjection);
    MultiplyMatrices4x4(TextureSpaceBias(), viewProjection, outShadowMatrix);
    SetShadowProjectionParams(context, nearPlane, farPlane);
}

namespace
{
// With the camera's occlusion data, the casters of a directional light whose shadows cannot
// fall on anything the camera sees: the light's shadow query over the camera's visibility and
// visible renderers, then per renderer list the casters it keeps.
class ShadowCasterOcclusion
{
public:
    ShadowCasterOcclusion(const ShadowCullData& view, int lightType, const Vector3f& lightDirection)
    {
        const CullResults* cull = view.cullResults;
        m_Umbra = GetIUmbra();
        if (lightType != kLightDirectional || cull == nullptr || m_Umbra == nullptr || !cull->useOcclusionCulling ||
            cull->occlusionVisibility == nullptr || view.sceneCulling == nullptr)
            return;
        dynamic_array<AABB> receivers(kMemTempAlloc);
        receivers.reserve(cull->visibleNodes.size());
        for (const VisibleNode& node : cull->visibleNodes)
            receivers.push_back(node.transform.worldAABB);
        m_Parameters = view.sceneCulling;
        m_Query = m_Umbra->CreateShadowQuery();
        if (m_Umbra->QueryShadowCasterVisibility(cull->occlusionVisibility, m_Query, lightDirection, receivers.data(),
                                                 int(receivers.size()), *view.sceneCulling) != 0)
        {
            m_Umbra->DestroyTempObject(m_Query);
            m_Query = nullptr;
        }
    }
    ~ShadowCasterOcclusion()
    {
        if (m_Query != nullptr)
            m_Umbra->DestroyTempObject(m_Query);
    }
    ShadowCasterOcclusion(const ShadowCasterOcclusion&) = delete;
    ShadowCasterOcclusion& operator=(const ShadowCasterOcclusion&) = delete;

    void CullList(int list, const RendererCullData& data)
    {
        if (m_Query == nullptr)
            return;
        m_Kept.assign(size_t(data.rendererCount), 0);
        if (data.rendererCount == 0)
            return;
        dynamic_array<int32_t> casters(size_t(data.rendererCount), kMemTempAlloc);
        const ShadowCasterOcclusionRecord record{m_Parameters, m_Query, list, data.bounds, casters.data()};
        const int kept = m_Umbra->CullShadowCastersByOcclusion(record, 0, data.rendererCount);
        for (int k = 0; k < kept; ++k)
            if (casters[size_t(k)] >= 0 && casters[size_t(k)] < data.rendererCount)
                m_Kept[size_t(casters[size_t(k)])] = 1;
    }
    bool IsKept(int index) const { return m_Query == nullptr || m_Kept[size_t(index)] != 0; }

private:
    IUmbra* m_Umbra = nullptr;
    const SceneCullingParameters* m_Parameters = nullptr;
    void* m_Query = nullptr;
    std::vector<uint8_t> m_Kept;
};
} // namespace

void CullLightShadowCasters(const ShadowMapRecord& record, const ActiveLight& active,
                            dynamic_array<ShadowCasterCandidate>& out)
{
    const ShadowCullData& view = record.cullData;
    ShadowCasterCullContext context;
    if (!PrepareShadowCasterCulling(view, active, context))
        return;
    const SceneCullingParameters& scene = *view.sceneCulling;
    // The cull's jobs culled the light's casters already when it made a shadow record for it;
    // otherwise each list is culled here in one go.
    ShadowedLight* shadowed = active.shadowedLight;
    if (shadowed != nullptr && shadowed->job.IsValid())
        SyncJobGroup(shadowed->job);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    // With the camera's occlusion culling a directional light's casters whose shadows reach no
    // seen cell go too (the occlusion module's shadow query, on this thread).
    const Vector3f lightDirection =
        context.lightType == kLightDirectional ? LightAxis(LightRotation(*active.light), 2) : context.lightPosition;
    ShadowCasterOcclusion occlusion(view, context.lightType, lightDirection);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullData& list = scene.renderers[k];
        const int32_t* kept = nullptr;
        int count = 0;
        if (shadowed != nullptr)
        {
            kept = shadowed->casters[k].indices;
            count = kept != nullptr ? shadowed->casters[k].size : 0;
        }
        else if (list.rendererCount > 0)
        {
            indices.resize_uninitialized(size_t(list.rendererCount));
            count = CullShadowCasterRange(context, list, 0, list.rendererCount, indices.data());
            kept = indices.data();
        }
        occlusion.CullList(k, list);
        for (int i = 0; i < count; ++i)
        {
            if (!occlusion.IsKept(kept[i]))
                continue;
            const AABB& box = list.bounds[kept[i]];
            const bool grows =
                context.lightType != kLightDirectional || IntersectAABBFrustum(box, view.casterTestPlanes);
            out.push_back(ShadowCasterCandidate{list.nodes[kept[i]].renderer, box, grows});
        }
    }
}

RenderTexture* RenderShadowMaps(ShadowMapRecord& record, const ActiveLight& active, const MinMaxAABB& receiverBounds,
                                Tintral::ShaderPassContext& context, Matrix4x4f outMatrices[4])
{
    if (IsEmptyBounds(receiverBounds) || active.light == nullptr || !IsGfxDevice())
        return nullptr;
    const Light& light = *active.light;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int type = light.GetType();
    const ShadowQualityInputs quality = GetShadowQualityInputs();
    const bool orthographic = record.cullData.camera != nullptr && record.cullData.camera->GetOrthographic();
    CalculateShadowCascades(record, type, light.GetShadowResolution(), orthographic, quality,
                            caps.hasScreenSpaceShadows, outMatrices);
    const int cascadeCount = record.cascades.cascadeCount;
    int width = CalculateShadowMapSize(type, active.screenRect, record.cullData.viewWidth, record.cullData.viewHeight,
                                       record.cascades.resolutionShift, caps);
    int height = cascadeCount == 2 ? width / 2 : width;

    // Format.
    int format = kRTFormatDepth;
    const bool cube = type == kLightPoint;
    if (cube)
    {
        if (!caps.hasRenderToCubemap)
            return nullptr;
        if (caps.hasShadowCubes8Bit)
        {
            if (!caps.supportsRenderTextureFormat[kRTFormatUNorm8x4])
                return nullptr;
            format = kRTFormatUNorm8x4;
        }
        else
        {
            format = -1;
            for (int candidate : {14, 12, 15})
                if (caps.supportsRenderTextureFormat[candidate])
                {
                    format = candidate;
                    break;
                }
            if (format < 0)
                return nullptr;
        }
    }
    else
        format = caps.hasNativeShadowMap ? kRTFormatShadowmap : kRTFormatDepth;

    if (!FitShadowMapToMemoryBudget(width, height, format, cube, caps.videoMemoryMB, device.GetRenderTextureMemory()))
        return nullptr;

    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* map =
        pool->GetTempBuffer(width, height, 1, format, cube ? kTempBufferCube : 0u, kTempBufferReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    const bool filtered = format == kRTFormatShadowmap &&
                          (caps.shadowMapsAlwaysFiltered ||
                           ((caps.hasScreenSpaceShadows || light.GetShadows() == 2) && !caps.shadowMapsNeverFiltered));
    map->SetFilterMode(filtered ? TextureSettings::kFilterBilinear : TextureSettings::kFilterPoint);
    if (!map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    // Casters.
    dynamic_array<ShadowCasterCandidate> candidates(kMemTempAlloc);
    CullLightShadowCasters(record, active, candidates);
    dynamic_array<CasterDraw> casters(kMemTempAlloc);
    dynamic_array<CasterPass> passes(kMemTempAlloc);
    casters.reserve(64);
    passes.reserve(64);
    MinMaxAABB casterBounds;
    CollectShadowCasters(record, candidates, casterBounds, casters, passes);
    if (casters.empty())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }

    const bool savedWireframe = device.GetWireframe();
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetWireframe(false);
    device.SetUserBackfaceMode(cube);
    if (IsEmptyBounds(casterBounds))
        casterBounds = receiverBounds;
    const ColorRGBAf white(1, 1, 1, 1);
    const Vector3f position = light.GetWorldPosition();

    if (type == kLightPoint)
    {
        SetBuiltinVector(device, kLightPositionRange,
                         Vector4f(position.x, position.y, position.z, 1.0f / light.GetRange()));
        SetBuiltinVector(device, kWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(map, 0, face);
            ClearWithViewportCheck(device, kGfxClearAll, white, 1.0f, 0, &context);
            Matrix4x4f viewProjection;
            Vector3f direction;
            SetupPointLightShadowFace(face, context, position, light.GetRange(), viewProjection, direction);
            Plane facePlanes[6];
            ExtractProjectionPlanes(viewProjection, facePlanes);
            for (CasterDraw& caster : casters)
                caster.sliceMask = IntersectAABBPlaneBounds(caster.bounds, facePlanes, 4) ? 1u : 0u;
            RenderShadowCasters(0, casters, passes, record, context);
        }
    }
    else if (type != kLightDirectional)
    {
        SetBuiltinVector(device, kWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
        RenderTexture::SetActive(map);
        ClearWithViewportCheck(device, kGfxClearAll, white, 1.0f, 0, &context);
        SetupSpotLightShadowMatrices(context, light, outMatrices[0]);
        RenderShadowCasters(0, casters, passes, record, context);
    }
    else
    {
        const Matrix4x4f rotation = LightRotation(light);
        const Vector3f direction = LightAxis(rotation, 2);
        SetBuiltinVector(device, kWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
        RenderTexture::SetActive(map);
        ClearWithViewportCheck(device, kGfxClearAll, white, 1.0f, 0, &context);
        int columns = 1, rows = 1;
        GetShadowCascadeTiles(cascadeCount, columns, rows);
        const int tileWidth = width / columns, tileHeight = height / rows;
        ShadowCascadeProjection cascades[kMaxShadowCascades];
        for (int c = 0; c < cascadeCount; ++c)
        {
            cascades[c] = ShadowCascadeProjection();
            cascades[c].shadowMatrix = Matrix4x4f::identity;
            CalculateCascadeProjection(record, c, tileWidth, tileHeight, casterBounds, receiverBounds, rotation,
                                       quality.projection, cascades[c]);
            outMatrices[c] = cascades[c].shadowMatrix;
            const Vector3f& centre = cascades[c].sphereCentre;
            record.cascades.splitSpheres[c] =
                Vector4f(centre.x, centre.y, centre.z, cascades[c].sphereRadius * cascades[c].sphereRadius);
        }
        CullCastersAgainstCascades(casters, cascades, cascadeCount, rotation, record, quality.projection);
        float normalBias = light.GetShadowNormalBias();
        if (light.GetShadows() == 2 && caps.shaderCaps >= 30 && caps.hasScreenSpaceShadows && CheckSoftShadowsAllowed())
            normalBias *= 2.5f;
        int firstDrawn = -1;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < columns; ++k)
            {
                const int c = r * columns + k;
                if (c >= cascadeCount)
                    continue;
                const ShadowCascadeProjection& cascade = cascades[c];
                if (!cascade.visible)
                {
                    outMatrices[c] = Matrix4x4f::identity;
                    continue;
                }
                device.SetProjectionMatrix(cascade.projection);
                device.SetViewMatrix(cascade.view);
                RecalculateDeviceFrustumPlanes(device);
                const float p = device.GetBuiltinParamValues().GetMatrix(kShaderMatProj).m_Data[10];
                SetBuiltinVector(device, kLightShadowBias,
                                 Vector4f(-light.GetShadowBias() * p, 1.0f,
                                          normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f));
                SetShadowProjectionParams(context, cascade.projNear, cascade.projFar);
                Matrix4x4f tile = Matrix4x4f::identity;
                tile.m_Data[0] = 1.0f / float(columns);
                tile.m_Data[5] = 1.0f / float(rows);
                tile.m_Data[12] = float(k) / float(columns);
                tile.m_Data[13] = float(r) / float(rows);
                MultiplyMatrices4x4(tile, cascade.shadowMatrix, outMatrices[c]);
                RectInt viewport(k * tileWidth, r * tileHeight, tileWidth, tileHeight);
                if (cascadeCount == 1)
                    viewport = RectInt(1, 1, tileWidth - 2, tileHeight - 2);
                device.SetViewport(viewport);
                RenderShadowCasters(c, casters, passes, record, context);
                if (firstDrawn < 0 || c < firstDrawn)
                    firstDrawn = c;
            }
        const int source = firstDrawn < 0 ? 3 : firstDrawn;
        for (int c = 0; c < 4; ++c)
            if (c >= cascadeCount || !cascades[c].visible)
                outMatrices[c] = outMatrices[source];
    }
    device.SetWireframe(savedWireframe);
    device.SetUserBackfaceMode(savedBackface);
    return map;
}

void SetShadowMatricesOnDevice(const Matrix4x4f matrices[4], const ShadowMapRecord& record,
                               Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < 3; ++i)
        SetBuiltinMatrix(device, kWorldToShadowCascades[i], matrices[i + 1]);
    const ShadowCascadeInfo& info = record.cascades;
    SetBuiltinVector(
        device, kLightSplitsNear,
        Vector4f(info.splitDistances[0], info.splitDistances[1], info.splitDistances[2], info.splitDistances[3]));
    SetBuiltinVector(
        device, kLightSplitsFar,
        Vector4f(info.splitDistances[1], info.splitDistances[2], info.splitDistances[3], info.splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kShadowSplitSpheres[i], info.splitSpheres[i]);
    SetBuiltinVector(
        device, kShadowSplitSqRadii,
        Vector4f(info.splitSpheres[0].w, info.splitSpheres[1].w, info.splitSpheres[2].w, info.splitSpheres[3].w));
    float lengths[4];
    for (int i = 0; i < 4; ++i)
        lengths[i] = Magnitude(Vector3f(matrices[i].m_Data[0], matrices[i].m_Data[1], matrices[i].m_Data[2])) + 1e-6f;
    SetBuiltinVector(device, kShadowCascadeScales,
                     Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    SetSingleCascadeKeyword(context, info.cascadeCount < 2);
}

bool CheckDeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
           caps.maxMRTs > 0;
}

bool CheckShadowsEnabled(bool checkDistance)
{
    if (!CheckDeviceSupportsShadows())
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return !checkDistance || quality->GetCurrent().shadowDistance > 0.0f;
}
