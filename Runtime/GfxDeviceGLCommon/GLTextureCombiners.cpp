#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include <algorithm>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Shaders/Language/CombinerStageValues.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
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

void ResolveGLCombinerStages(const RuntimeTextureStage* stages, int count, const Tintral::PropertySheet& properties,
                             GLCombinerStageBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4])
{
    ResolveCombinerStageValues(stages, std::min(count, kGLMaxCombinerStages), properties, GetDefaultPassContext(),
                               bindings, scaleOffsets, colors, nullptr);
}

void SetResolvedTextureCombiners(GfxDevice& device, TextureCombinersHandle combiners,
                                 const Tintral::PropertySheet& properties)
{
    if (combiners == nullptr)
    {
        device.SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const GLTextureCombiners& object = *static_cast<const GLTextureCombiners*>(combiners);
    GLCombinerStageBinding bindings[kGLMaxCombinerStages];
    float scaleOffsets[kGLMaxCombinerStages][4] = {};
    float colors[kGLMaxCombinerStages][4] = {};
    ResolveGLCombinerStages(static_cast<const RuntimeTextureStage*>(object.stages), object.stageCount, properties,
                            bindings, scaleOffsets, colors);
    device.SetTextureCombinersThreadable(combiners, bindings, scaleOffsets, colors);
}

const MaterialPropertyBlock::Property* LastBlockTextureRecord(const MaterialPropertyBlock& block, int32_t name)
{
    const MaterialPropertyBlock::Property* found = nullptr;
    for (const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
         property != block.GetPropertiesEnd(); ++property)
        if (property->nameIndex.index == name && property->texDim != 0)
            found = property;
    return found;
}
