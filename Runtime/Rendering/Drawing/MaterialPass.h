#pragma once
// Setting one pass of a shader up on the device for a material: the material's keywords join
// the pass context's for the set-up, each program stage picks its variant for them, and the
// pass is applied with the material's values (ApplyPass). A fixed-function pass without bindings
// of its own reads positions, normals and two texture coordinates.
#include "Runtime/GfxDevice/ChannelAssigns.h"

class RuntimePass;
class RuntimeShader;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
class PropertySheet;
}

// The runtime shader a material draws with (its shader's, else the error shader), or null.
const RuntimeShader* GetMaterialRuntimeShader(Kavri::Material& material);

// Sets pass `pass` of sub-shader `subShader` of the shader up with the material's values (or,
// when given, those of another sheet of the same shader: an element that keeps its own). The
// channels the draw binds, or null when the pass does not exist or its programs cannot run.
// With the material's own shader and values the set-up goes through the material's cache of
// recorded display lists (Material::SetPassThroughCache): a recording device replays it.
const ChannelAssigns* SetPassWithShader(Kavri::Material& material, int pass, const RuntimeShader& shader,
                                        Tintral::ShaderPassContext& context, int subShader,
                                        const Tintral::PropertySheet* properties = nullptr);
// The same for a pass in hand (a shadow caster found for a sub-shader).
const ChannelAssigns* SetRuntimePassForMaterial(Kavri::Material& material, RuntimePass& pass,
                                                Tintral::ShaderPassContext& context,
                                                const Tintral::PropertySheet* properties = nullptr);
