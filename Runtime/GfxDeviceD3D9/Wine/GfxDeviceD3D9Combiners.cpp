/*
 * Turns fixed-function texture stages into a pixel shader plus the sampler and constant state it
 * reads, and binds both for a pass. Creation obtains the shader from the stages' combiner words;
 * binding resolves the stages against a property sheet and then sets textures, coordinate
 * constants and colours. Binding also records each stage's property name and texture, which the
 * property-block override reads later, so a block has to be applied after its pass's combiners are
 * bound.
 */
#include <algorithm>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Combiners.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

// Incremented before use, so the first object gets 1 and an m_BoundCombinersId of 0 matches no
// object.
int s_LastCombinersId = 0;
}

TextureCombinersHandle GfxDeviceD3D9::CreateTextureCombiners(int stageCount, const void* stages,
                                                             const Tintral::PropertySheet* properties,
                                                             bool hasPrimaryColor, bool specular)
{
    IDirect3DDevice9* dev = ApiDevice();
    // The count is checked before anything is copied, because the word arrays below hold
    // kD3D9MaxCombinerStages entries. Null stages are accepted only with a count of zero.
    if (dev == nullptr || stageCount < 0 || stageCount > kD3D9MaxCombinerStages || (stageCount > 0 && !stages) ||
        !AcceptsTextureCombiners(stageCount, stages, properties))
        return nullptr;
    const RuntimeTextureStage* records = static_cast<const RuntimeTextureStage*>(stages);
    uint32_t colorWords[kD3D9MaxCombinerStages] = {};
    uint32_t alphaWords[kD3D9MaxCombinerStages] = {};
    for (int i = 0; i < stageCount; ++i)
    {
        colorWords[i] = records[i].colorCombiner;
        alphaWords[i] = records[i].alphaCombiner;
    }
    IDirect3DPixelShader9* shader =
        GetTextureCombinerPixelShader(*dev, stageCount, colorWords, alphaWords, hasPrimaryColor, specular);
    if (shader == nullptr)
        return nullptr;
    TextureCombinersD3D9* object = KAVRI_NEW(TextureCombinersD3D9, kMemGfxDevice)();
    object->id = ++s_LastCombinersId;
    object->shader = shader;
    object->stageCount = stageCount;
    // Only the pointer is kept, not a copy: both binding methods read these records again, so they
    // must outlive the object.
    object->stages = stages;
    for (int i = 0; i < stageCount; ++i)
        object->usesLightmapMatrix[i] = records[i].usesLightmapMatrix;
    return object;
}

void GfxDeviceD3D9::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    TextureCombinersD3D9* object = static_cast<TextureCombinersD3D9*>(combiners);
    if (object == nullptr)
        return;
    // Drops the pointer before the memory goes. The bound id can stay, since a later object gets a
    // higher id even if it lands at the same address.
    if (m_BoundCombiners == object)
        m_BoundCombiners = nullptr;
    KAVRI_DELETE(object, kMemGfxDevice);
    combiners = nullptr;
}

void GfxDeviceD3D9::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    const TextureCombinersD3D9* object = static_cast<const TextureCombinersD3D9*>(combiners);
    // The null arrays are never read, as a null handle gives a stage count of zero.
    if (object == nullptr)
        return SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
    GfxTextureBinding bindings[kD3D9MaxCombinerStages];
    float scaleOffsets[kD3D9MaxCombinerStages][4];
    float colors[kD3D9MaxCombinerStages][4];
    ResolveGLCombinerStages(static_cast<const RuntimeTextureStage*>(object->stages), object->stageCount, properties,
                            bindings, scaleOffsets, colors);
    SetTextureCombinersThreadable(combiners, bindings, scaleOffsets, colors);
}

void GfxDeviceD3D9::SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                                  const float (*scaleOffsets)[4], const float (*colors)[4])
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr)
        return;
    const TextureCombinersD3D9* object = static_cast<const TextureCombinersD3D9*>(combiners);
    m_BoundCombiners = object;
    const int count = object != nullptr ? std::min(object->stageCount, kD3D9MaxCombinerStages) : 0;
    m_CombinerStageCount = count;
    m_BlockTexturesBound = false;
    m_LightmapStageMask = 0;
    const RuntimeTextureStage* records =
        object != nullptr ? static_cast<const RuntimeTextureStage*>(object->stages) : nullptr;
    // With 2 stages and 8 units, samplers 0 and 1 take the stages' textures and 2 to 7 are
    // emptied.
    const int units = std::min<int>(GetGraphicsCaps().maxTexUnits, kPixelSamplers);
    for (int i = 0; i < units; ++i)
    {
        if (i < count)
        {
            SetTexture(kShaderStageFragment, i, i, bindings[i].texture, TextureDimension(bindings[i].dimension & 15),
                       bindings[i].mipBias);
            // The generated vertex program reads stage i's scale and offset from c_i.
            SetVertexConstants(i, scaleOffsets[i], 1);
            m_CombinerTextures[i] = {records[i].texture, bindings[i]};
            // Stages 0 and 2 using the lightmap matrix give a mask of 1 | 4 = 5.
            if (object->usesLightmapMatrix[i])
                m_LightmapStageMask |= 1u << i;
        }
        else if (m_PixelSamplers[i].texture != 0)
        {
            // Reached for unknown samplers (-1) too. This goes straight to the API, so the sampler
            // entry is updated by hand; its texture 0 lets the next pass skip the call.
            dev->SetTexture(DWORD(i), nullptr);
            m_PixelSamplers[i] = {0, 1000000.0f};
        }
    }
    // Unbinding ends here, leaving the pixel shader and its recorded id as they are.
    if (object == nullptr)
        return;
    if (count > 0)
        m_PixelConstants.Set(0, colors[0], count);
    if (m_BoundCombinersId != object->id)
    {
        dev->SetPixelShader(object->shader);
        m_BoundPixelShader = object->shader;
        m_BoundCombinersId = object->id;
    }
}

void GfxDeviceD3D9::OverrideCombinerTextures(const MaterialPropertyBlock& block)
{
    // Nothing to undo and nothing to override: the pass's own textures stay bound. A pixel
    // program takes the block's textures by its own parameters.
    if (m_CombinerStageCount == 0 || (block.IsEmpty() && !m_BlockTexturesBound) ||
        m_StagePrograms[kShaderStageFragment] != nullptr)
        return;
    // Set again below if the block replaces a texture. After such a block, the first empty one
    // runs the loop, rebinds the pass's textures and leaves this false; a second empty one returns
    // early above.
    m_BlockTexturesBound = false;
    for (int i = 0; i < m_CombinerStageCount; ++i)
    {
        const CombinerStageTexture& stage = m_CombinerTextures[i];
        TextureID texture = stage.binding.texture;
        TextureDimension dimension = TextureDimension(stage.binding.dimension & 15);
        if (Tintral::FastPropertyName::FromIndex(stage.name).IsValid())
            if (const MaterialPropertyBlock::Property* property = LastBlockTextureRecord(block, stage.name))
            {
                // The dimension comes from the block along with the texture, while the mip bias
                // remains the pass's.
                texture = block.GetTextureValue(*property);
                dimension = TextureDimension(property->texDim);
                m_BlockTexturesBound = true;
            }
        SetTexture(kShaderStageFragment, i, i, texture, dimension, stage.binding.mipBias);
    }
}
