#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Shaders/FixedFunctionState.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

TextureCombinersHandle NewGLTextureCombiners(int stageCount, const void* stages)
{
    GLTextureCombiners* combiners = KAVRI_NEW(GLTextureCombiners, kMemGfxDevice)();
    combiners->stageCount = stageCount;
    combiners->stages = stages;
    return combiners;
}

void DeleteGLTextureCombiners(TextureCombinersHandle& combiners)
{
    if (combiners != nullptr)
    {
        GLTextureCombiners* object = static_cast<GLTextureCombiners*>(combiners);
        KAVRI_DELETE(object, kMemGfxDevice);
    }
    combiners = nullptr;
}

namespace
{
// The stage's texture and its scale-offset; no texture and (1, 1, 0, 0) when the stage names none.
GLCombinerStageBinding ResolveStageTexture(const RuntimeTextureStage& stage, const Tintral::PropertySheet& properties,
                                           const Tintral::ShaderPassContext& context, Vector4f& scaleOffset)
{
    scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    TextureBinding binding;
    // -1 is a stage without a texture; built-in names are negative too and resolve from the
    // built-in values.
    const Tintral::FastPropertyName name = Tintral::FastPropertyName::FromIndex(stage.texture);
    if (name.IsValid())
    {
        const Tintral::FoundTexEnv found = Tintral::FindTexEnvForProperty(&properties, context, name, kTexDimAny);
        if (found.builtin)
        {
            binding.texture = found.builtin->texture;
            binding.SetDimension(found.builtin->dimension);
            scaleOffset = Vector4f(found.builtin->scale[0], found.builtin->scale[1], found.builtin->offset[0],
                                   found.builtin->offset[1]);
        }
        else if (found.texEnv)
        {
            found.texEnv->PrepareBinding(binding);
            scaleOffset = found.texEnv->GetScaleOffsetVector();
        }
    }
    GLCombinerStageBinding resolved;
    resolved.texture = binding.texture;
    resolved.mipBias = binding.mipBias;
    resolved.dimension = int32_t(binding.flags);
    return resolved;
}
} // namespace

void ResolveGLCombinerStages(const RuntimeTextureStage* stages, int count, const Tintral::PropertySheet& properties,
                             GLCombinerStageBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4])
{
    const Tintral::ShaderPassContext& context = GetDefaultPassContext();
    count = std::min(count, kGLMaxCombinerStages);
    for (int i = 0; i < count; ++i)
    {
        Vector4f scaleOffset;
        bindings[i] = ResolveStageTexture(stages[i], properties, context, scaleOffset);
        memcpy(scaleOffsets[i], scaleOffset.GetPtr(), sizeof(scaleOffsets[i]));
        const Vector4f color = EvaluatePropertyVector(stages[i].constantColor, properties, context);
        memcpy(colors[i], color.GetPtr(), sizeof(colors[i]));
    }
}
