#pragma once
// What the desktop and the ES device share of a fixed-function pass's texture combiners: the
// handle both hand out (the pass's stage records and their count) and the main thread's
// resolution of each stage's texture, scale-offset and constant colour from the pass's properties
// before the threadable half applies them.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

struct RuntimeTextureStage;
namespace Tintral
{
class PropertySheet;
}

// At most this many stages are resolved and applied.
constexpr int kGLMaxCombinerStages = 4;

// What CreateTextureCombiners hands out: the pass's RuntimeTextureStage records (the pass's own
// array, which outlives this object) and their count.
struct GLTextureCombiners
{
    int stageCount = 0;
    const void* stages = nullptr;
};
TextureCombinersHandle NewGLTextureCombiners(int stageCount, const void* stages);
// Deletes the combiners and nulls the handle; a null handle is left as it is.
void DeleteGLTextureCombiners(TextureCombinersHandle& combiners);

// A combiner stage's texture as the main thread resolved it.
using GLCombinerStageBinding = GfxTextureBinding;

// Resolves the first `count` stages (at most kGLMaxCombinerStages): the texture binding, the
// scale-offset (scale x, scale y, offset x, offset y; (1, 1, 0, 0) for a stage without a texture)
// and the constant colour of each, from the properties, the pass context's global values and the
// built-in textures (the per-object reflection cubes and lightmaps, whose negative names resolve
// there).
void ResolveGLCombinerStages(const RuntimeTextureStage* stages, int count, const Tintral::PropertySheet& properties,
                             GLCombinerStageBinding* bindings, float (*scaleOffsets)[4], float (*colors)[4]);

// SetTextureCombiners of a device whose threadable half takes the resolved stages: resolves the
// combiners' stages from the properties and hands them to `device`'s
// SetTextureCombinersThreadable (null combiners: null arrays).
void SetResolvedTextureCombiners(GfxDevice& device, TextureCombinersHandle combiners,
                                 const Tintral::PropertySheet& properties);

// The block's last texture record of the name (null: none): the texture a renderer's property
// block puts on a combiner stage whose texture property has that name. The render loops add a
// per-object texture again when it changes before the block is applied (the reflection cube after
// the defaults the probe cache starts with): the last record holds, as for program values.
const MaterialPropertyBlock::Property* LastBlockTextureRecord(const MaterialPropertyBlock& block, int32_t name);
