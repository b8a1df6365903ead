/*
 * Renders the shadow map of one light. RenderShadowMaps sizes the map, shrinks it to a share of
 * the free video memory, takes it from the temporary pool, gathers the casters and hands over to a
 * point, spot or directional routine. These set matrices and bias on the device and then draw the
 * casters, so the setup of a slice has to come before its draw. The record carries the cascade
 * data between the steps: the cascade calculation fills it, the fit adds the spheres and the later
 * steps read it.
 */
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
#include "Runtime/RenderLoops/LightShadowCasters.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/RenderLoops/ShadowCasterDrawing.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/RenderLoops/ShadowCascades.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/RenderLoops/ShadowMapGeometry.h"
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

// Values of 1 or less give 1, 1000 gives 1024 and 1024 stays. The bound of 2^30 stops the doubling
// before it would overflow a signed int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}
} // namespace

// The size is rounded up to a power of two, shifted by the resolution level, raised to the minimum
// and capped last, so the cap wins over the minimum. A directional light in a 1920 x 1080 view:
// 1920 * 3.8 is about 7296, rounded to 8192. With 480 MB or more, shift 0 ends at the 4096 cap,
// shift 1 also gives 4096 and shift 2 gives 2048, if the device allows textures that large.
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

// Halves both sides until the estimate is under 30 percent of the unused video memory. With 512 MB
// and 212 MB in use, 307200 KB are left and the budget is 92160 KB; an estimate of exactly that is
// still too large. The sides are changed in place even when the result is false.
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
        // A square map gives up here, 8 going to 4. A map half as high as wide reaches height 4 at
        // width 8, leaves through the break and fails the final check.
        if (width < 5)
            return false;
        if (height <= 4)
            break;
    }
    return width >= 5 && height >= 5;
}

// Sets the device up for one cube face. The rows of the basis are the view's right, up and
// backward axes; the view looks along the negated third row, so face 0 with (-1, 0, 0) looks along
// +x and face 3 with (0, 1, 0) along -y. A face outside 0 to 5 gets no rotation and a zero
// direction.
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
    // Range 10 gives planes at 0.01 and 10.1; range 0.5 gives 0.005 and 0.505. The far plane lies
    // one percent past the range, so geometry right at the range is not clipped.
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
    // Light space looks along +z, while the projection expects the scene along -z, hence the flip.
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
    // OpenGL clip depth runs from -1 to 1, twice the length of a 0 to 1 range, so the same bias
    // needs twice the value there.
    if (device.UsesOpenGLTextureCoords())
        bias *= 2.0f;
    SetBuiltinVector(device, ShadowMapImpl::LightShadowBiasName(), Vector4f(bias, 0, 0, 0));
    MultiplyMatrices4x4(projection, view, viewProjection);
    // A world position goes through view, then projection, then the bias, so receivers get texture
    // coordinates in 0 to 1 after dividing by w.
    MultiplyMatrices4x4(ShadowMapImpl::TextureSpaceBias(), viewProjection, outShadowMatrix);
    SetShadowProjectionParams(context, nearPlane, farPlane);
}

namespace
{
// The map's format: a depth or native shadow-map format, or for a point light's cube a format the
// device renders cubes in; -1 when the device has none.
int ChooseShadowMapFormat(int type, const GraphicsCaps& caps)
{
    if (type != kLightPoint)
        return caps.hasNativeShadowMap ? kRTFormatShadowmap : kRTFormatDepth;
    if (!caps.hasRenderToCubemap)
        return -1;
    if (caps.hasShadowCubes8Bit)
        return caps.supportsRenderTextureFormat[kRTFormatUNorm8x4] ? int(kRTFormatUNorm8x4) : -1;
    for (int candidate : {14, 12, 15})
        if (caps.supportsRenderTextureFormat[candidate])
            return candidate;
    return -1;
}

// The map from the temporary pool, named "Shadowmap", bilinear where the device filters this
// light's shadow-map samples (point-filtered otherwise) and created; null when it cannot be made.
RenderTexture* CreateShadowMapTexture(int width, int height, int format, bool cube, const Light& light,
                                      const GraphicsCaps& caps)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* map =
        pool->GetTempBuffer(width, height, 1, format, cube ? kTempBufferCube : 0u, kTempBufferReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Only the native shadow-map format can be filtered. The always flag outranks the never flag;
    // with neither set, a soft light or screen-space collection is needed, so a hard light on a
    // device without collection is point-sampled.
    const bool filtered = format == kRTFormatShadowmap &&
                          (caps.shadowMapsAlwaysFiltered ||
                           ((caps.hasScreenSpaceShadows || light.GetShadows() == 2) && !caps.shadowMapsNeverFiltered));
    map->SetFilterMode(filtered ? TextureSettings::kFilterBilinear : TextureSettings::kFilterPoint);
    if (!map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    return map;
}

// The light's casters: their draws and passes, and the bounds of those that may shadow the view.
struct LightCasters
{
    LightCasters() : draws(kMemTempAlloc), passes(kMemTempAlloc)
    {
        draws.reserve(64);
        passes.reserve(64);
    }

    dynamic_array<ShadowMapImpl::CasterDraw> draws;
    dynamic_array<ShadowMapImpl::CasterPass> passes;
    // May stay empty although draws were found; RenderShadowMaps then puts the receiver bounds in.
    MinMaxAABB bounds;
};

void FindLightCasters(const ShadowMapRecord& record, const ActiveLight& active, LightCasters& casters)
{
    dynamic_array<ShadowCasterCandidate> candidates(kMemTempAlloc);
    CullLightShadowCasters(record, active, candidates);
    ShadowMapImpl::CollectShadowCasters(record, candidates, casters.bounds, casters.draws, casters.passes);
}

void ClearShadowMap(Tintral::ShaderPassContext& context)
{
    // Depth 1 and white stand for the farthest distance, so a texel no caster covers shadows
    // nothing.
    ClearWithViewportCheck(GetGfxDevice(), kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0, &context);
}

// A point light's six cube faces, each with the casters inside the face's frustum.
void RenderPointLightShadowMap(RenderTexture* map, const Light& light, LightCasters& casters,
                               const ShadowMapRecord& record, Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f position = light.GetWorldPosition();
    SetBuiltinVector(device, kLightPositionRange,
                     Vector4f(position.x, position.y, position.z, 1.0f / light.GetRange()));
    SetBuiltinVector(device, kWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(map, 0, face);
        ClearShadowMap(context);
        Matrix4x4f viewProjection;
        Vector3f direction;
        SetupPointLightShadowFace(face, context, position, light.GetRange(), viewProjection, direction);
        Plane facePlanes[6];
        ExtractProjectionPlanes(viewProjection, facePlanes);
        // The mask is rewritten for each face and only bit 0 is used, which is why each face is
        // drawn as slice 0 and not under its own number.
        for (ShadowMapImpl::CasterDraw& caster : casters.draws)
            caster.sliceMask = IntersectAABBPlaneBounds(caster.bounds, facePlanes, 4) ? 1u : 0u;
        ShadowMapImpl::RenderShadowCasters(0, casters.draws, casters.passes, record, context);
    }
}

void RenderSpotLightShadowMap(RenderTexture* map, const Light& light, const LightCasters& casters,
                              const ShadowMapRecord& record, Tintral::ShaderPassContext& context, Matrix4x4f& outMatrix)
{
    const Vector3f position = light.GetWorldPosition();
    SetBuiltinVector(GetGfxDevice(), kWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    RenderTexture::SetActive(map);
    ClearShadowMap(context);
    SetupSpotLightShadowMatrices(context, light, outMatrix);
    ShadowMapImpl::RenderShadowCasters(0, casters.draws, casters.passes, record, context);
}

// The cascade tiles of a directional light's map: columns and rows, and a tile's size in texels.
struct CascadeTiles
{
    int columns = 1;
    int rows = 1;
    int width = 0;
    int height = 0;
};

// Each cascade's fit, its shadow matrix (before its tile's offset) and its sphere in the record.
void FitShadowCascades(ShadowMapRecord& record, const Matrix4x4f& rotation, const MinMaxAABB& casterBounds,
                       const MinMaxAABB& receiverBounds, const CascadeTiles& tiles, int projectionFit,
                       ShadowCascadeProjection cascades[], Matrix4x4f outMatrices[4])
{
    for (int c = 0; c < record.cascades.cascadeCount; ++c)
    {
        cascades[c] = ShadowCascadeProjection();
        cascades[c].shadowMatrix = Matrix4x4f::identity;
        CalculateCascadeProjection(record, c, tiles.width, tiles.height, casterBounds, receiverBounds, rotation,
                                   projectionFit, cascades[c]);
        outMatrices[c] = cascades[c].shadowMatrix;
        const Vector3f& centre = cascades[c].sphereCentre;
        record.cascades.splitSpheres[c] =
            Vector4f(centre.x, centre.y, centre.z, cascades[c].sphereRadius * cascades[c].sphereRadius);
    }
}

// The light's normal-offset bias, larger for soft shadows collected in screen space.
float CascadeNormalBias(const Light& light)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    float normalBias = light.GetShadowNormalBias();
    // Along with screen-space collection, these are the conditions under which
    // CollectScreenSpaceShadows looks for its 5 x 5 filter. Its taps reach farther across a
    // slanted surface and need a larger offset: 0.4 becomes 1.0. Change both places together.
    if (light.GetShadows() == 2 && caps.shaderCaps >= 30 && caps.hasScreenSpaceShadows && CheckSoftShadowsAllowed())
        normalBias *= 2.5f;
    return normalBias;
}

// Cascade c in its tile (column k, row r): the cascade's matrices and bias, its casters drawn into
// the tile's viewport (a single cascade keeps a texel of border), and outMatrix into the tile.
void RenderCascadeTile(const Light& light, const ShadowCascadeProjection& cascade, int c, int k, int r,
                       const CascadeTiles& tiles, float normalBias, const LightCasters& casters,
                       const ShadowMapRecord& record, Tintral::ShaderPassContext& context, Matrix4x4f& outMatrix)
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(cascade.projection);
    device.SetViewMatrix(cascade.view);
    RecalculateDeviceFrustumPlanes(device);
    // Element 10 is the depth scale of the projection, read back from the device so that the bias
    // follows the matrix held there. It turns a bias in world units into depth units: with p =
    // -0.02, a bias of 0.05 becomes 0.001.
    const float p = device.GetBuiltinParamValues().GetMatrix(kShaderMatProj).m_Data[10];
    // The normal offset scales with the larger texel side, so cascades with coarse texels get
    // more: 0.4 at 0.05 units per texel is 0.02.
    SetBuiltinVector(device, ShadowMapImpl::LightShadowBiasName(),
                     Vector4f(-light.GetShadowBias() * p, 1.0f,
                              normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f));
    SetShadowProjectionParams(context, cascade.projNear, cascade.projFar);
    // Scales texture space to one tile and moves it there. With 2 x 2 tiles, column 1 and row 0, u
    // becomes 0.5 * u + 0.5 and v becomes 0.5 * v. It stands on the left of the product to act
    // after the shadow matrix.
    Matrix4x4f tile = Matrix4x4f::identity;
    tile.m_Data[0] = 1.0f / float(tiles.columns);
    tile.m_Data[5] = 1.0f / float(tiles.rows);
    tile.m_Data[12] = float(k) / float(tiles.columns);
    tile.m_Data[13] = float(r) / float(tiles.rows);
    MultiplyMatrices4x4(tile, cascade.shadowMatrix, outMatrix);
    RectInt viewport(k * tiles.width, r * tiles.height, tiles.width, tiles.height);
    // The outermost texels keep the cleared value of 1, so a lookup at the rim meets no caster: a
    // 2048 map is drawn into 2046 x 2046 texels from (1, 1).
    if (record.cascades.cascadeCount == 1)
        viewport = RectInt(1, 1, tiles.width - 2, tiles.height - 2);
    device.SetViewport(viewport);
    ShadowMapImpl::RenderShadowCasters(c, casters.draws, casters.passes, record, context);
}

// A directional light's cascades, each fitted to its slice and drawn into its tile with the
// casters that reach it. A cascade not drawn takes the first drawn cascade's matrix (the fourth's
// when none was drawn).
void RenderDirectionalShadowMap(RenderTexture* map, const Light& light, LightCasters& casters, ShadowMapRecord& record,
                                const MinMaxAABB& receiverBounds, int width, int height, int projectionFit,
                                Tintral::ShaderPassContext& context, Matrix4x4f outMatrices[4])
{
    const int cascadeCount = record.cascades.cascadeCount;
    const Matrix4x4f rotation = ShadowMapImpl::LightRotation(light);
    const Vector3f direction = ShadowMapImpl::LightAxis(rotation, 2);
    SetBuiltinVector(GetGfxDevice(), kWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    RenderTexture::SetActive(map);
    ClearShadowMap(context);
    // The order matters from here: the fit needs the tile sizes, the culling needs the fits, and
    // the draws need the slice masks the culling sets.
    CascadeTiles tiles;
    GetShadowCascadeTiles(cascadeCount, tiles.columns, tiles.rows);
    tiles.width = width / tiles.columns;
    tiles.height = height / tiles.rows;
    ShadowCascadeProjection cascades[kMaxShadowCascades];
    FitShadowCascades(record, rotation, casters.bounds, receiverBounds, tiles, projectionFit, cascades, outMatrices);
    ShadowMapImpl::CullCastersAgainstCascades(casters.draws, cascades, cascadeCount, rotation, record, projectionFit);
    const float normalBias = CascadeNormalBias(light);
    int firstDrawn = -1;
    for (int r = 0; r < tiles.rows; ++r)
        for (int k = 0; k < tiles.columns; ++k)
        {
            // Tiles are numbered row by row: column 1 of row 1 in a 2 x 2 layout is cascade 3,
            // which is skipped when there are just three.
            const int c = r * tiles.columns + k;
            if (c >= cascadeCount)
                continue;
            if (!cascades[c].visible)
            {
                outMatrices[c] = Matrix4x4f::identity;
                continue;
            }
            RenderCascadeTile(light, cascades[c], c, k, r, tiles, normalBias, casters, record, context, outMatrices[c]);
            if (firstDrawn < 0 || c < firstDrawn)
                firstDrawn = c;
        }
    // All four entries get a matrix, also those beyond the cascade count. With two cascades and
    // only the second drawn, entries 0, 2 and 3 take matrix 1.
    const int source = firstDrawn < 0 ? 3 : firstDrawn;
    for (int c = 0; c < 4; ++c)
        if (c >= cascadeCount || !cascades[c].visible)
            outMatrices[c] = outMatrices[source];
}
} // namespace

// The result comes from the temporary pool and has to go back there, as CollectScreenSpaceShadows
// does with the map it is given. Null stands for no shadow: no receivers, light, device, format,
// memory or casters.
RenderTexture* RenderShadowMaps(ShadowMapRecord& record, const ActiveLight& active, const MinMaxAABB& receiverBounds,
                                Tintral::ShaderPassContext& context, Matrix4x4f outMatrices[4])
{
    if (ShadowMapImpl::IsEmptyBounds(receiverBounds) || active.light == nullptr || !IsGfxDevice())
        return nullptr;
    const Light& light = *active.light;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int type = light.GetType();
    const ShadowQualityInputs quality = GetShadowQualityInputs();
    const bool orthographic = record.cullData.camera != nullptr && record.cullData.camera->GetOrthographic();
    // Has to run first: it sets the cascade count and resolution shift in the record, which the
    // width and height below depend on.
    CalculateShadowCascades(record, type, light.GetShadowResolution(), orthographic, quality,
                            caps.hasScreenSpaceShadows, outMatrices);
    int width = CalculateShadowMapSize(type, active.screenRect, record.cullData.viewWidth, record.cullData.viewHeight,
                                       record.cascades.resolutionShift, caps);
    // Two cascades share a map half as high as wide: laid out as two columns and one row, 2048 x
    // 1024 gives square tiles of 1024.
    int height = record.cascades.cascadeCount == 2 ? width / 2 : width;
    const bool cube = type == kLightPoint;
    const int format = ChooseShadowMapFormat(type, caps);
    if (format < 0 ||
        !FitShadowMapToMemoryBudget(width, height, format, cube, caps.videoMemoryMB, device.GetRenderTextureMemory()))
        return nullptr;
    RenderTexture* map = CreateShadowMapTexture(width, height, format, cube, light, caps);
    if (map == nullptr)
        return nullptr;
    LightCasters casters;
    FindLightCasters(record, active, casters);
    if (casters.draws.empty())
    {
        // The map was taken before the casters were known, so it has to go back to the pool here.
        GetTempRenderTexturePool()->ReleaseTempBuffer(map);
        return nullptr;
    }

    // Saved after the last early return, so each path that changes these two states also restores
    // them.
    const bool savedWireframe = device.GetWireframe();
    const bool savedBackface = device.GetUserBackfaceMode();
    device.SetWireframe(false);
    // The cube-face views are pure rotations, while the spot view mirrors z. Mirroring turns the
    // winding of triangles around, so the two need opposite back-face settings.
    device.SetUserBackfaceMode(cube);
    // The cascade fit needs a finite box; an empty one still holds infinities.
    if (ShadowMapImpl::IsEmptyBounds(casters.bounds))
        casters.bounds = receiverBounds;
    if (type == kLightPoint)
        RenderPointLightShadowMap(map, light, casters, record, context);
    else if (type != kLightDirectional)
        RenderSpotLightShadowMap(map, light, casters, record, context, outMatrices[0]);
    else
        RenderDirectionalShadowMap(map, light, casters, record, receiverBounds, width, height, quality.projection,
                                   context, outMatrices);
    device.SetWireframe(savedWireframe);
    device.SetUserBackfaceMode(savedBackface);
    return map;
}

// All the capabilities are required at once, cube maps included, even for a scene with spot lights
// only.
bool CheckDeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.hasRenderToCubemap && caps.supportsRenderTextureFormat[kRTFormatDepth] &&
           caps.maxMRTs > 0;
}

// With checkDistance false, a shadow distance of 0 still counts as enabled; missing settings or
// shadow level 0 do not.
bool CheckShadowsEnabled(bool checkDistance)
{
    if (!CheckDeviceSupportsShadows())
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return !checkDistance || quality->GetCurrent().shadowDistance > 0.0f;
}
