#pragma once
// What the deferred render paths read of the lights, through the rendering layer's
// LightingHooks: the layers some light leaves unlit, and one light's keyword and values.
#include <cstdint>

struct ActiveLight;
struct DeferredLightValues;
namespace Tintral
{
class ShaderPassContext;
}

// The complement of the AND of the culling masks of every light whose mask is not 0.
uint32_t CalculateExcludedLayersOfLights();
// Sets the light's keyword in the context and copies what the light passes need into out.
void SetupDeferredLight(const ActiveLight& light, Tintral::ShaderPassContext& context, DeferredLightValues& out);
