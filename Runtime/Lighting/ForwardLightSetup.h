#pragma once
// Per-object light selection for the forward loops: how each light that touches an object is
// applied (the base pass's main directional light, additive pixel lights, up to four vertex
// lights of the base pass, or folded into the object's spherical harmonics), written as one
// ForwardLightsBlock per object (Runtime/Rendering/Lights/ForwardLights.h), and the device state of the
// base and additive passes, the light scissor and the vertex-lit path.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"

class GfxDevice;
class Light;
struct VisibleNode;
namespace Tintral
{
class ShaderPassContext;
}

// Appends the object's block (see the rules in the source).
void SetupObjectLights(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                       const ActiveLights& activeLights, const VisibleNode& node, const ForwardLightSettings& settings);

// The colour a light brings to an object: the final colour for a directional light, else the
// final colour attenuated at the larger of the squared distance and the squared object size
// (extents x scale), further scaled by range² / size² when the object is larger than the range.
ColorRGBAf ComputeLightColorAtObject(const Vector3f& localExtents, const Vector3f& center, const ActiveLight& light,
                                     float scale);
// Adds the light, weighted, to the spherical harmonics.
void AddLightToSH(const ActiveLight& light, const VisibleNode& node, float* sh, float weight);

// Device state of a forward base pass: the four vertex lights (or "VERTEXLIGHT_ON" cleared) and
// the main light's position, matrix, keyword, colour and texture.
void SetupForwardBaseLights(const ForwardLightsBlock& block, Tintral::ShaderPassContext& context);
// Device state of one additive pass.
void SetupForwardAddLight(const ActiveLight& light, float fade, Tintral::ShaderPassContext& context);
// The device scissor from a light's normalized rectangle in the viewport (pixels).
void SetScissorFromLightRect(const Rectf& rect, const Rectf& viewport, bool alreadyRelative, GfxDevice& device,
                             int screenHeight);

// Vertex-lit path: {count, pointers} of the object's first lights (at most the device's lights,
// at most 8); the device light slots from them.
void WriteVertexLitLights(dynamic_array<uint8_t>& buffer, const PerObjectLight* lights, int count,
                          const ActiveLights& activeLights);
void SetLightShaderParameters(int count, const ActiveLight* const* lights);
// Fixed-function lights from an explicit list (null entries skipped), after the ambient colour.
void SetupVertexLightsFromList(Light* const* lights, int count, const ColorRGBAf& ambient);

// Clears the five light keyword bits of the context and sets the light's.
void SetLightKeywordBit(Tintral::ShaderPassContext& context, int keyword);
