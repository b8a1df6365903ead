/*
 * Turns the texture stages of a fixed-function pass into plain values for the device.
 * ResolveCombinerStageValues looks up each stage's texture, scale-offset and constant colour and,
 * when recording, decides which textures must be looked up again at replay. FindPatchTexture does
 * that later look-up from the name alone, past the sheet. Both pass their result through
 * ToDeviceBinding, so recorded and refreshed bindings have the same form.
 */
#include "Runtime/Shaders/Language/CombinerStageValues.h"
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/FixedFunctionState.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
GfxTextureBinding ToDeviceBinding(const TextureBinding& binding)
{
    GfxTextureBinding resolved;
    resolved.texture = binding.texture;
    resolved.mipBias = binding.mipBias;
    resolved.dimension = int32_t(binding.flags);
    return resolved;
}

// The stage's texture and its scale-offset; no texture and (1, 1, 0, 0) when the stage names
// none. Built-in names are negative and resolve from the device's built-in textures.
GfxTextureBinding ResolveStageTexture(const RuntimeTextureStage& stage, const Tintral::PropertySheet& properties,
                                      const Tintral::ShaderPassContext& context, Vector4f& scaleOffset,
                                      ShaderPropertyFound& found)
{
    // Set before the look-up, so the early return and a look-up that yields no entry both leave
    // valid outputs.
    scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    found = kPropertyUnnamed;
    TextureBinding binding;
    const Tintral::FastPropertyName name = Tintral::FastPropertyName::FromIndex(stage.texture);
    if (!name.IsValid())
        return ToDeviceBinding(binding);
    const Tintral::FoundTexEnv texEnv = Tintral::FindTexEnvForProperty(&properties, context, name, kTexDimAny);
    found = texEnv.found;
    if (texEnv.builtin)
    {
        binding.texture = texEnv.builtin->texture;
        binding.SetDimension(texEnv.builtin->dimension);
        scaleOffset = Vector4f(texEnv.builtin->scale[0], texEnv.builtin->scale[1], texEnv.builtin->offset[0],
                               texEnv.builtin->offset[1]);
    }
    else if (texEnv.texEnv)
    {
        texEnv.texEnv->PrepareBinding(binding);
        scaleOffset = texEnv.texEnv->GetScaleOffsetVector();
    }
    return ToDeviceBinding(binding);
}

} // namespace

bool ResolveCombinerStageValues(const RuntimeTextureStage* stages, int count, const Tintral::PropertySheet& properties,
                                const Tintral::ShaderPassContext& context, GfxTextureBinding* bindings,
                                float (*scaleOffsets)[4], float (*colors)[4], int32_t* patchNames)
{
    bool refreshable = true;
    for (int i = 0; i < count; ++i)
    {
        Vector4f scaleOffset;
        ShaderPropertyFound found = kPropertyUnnamed;
        bindings[i] = ResolveStageTexture(stages[i], properties, context, scaleOffset, found);
        // The element type is float[4], so sizeof gives the 16 bytes of one stage's row, not the
        // size of a pointer.
        memcpy(scaleOffsets[i], scaleOffset.GetPtr(), sizeof(scaleOffsets[i]));
        const Vector4f color = EvaluatePropertyVector(stages[i].constantColor, properties, context);
        memcpy(colors[i], color.GetPtr(), sizeof(colors[i]));
        if (patchNames == nullptr)
            continue;
        // Example: a texture found in the global properties gets its name here if the sheet has no
        // entry for it; if the sheet holds an entry for that name, the value stays -1.
        patchNames[i] = -1;
        // The loop goes on after a failure, so the bindings, scale-offsets and colours of the
        // remaining stages are still filled when the result is false.
        if (found == kPropertyNotFound)
            refreshable = false;
        else if (found != kPropertyFoundInSheet && found != kPropertyUnnamed &&
                 properties.GetTexEnv(Tintral::FastPropertyName::FromIndex(stages[i].texture)) == nullptr)
            patchNames[i] = stages[i].texture;
    }
    return refreshable;
}

bool FindPatchTexture(int32_t name, int32_t fallback, int dimension, const Tintral::ShaderPassContext& context,
                      GfxTextureBinding& binding)
{
    const Tintral::FoundTexEnv texEnv = Tintral::FindTexEnvOutsideSheet(
        context, Tintral::FastPropertyName::FromIndex(name), Tintral::FastPropertyName::FromIndex(fallback), dimension);
    TextureBinding found;
    if (texEnv.builtin)
    {
        found.texture = texEnv.builtin->texture;
        found.SetDimension(texEnv.builtin->dimension);
    }
    else
        texEnv.texEnv->PrepareBinding(found);
    // Written before the result is known, so the caller's binding is replaced even when the
    // function returns false.
    binding = ToDeviceBinding(found);
    return texEnv.found != kPropertyNotFound && texEnv.found != kPropertyUnnamed;
}
