#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
const int kRenderTextureFormatDepth = 1;
}

GraphicsCaps::GraphicsCaps()
{
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
}

void GraphicsCaps::ResetToDefaults() { *this = GraphicsCaps(); }

void GraphicsCaps::ComputeDerivedCaps(int physicalMemoryMB)
{
    hasAdvancedRendering = shaderCaps >= 30 && hasRenderToTexture &&
                           supportsRenderTextureFormat[kRenderTextureFormatDepth] && hasDerivedFeatureA &&
                           hasDerivedFeatureB && (physicalMemoryMB == 0 || physicalMemoryMB >= 450);
    hasAdvancedRenderingMRT = hasAdvancedRendering && maxMRTs > 3;
}

GraphicsCaps& GetGraphicsCaps()
{
    // Constructed on first use so that static initialisers elsewhere may read it.
    static GraphicsCaps s_Caps;
    return s_Caps;
}
