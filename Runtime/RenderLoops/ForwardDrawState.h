#pragma once
// The state the previous entry of a forward loop walk left on the device; an entry that agrees
// draws without setting its pass up again, so the batch renderer can merge it with the previous
// one. Compared once per entry, hence inline.
#include <cstdint>
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"

struct ActiveLight;
class RuntimeShader;
namespace Kavri
{
class Material;
}

namespace ForwardLoopImpl
{
struct DrawStateKey
{
    const Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    // The sub-shader and property-block hash, then the lightmaps, mirroring, light mode and
    // pass, each pair packed in one word (compared whole, written whole).
    uint64_t subShaderAndHash = ~uint64_t(0);
    uint64_t lightmapModeAndPass = ~uint64_t(0);
    float lodFade = -1.0f;
    // The forward loop's light block of the object, or the vertex-lit loop's light list.
    const ForwardLightsBlock* block = nullptr;
    const ActiveLight* const* vertexLights = nullptr;
    int vertexLightCount = -1;
    bool receivesShadows = false;

    // passWord: an entry's pass word (pass index in bits 0-7, light mode in bits 8-15).
    void Set(uint32_t subShaderWord, uint32_t propertyHash, uint32_t lightmapIndices, uint32_t passWord)
    {
        subShaderAndHash = uint64_t(subShaderWord) | uint64_t(propertyHash) << 32;
        lightmapModeAndPass = uint64_t(lightmapIndices) | uint64_t(passWord & 0xFFFFu) << 32;
    }

    bool Equals(const DrawStateKey& o) const
    {
        return material == o.material && shader == o.shader && subShaderAndHash == o.subShaderAndHash &&
               lightmapModeAndPass == o.lightmapModeAndPass && receivesShadows == o.receivesShadows &&
               (lodFade == o.lodFade || LODFadeEqual(lodFade, o.lodFade)) && LightsEqual(o);
    }

private:
    bool LightsEqual(const DrawStateKey& o) const
    {
        if (block != nullptr || o.block != nullptr)
            // Objects sharing one block (most of a scene's) compare at once; a block is equal to
            // itself unless a fade is not a number.
            return (block == o.block && block->lastPixelLightFade == block->lastPixelLightFade &&
                    block->lastVertexLightFade == block->lastVertexLightFade) ||
                   ForwardLightsBlockEqual(block, o.block);
        if (vertexLightCount != o.vertexLightCount)
            return false;
        for (int i = 0; i < vertexLightCount; ++i)
            if (vertexLights[i] != o.vertexLights[i])
                return false;
        return true;
    }
};
} // namespace ForwardLoopImpl
