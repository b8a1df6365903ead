/*
 * Picks the passes of a sub-shader that an object draws and keeps them as ranges of packed words.
 * Reset fixes the options for a run and empties the cache. A look-up that misses then calls Build,
 * which filters passes through AcceptPass and appends their words.
 */
#include "Runtime/RenderLoops/ForwardPassLists.h"

#include <algorithm>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"

namespace ForwardLoopImpl
{
bool AcceptPass(int lightMode, bool vertexLitSubShader, bool lightmapped, bool rgbmLightmaps, bool hasPixelLights)
{
    switch (lightMode)
    {
        case kLightModeAlways: return true;
        case kLightModeVertex: return vertexLitSubShader && !lightmapped;
        case kLightModeVertexLM: return vertexLitSubShader && lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return vertexLitSubShader && lightmapped && rgbmLightmaps;
        case kLightModeForwardBase: return !vertexLitSubShader;
        case kLightModeForwardAdd: return !vertexLitSubShader && hasPixelLights;
        default: return false;
    }
}

bool RgbmLightmapPassesUsable(const GraphicsCaps& caps) { return caps.hasRGBMLightmaps && caps.maxTexUnits >= 3; }

void PassListCache::Reset(uint32_t options, bool rgbmLightmaps)
{
    m_Options = options;
    m_RGBMLightmaps = rgbmLightmaps;
    m_Words.clear();
    m_Keys.clear();
    m_Lists.clear();
    // 0 is a valid list index, so without -1 a look-up would read m_Keys while it is empty.
    std::fill(m_Slots, m_Slots + kSlotCount, -1);
}

// The key omits vertexLoop and both bit values, so these must not change between Resets.
PassList PassListCache::Build(const Key& key, size_t slot, const RuntimeSubShader& sub, bool vertexLitSubShader,
                              bool lightmapped, bool hasPixelLights, bool vertexLoop, uint32_t firstBit,
                              uint32_t multiBit)
{
    PassList list;
    // An offset, since push_back may move the words.
    list.first = uint32_t(m_Words.size());
    int accepted = 0;
    const auto drawn = [&](const RuntimePass& pass) {
        return (pass.requiredOptions & ~m_Options) == 0 &&
               AcceptPass(pass.lightMode, vertexLitSubShader, lightmapped, m_RGBMLightmaps, hasPixelLights);
    };
    // Counted beforehand because the first word already needs multiBit: with passes 1 and 3
    // accepted, 1 gets both bits, 3 only multiBit.
    for (const RuntimePassRef& pass : sub.passes)
        if (drawn(*pass))
            ++accepted;
    bool first = true;
    for (size_t p = 0; p < sub.passes.size(); ++p)
    {
        const int mode = sub.passes[p]->lightMode;
        if (!drawn(*sub.passes[p]))
            continue;
        uint32_t word = uint32_t(p) | (vertexLoop ? 0u : uint32_t(mode) << 8);
        if (accepted >= 2)
            word |= multiBit;
        if (first)
            word |= firstBit;
        first = false;
        m_Words.push_back(word);
        ++list.count;
    }
    m_Keys.push_back(key);
    m_Lists.push_back(list);
    // A colliding key takes over the slot; the older words stay, so ranges already returned remain
    // valid until Reset.
    m_Slots[slot] = int(m_Lists.size() - 1);
    return list;
}
} // namespace ForwardLoopImpl
