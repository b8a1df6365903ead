/*
 * Sets up one pass of a material on the device and returns the channel binding to draw it with, or
 * null when there is nothing to draw. SetPassWithShader validates the indices and chooses between
 * the material's cache and a direct set-up. Both routes use SetRuntimePassForMaterial, which picks
 * a program variant per stage, applies the pass and falls back to fixed-function bindings.
 */
#include "Runtime/Rendering/Drawing/MaterialPass.h"

#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SubProgramList.h"

const RuntimeShader* GetMaterialRuntimeShader(Kavri::Material& material) { return material.GetRuntimeShader(); }

namespace
{
// Adapts the set-up to the callback the material's cache takes; the null sheet selects the
// material's own values.
const ChannelAssigns* ApplyPassWithMaterialValues(Kavri::Material& material, RuntimePass& pass,
                                                  Tintral::ShaderPassContext& context)
{
    return SetRuntimePassForMaterial(material, pass, context, nullptr);
}
} // namespace

const ChannelAssigns* SetPassWithShader(Kavri::Material& material, int pass, const RuntimeShader& shader,
                                        Tintral::ShaderPassContext& context, int subShader,
                                        const Tintral::PropertySheet* properties)
{
    if (subShader < 0 || subShader >= int(shader.subShaders.size()))
        return nullptr;
    const RuntimeSubShader& sub = shader.subShaders[size_t(subShader)];
    // A pass slot can be empty, so the pointer is tested as well as the range.
    if (pass < 0 || pass >= int(sub.passes.size()) || sub.passes[size_t(pass)] == nullptr)
        return nullptr;
    RuntimePass& runtimePass = *sub.passes[size_t(pass)];
    // The material's own shader with its own values: the set-up goes through the material's
    // cache, so that a device that records replays it.
    if (properties == nullptr && &shader == material.GetRuntimeShader())
        return material.SetPassThroughCache(pass, subShader, runtimePass, context, &ApplyPassWithMaterialValues);
    // Another sheet or another shader goes around the cache, whose callback always applies the
    // material's own values.
    return SetRuntimePassForMaterial(material, runtimePass, context, properties);
}

const ChannelAssigns* SetRuntimePassForMaterial(Kavri::Material& material, RuntimePass& runtimePass,
                                                Tintral::ShaderPassContext& context,
                                                const Tintral::PropertySheet* properties)
{
    if (runtimePass.kind != kRuntimePassNormal)
    {
        // A grab pass copies the screen for the passes after it and draws nothing itself.
        if (runtimePass.kind == kRuntimePassGrab)
            ApplyGrabPass(runtimePass);
        return nullptr;
    }

    // Must precede the loop, because GetVariant chooses by context.keywords. It is a named object
    // so that it lives until the function returns, past ApplyPass, which receives the same
    // context.
    ShaderKeywordScope keywords(context, material.GetShaderKeywordSet());
    PassGpuPrograms programs;
    bool anyProgram = false;
    for (int stage = kProgramStageVertex; stage < kProgramStageCount; ++stage)
    {
        const RuntimeProgram* program = runtimePass.programs[stage].get();
        if (program == nullptr || program->variantList == nullptr)
            continue;
        ShaderKeywordSet chosen;
        Tintral::SubProgramStatus status = Tintral::kSubProgramUsable;
        Tintral::SubProgram* variant = program->variantList->GetVariant(context.keywords, chosen, status);
        // One unusable stage drops the whole pass. The return comes before ApplyPass, so the pass
        // is not applied with only some of its programs.
        if (variant == nullptr || status != Tintral::kSubProgramUsable)
            return nullptr;
        // The arrays count from 0, so the first stage's value is subtracted from the index.
        programs.programs[stage - kProgramStageVertex] = variant->GetProgram();
        programs.parameters[stage - kProgramStageVertex] = variant->GetParameters();
        // Vertex inputs are a matter of the vertex stage alone, so the other stages leave the
        // binding untouched.
        if (stage == kProgramStageVertex)
            programs.vertexChannels = &variant->GetChannels();
        anyProgram = true;
    }
    // Null programs tell ApplyPass that no stage supplied one. The state key hash comes from the
    // material even when another sheet supplies the values.
    const ChannelAssigns* channels = ApplyPass(runtimePass, material.GetStateKeyHash(),
                                               properties != nullptr ? properties : material.GetProperties(), context,
                                               anyProgram ? &programs : nullptr);
    if (channels != nullptr)
        return channels;
    // A fixed-function pass draws with its own vertex inputs; without bindings of its own it
    // reads positions, normals and the first two texture coordinates, for texture units 0 and 1
    // (input slots 4 and 5: slot 3 is the unspecified coordinate, which no unit reads).
    if (runtimePass.channels.GetSourceMap() != 0)
        return &runtimePass.channels;
    constexpr int kInputSlotVertex = 0, kInputSlotNormal = 2, kInputSlotTexCoordUnit0 = 4;
    // Built once and shared, so its address stays the same; BatchRenderer compares bindings by
    // address and can keep grouping draws that use it.
    static const ChannelAssigns kDefaultFixedFunctionChannels = [] {
        ChannelAssigns defaults;
        defaults.Bind(kShaderChannelVertex, kInputSlotVertex);
        defaults.Bind(kShaderChannelNormal, kInputSlotNormal);
        defaults.Bind(kShaderChannelTexCoord0, kInputSlotTexCoordUnit0);
        defaults.Bind(kShaderChannelTexCoord1, kInputSlotTexCoordUnit0 + 1);
        return defaults;
    }();
    return &kDefaultFixedFunctionChannels;
}
