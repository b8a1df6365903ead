/*
 * Translates the shadow state of a light into the keyword switches of a pass context and resolves
 * a directional light's map into a screen-sized texture. Both jobs write the same keyword set, so
 * the next draw sees whatever the last call left. The collection sets the keywords for reading the
 * depth map, draws one full-screen quad, gives the map back to the pool and then sets the keywords
 * for objects that read the result.
 */
#include "Runtime/RenderLoops/ShadowKeywords.h"

#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// Indices of the shadow keywords in the fixed part of the keyword table.
enum ShadowKeyword
{
    // The values must stay contiguous from 5 to 12, because SetNoShadowKeywords clears the range
    // from kShadowsDepth to kShadowsSingleCascade by counting through it.
    kShadowsOff = 5,
    kShadowsDepth = 6,
    kShadowsScreen = 7,
    kShadowsCube = 8,
    kShadowsSoft = 9,
    kShadowsSplitSpheres = 10,
    kShadowsNative = 11,
    kShadowsSingleCascade = 12
};

void SetKeyword(Tintral::ShaderPassContext& context, int keyword, bool on)
{
    if (on)
        context.keywords.Enable(keyword);
    else
        context.keywords.Disable(keyword);
}

// One of "SHADOWS_DEPTH", "SHADOWS_SCREEN" and "SHADOWS_CUBE"; the other two off.
void SetShadowSampling(Tintral::ShaderPassContext& context, int keyword)
{
    // All three are written on each call, so switching from cube to depth sampling cannot leave
    // the old keyword on beside the new one.
    SetKeyword(context, kShadowsDepth, keyword == kShadowsDepth);
    SetKeyword(context, kShadowsScreen, keyword == kShadowsScreen);
    SetKeyword(context, kShadowsCube, keyword == kShadowsCube);
}

bool UsesStableFit()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().shadowProjection == 1;
}

// Stays null when the shader is not found; the flag is set before the lookup, so a failed search
// is not repeated for each light.
Kavri::Material* s_CollectionMaterial = nullptr;
bool s_CollectionMaterialMade = false;
} // namespace

void SetNoShadowKeywords(Tintral::ShaderPassContext& context)
{
    SetKeyword(context, kShadowsOff, true);
    for (int keyword = kShadowsDepth; keyword <= kShadowsSingleCascade; ++keyword)
        SetKeyword(context, keyword, false);
}

// Assigns every shadow keyword but the single-cascade one, which has to be set separately through
// SetSingleCascadeKeyword. The screen-space choice outranks the light type: with screenSpace set,
// lightType no longer decides how the shadow is sampled.
void SetShadowKeywords(Tintral::ShaderPassContext& context, int lightType, int shadowType, bool screenSpace,
                       bool softAllowed)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    SetKeyword(context, kShadowsOff, false);
    SetKeyword(context, kShadowsNative, false);
    SetKeyword(context, kShadowsSoft, shadowType == 2 && softAllowed);
    SetKeyword(context, kShadowsSplitSpheres, lightType == 1 && shadowType != 0 && UsesStableFit());
    if (screenSpace)
    {
        SetShadowSampling(context, kShadowsScreen);
        // A collected texture holds ordinary colour, so native sampling is turned on only where
        // the device does not collect.
        SetKeyword(context, kShadowsNative, caps.hasNativeShadowMap && !caps.hasScreenSpaceShadows);
    }
    else if (lightType == 2)
        SetShadowSampling(context, kShadowsCube);
    else
    {
        SetShadowSampling(context, kShadowsDepth);
        SetKeyword(context, kShadowsNative, caps.hasNativeShadowMap);
    }
}

void SetSingleCascadeKeyword(Tintral::ShaderPassContext& context, bool on)
{
    SetKeyword(context, kShadowsSingleCascade, on);
}

bool CheckSoftShadowsAllowed()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return false;
    const QualitySetting& level = quality->GetCurrent();
    return level.shadows >= 2 && level.shadowDistance > 0.0f && !GetGraphicsCaps().forbidsSoftShadows;
}

void DrawShadowCollectorQuad(GfxDevice& device, const Camera& camera, const ChannelAssigns& channels)
{
    Matrix4x4f flip, view;
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(flip, camera.GetWorldToCameraMatrix(), view);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float farClip = camera.GetFar();
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (const auto& corner : corners)
    {
        // The far-plane point behind the corner, in camera space with z negated by the flip.
        // Interpolation over the quad gives each pixel its own far-plane point: at (0.5, 0.5) the
        // mean of the four corners, the centre of the far plane.
        const Vector3f ray = view.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], farClip)));
        // Coordinate and normal go before ImmediateVertex, since in immediate mode a vertex takes
        // the attributes current when it is issued.
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, RenderTexture* shadowMap, int shadowType,
                                         Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!s_CollectionMaterialMade)
    {
        s_CollectionMaterialMade = true;
        if (Shader* shader = FindShaderByName("Hidden/Internal-PrePassCollectShadows"))
            s_CollectionMaterial = Kavri::Material::CreateMaterial(*shader, 61);
    }

    // The collection pass samples the depth map.
    const bool stable = UsesStableFit();
    // The soft keyword stays off in this pass even for a soft light; the softer filter is chosen
    // through the sub-shader below instead.
    SetKeyword(context, kShadowsOff, false);
    SetKeyword(context, kShadowsSoft, false);
    SetKeyword(context, kShadowsNative, false);
    SetKeyword(context, kShadowsSplitSpheres, shadowType != 0 && stable);
    SetShadowSampling(context, kShadowsDepth);
    SetKeyword(context, kShadowsNative, caps.hasNativeShadowMap);

    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* screen = pool != nullptr
                                ? pool->GetTempBuffer(-1, -1, 0, kRTFormatUNorm8x4, 0u, kTempBufferReadWriteLinear, 1)
                                : nullptr;
    if (screen != nullptr)
    {
        screen->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(screen, 0, -1);
        ClearWithViewportCheck(device, kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0, &context);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        if (s_CollectionMaterial != nullptr)
        {
            static const Tintral::FastPropertyName kShadowMapTexture("_ShadowMapTexture");
            s_CollectionMaterial->SetTexture(kShadowMapTexture, shadowMap);
            // Sub-shader 0 is the default and stays chosen when the light is hard, shaderCaps is
            // below 30 or no sub-shader has the tag. If those at index 1 and 2 both carry it, the
            // first match, 1, is taken.
            int subShader = 0;
            Shader* shader = s_CollectionMaterial->GetShader();
            const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime != nullptr && shadowType == 2 && CheckSoftShadowsAllowed() && caps.shaderCaps >= 30)
            {
                const int tag = GetShaderTagID("ShadowmapFilter");
                const int value = GetShaderTagID("PCF_5x5");
                for (size_t i = 0; i < runtime->subShaders.size(); ++i)
                {
                    auto found = runtime->subShaders[i].tags.find(tag);
                    if (found != runtime->subShaders[i].tags.end() && found->second == value)
                    {
                        if (i > 0)
                            subShader = int(i);
                        break;
                    }
                }
            }
            // On a null result no quad is drawn, and the texture is returned with its clear
            // colour.
            if (const ChannelAssigns* channels = s_CollectionMaterial->SetPass(0, context, subShader))
                DrawShadowCollectorQuad(device, camera, *channels);
        }
    }
    // The release has to follow the draw, which samples the map; from here on the pool may hand it
    // out again, so the caller must drop its pointer.
    if (pool != nullptr && shadowMap != nullptr)
        pool->ReleaseTempBuffer(shadowMap);

    // What receivers read from now on.
    SetKeyword(context, kShadowsOff, false);
    SetKeyword(context, kShadowsNative, false);
    SetKeyword(context, kShadowsSoft, shadowType == 2);
    SetKeyword(context, kShadowsSplitSpheres, shadowType != 0 && stable);
    SetShadowSampling(context, kShadowsScreen);
    SetKeyword(context, kShadowsNative, caps.hasNativeShadowMap && !caps.hasScreenSpaceShadows);
    return screen;
}
