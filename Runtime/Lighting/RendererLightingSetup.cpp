/*
 * Turns a renderer's packed lightmap indices and probe mode into the state a draw needs: keywords
 * in the pass context, textures in the device's builtin slots, and spherical harmonics handed back
 * to the caller. The lightmap functions work from the settings they are given, while the probe
 * functions fetch the scene's settings themselves. Missing settings, probes or shader data lead to
 * fixed fallbacks instead of errors. The decode vectors are written apart from the textures, so a
 * lightmapped draw depends on both calls.
 */
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Turns on the keyword of `on` and off the others of its group.
void SelectLightmapKeyword(Tintral::ShaderPassContext& context, const int* group, int count, int on)
{
    // The whole group is written on each call, so no keyword of an earlier renderer stays on. With
    // count 3 and on 2, entries 0 and 1 are disabled and entry 2 is enabled.
    for (int i = 0; i < count; ++i)
    {
        if (i == on)
            context.keywords.Enable(group[i]);
        else
            context.keywords.Disable(group[i]);
    }
}

void BindLightmapTexture(GfxDevice& device, const Tintral::FastPropertyName& name, TextureID texture)
{
    // A name that is not a builtin texture has no slot in texEnvs, so its index must not be used.
    if (!name.IsBuiltinTexture())
        return;
    BuiltinTexEnv& environment = device.GetBuiltinParamValues().texEnvs[name.BuiltinIndex()];
    environment.texture = texture;
    // Written along with the handle, even for handle 0, so the slot does not keep the dimension of
    // an earlier texture.
    environment.dimension = kTexDim2D;
}
} // namespace

void SetLightmapDecodeVectors(const LightmapSettings* settings, GfxDevice& device)
{
    static const BuiltinName kLightmapHDR("kavri_Lightmap_HDR"), kDynamicLightmapHDR("kavri_DynamicLightmap_HDR");
    SetBuiltinVector(device, kLightmapHDR,
                     settings != nullptr ? settings->GetLightmapDecodeValues()
                                         : GetTextureDecodeValuesFor(nullptr, 1.0f));
    // This vector does not depend on the settings, so it is written for null settings as well.
    SetBuiltinVector(device, kDynamicLightmapHDR, LightmapSettings::GetDynamicLightmapDecodeValues());
}

void SetupRendererLightmaps(const LightmapSettings* settings, uint32_t packedIndices,
                            Tintral::ShaderPassContext& context, GfxDevice& device)
{
    // The keywords are created once, on the first call. Order inside a group matters, because the
    // position is what SelectLightmapKeyword receives as on: kDirectional follows the lightmaps
    // mode, 0 off, 1 combined, 2 separate.
    static const int kLightmap[2] = {CreateShaderKeyword("LIGHTMAP_OFF"), CreateShaderKeyword("LIGHTMAP_ON")};
    static const int kDirectional[3] = {CreateShaderKeyword("DIRLIGHTMAP_OFF"),
                                        CreateShaderKeyword("DIRLIGHTMAP_COMBINED"),
                                        CreateShaderKeyword("DIRLIGHTMAP_SEPARATE")};
    static const int kDynamic[2] = {CreateShaderKeyword("DYNAMICLIGHTMAP_OFF"),
                                    CreateShaderKeyword("DYNAMICLIGHTMAP_ON")};
    static const Tintral::FastPropertyName kLightmapTexture("kavri_Lightmap"), kLightmapInd("kavri_LightmapInd"),
        kDynamicLightmap("kavri_DynamicLightmap"), kDynamicDirectionality("kavri_DynamicDirectionality"),
        kDynamicNormal("kavri_DynamicNormal");

    const uint32_t staticIndex = packedIndices & 0xFFFF;
    const uint32_t realtimeIndex = packedIndices >> 16;
    // The mask drops the lowest bit, so 0xFFFE and 0xFFFF both mean no static lightmap. For
    // packedIndices 0xFFFF0003 the static index is 3 and the realtime index is 0xFFFF, so only the
    // baked pair is bound.
    const bool hasStatic = (staticIndex & 0xFFFE) != 0xFFFE;
    const bool hasRealtime = realtimeIndex != 0xFFFF;
    const int mode = settings != nullptr ? settings->GetLightmapsMode() : 0;

    int directional = 0;
    if ((hasStatic || hasRealtime) && !(settings != nullptr && settings->GetLightmapsModeLegacy() == 2))
        directional = mode == 1 ? 1 : mode == 2 ? 2 : 0;
    SelectLightmapKeyword(context, kDirectional, 3, directional);

    // Static, because the references taken below may point at these entries.
    static const LightmapTextures kNoTextures;
    static const RealtimeLightmapTextures kNoRealtimeTextures;
    // The keyword follows the index and not the texture: an index past the table still turns
    // LIGHTMAP_ON on, with handles of 0. Without a static index only the keyword changes, and both
    // slots keep what was last bound.
    if (hasStatic)
    {
        const LightmapTextures& textures =
            settings != nullptr ? settings->GetLightmapTextures(int(staticIndex)) : kNoTextures;
        SelectLightmapKeyword(context, kLightmap, 2, 1);
        BindLightmapTexture(device, kLightmapTexture, textures.color);
        BindLightmapTexture(device, kLightmapInd, textures.indirect);
    }
    else
        SelectLightmapKeyword(context, kLightmap, 2, 0);

    if (hasRealtime)
    {
        const RealtimeLightmapTextures& textures =
            settings != nullptr ? settings->GetRealtimeLightmapTextures(int(realtimeIndex)) : kNoRealtimeTextures;
        SelectLightmapKeyword(context, kDynamic, 2, 1);
        BindLightmapTexture(device, kDynamicLightmap, textures.color);
        // The light pre-pass and G-buffer passes read the directions in every mode: outside the
        // directional modes they read the black texture, no direction, which shapes nothing.
        BindLightmapTexture(device, kDynamicDirectionality, mode != 0 ? textures.directionality : GetBlackTextureID());
        // In the other modes this slot keeps its last texture, so only mode 2 can rely on it.
        if (mode == 2)
            BindLightmapTexture(device, kDynamicNormal, textures.normal);
    }
    else
        SelectLightmapKeyword(context, kDynamic, 2, 0);
}

SceneLightProbeFlags GetSceneLightProbeFlags()
{
    SceneLightProbeFlags flags;
    if (const LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        flags.present = settings->HasLightProbes();
        // Asked only when probes are present, so tetrahedralized cannot be true while present is
        // false.
        flags.tetrahedralized = flags.present && settings->HasTetrahedralizedLightProbes();
    }
    return flags;
}

bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // This test has to come first, since the interpolation below requires HasLightProbes.
    if (settings == nullptr || !settings->HasLightProbes())
        return false;
    switch (renderer.GetLightProbeMode())
    {
        case kLightProbeModeBlend:
        {
            const Transform* anchor = renderer.GetProbeAnchor();
            const Vector3f at = anchor != nullptr ? anchor->GetPosition() : position;
            // The last cell is passed by reference and changed by the walk, which is why the
            // renderer is not const here.
            settings->GetInterpolatedLightProbe(at, renderer.GetLastLightProbeTetIndex(), out);
            return true;
        }
        case kLightProbeModeSpecified: return settings->GetLightProbe(renderer.GetSpecifiedLightProbeIndex(), out);
        default: return false;
    }
}

void GetRendererProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& defaults, bool probesEnabled,
                        SphericalHarmonicsL2& out)
{
    // The renderer is dereferenced only after its null test. When the probe read fails, defaults
    // replace whatever out holds by then.
    if (probesEnabled && node.renderer != nullptr &&
        GetRendererLightProbeSH(*node.renderer, node.transform.worldAABB.GetCenter(), out))
        return;
    out = defaults;
}

bool CheckPassRequireOptions(int passIndex, const Kavri::Material& material)
{
    const Shader* shader = material.GetShader();
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    // A shader, sub-shader or pass that cannot be resolved does not block the draw: only a pass
    // that is found and has unmet options is refused.
    if (runtime == nullptr || subShader < 0 || size_t(subShader) >= runtime->subShaders.size())
        return true;
    const std::vector<RuntimePassRef>& passes = runtime->subShaders[size_t(subShader)].passes;
    if (passIndex < 0 || size_t(passIndex) >= passes.size())
        return true;
    const uint32_t options = passes[size_t(passIndex)]->requiredOptions;
    // This is an equality and not a bit test: a pass that needs soft vegetation and a further
    // option is refused even while soft vegetation is on.
    return options == 0 || (options == kPassRequiresSoftVegetation && IsSoftVegetationEnabled());
}

Vector4f GetTextureDecodeValuesFor(const Texture* texture, float intensity)
{
    // Null has to leave before the texture is read; the caller's intensity is ignored in that
    // case.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false, 1.0f);
    return GetTextureDecodeValues(texture->GetUsageMode(), texture->GetActiveTextureColorSpace() != 0, intensity);
}
