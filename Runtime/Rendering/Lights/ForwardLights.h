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
    // The scene's light-probe flags (CullResults): which renderers are lit by probes.
    bool probesTetrahedralized = false;
    bool probesPresent = false;
};

// Blocks and vertex-lit records start at pointer alignment: a reader passes the buffer's size
// from before the block was appended, the writer pads up to this offset first.
inline size_t AlignForwardLightsOffset(size_t offset) { return (offset + alignof(void*) - 1) & ~(alignof(void*) - 1); }

// The block appended when the buffer's size was offset.
inline const ForwardLightsBlock& GetForwardLightsBlock(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + AlignForwardLightsOffset(offset));
}

// A vertex-lit record: the count in a pointer-sized slot, then the pointers.
inline const ActiveLight* const* GetVertexLitLights(const dynamic_array<uint8_t>& buffer, size_t offset, int& count)
{
    const uint8_t* record = buffer.data() + AlignForwardLightsOffset(offset);
    count = int(*reinterpret_cast<const int32_t*>(record));
    return reinterpret_cast<const ActiveLight* const*>(record + sizeof(void*));
}
