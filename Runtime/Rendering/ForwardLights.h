#pragma once
// How the lights touching one object are applied in a forward base pass: written once per
// object by the light selection into one growing byte buffer (no allocation per object), read
// by the forward loop. The block is followed by pixelLightCount + vertexLightCount pointers:
// the pixel lights in selection order, then the vertex lights.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

struct ActiveLight;

struct ForwardLightsBlock
{
    float sh[27];                 // L2 spherical harmonics, 9 coefficients per colour channel
    const ActiveLight* mainLight; // the base pass's directional light, or null
    int32_t pixelLightCount;      // additive pixel lights
    int32_t vertexLightCount;     // at most 4 (the fixed-function lights on the vertex-lit path)
    float lastPixelLightFade;     // 1 when none
    float lastVertexLightFade;    // 1 when none

    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(reinterpret_cast<const uint8_t*>(this) + sizeof(*this));
    }
};

enum ForwardLightFlags
{
    kForwardLightsLightmapped = 1,       // the object's lightmap index is valid
    kForwardLightsMixedMainOnProbes = 2, // a mixed main light may light a probe-lit object
    kForwardLightsVertexLit = 4,         // collect plain fixed-function lights only
    kForwardLightsNoAdditivePass = 8     // the object's shader has no additive pass
};

struct ForwardLightSettings
{
    uint32_t flags = 0;
    int32_t pixelLightLimit = 4; // the quality level's pixel light count
    float ambientSH[27] = {};    // the render settings' ambient probe
};

// The block that starts at the offset of the buffer.
inline const ForwardLightsBlock& GetForwardLightsBlock(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}
