#pragma once
// What a fixed-function pass's texture stages hand the device's combiners: each stage's texture
// binding, texture scale-offset and constant colour, resolved from the pass's properties on the
// thread that sets the pass up. Recorded into a display list, a texture found outside the pass's
// own sheet is named for a patch that looks it up again at every call of the list.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct RuntimeTextureStage;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
}

// Resolves `count` stages: the binding (no texture for a stage that names none), the
// scale-offset (scale x, y, offset x, y; (1, 1, 0, 0) without a texture) and the constant colour
// of each, from the sheet, the context's global properties and the device's built-in textures.
// With `patchNames` (recording), each stage's entry is the texture name a display list must look
// up at every call, or -1 when the recorded binding is kept (the sheet's own texture, none, or a
// texture reached through an entry the sheet holds unassigned, which a look-up by the name alone
// would not reach); false when a stage names a texture found nowhere, which no call could
// refresh.
bool ResolveCombinerStageValues(const RuntimeTextureStage* stages, int count, const Tintral::PropertySheet& properties,
                                const Tintral::ShaderPassContext& context, GfxTextureBinding* bindings,
                                float (*scaleOffsets)[4], float (*colors)[4], int32_t* patchNames);

// A display list's texture patch at a call: what the recording sheet's look-up would find now
// past the sheet (its unassigned entry's fallback `fallback` when it is not -1, then the name),
// the default texture of the dimension when nothing is bound; false when the name is bound
// nowhere. The shader layer's answer to GfxShaderServices::LookUpPatchTexture.
bool FindPatchTexture(int32_t name, int32_t fallback, int dimension, const Tintral::ShaderPassContext& context,
                      GfxTextureBinding& binding);
