/*
 * One shared capability record is filled elsewhere and judged here. ComputeDerivedCaps stores its
 * results, so it must run after the fields it reads are set, and again after a reset.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include <cstdio>
#include <cstring>

namespace
{
const int kRenderTextureFormatDepth = 1;
}

GraphicsCaps::GraphicsCaps()
{
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;
}

// Assigning in place keeps references from GetGraphicsCaps valid while clearing strings and
// derived flags too.
void GraphicsCaps::ResetToDefaults() { *this = GraphicsCaps(); }

void GraphicsCaps::ComputeDerivedCaps(int physicalMemoryMB)
{
    // Unknown memory (0) passes; otherwise 449 MB fails and 450 passes.
    hasAdvancedRendering = shaderCaps >= 30 && hasRenderToTexture &&
                           supportsRenderTextureFormat[kRenderTextureFormatDepth] && hasDerivedFeatureA &&
                           hasDerivedFeatureB && (physicalMemoryMB == 0 || physicalMemoryMB >= 450);
    hasAdvancedRenderingMRT = hasAdvancedRendering && maxMRTs > 3;
}

KavriStr GraphicsCaps::CheckGPUSupported(GfxDeviceRenderer renderer) const
{
    // Only the OpenGL device states its needs here; the other devices refuse at creation.
    if (renderer != kGfxRendererOpenGL)
        return KavriStr();
    // Tested before the version, so that a missing driver is reported as such rather than as an
    // old OpenGL.
    if (strstr(rendererString.c_str(), "GDI ") != nullptr)
        return "OpenGL drivers are required to run Kavri with the OpenGL renderer";
    if (gl.glVersion < 20)
    {
        // A long renderer name is cut to fit; version 15 prints as 1.5.
        char text[512];
        snprintf(text, sizeof(text), "OpenGL 2.0 is required. Your GPU (%s) only supports OpenGL %i.%i",
                 rendererString.c_str(), gl.glVersion / 10, gl.glVersion % 10);
        return text;
    }
    return KavriStr();
}

GraphicsCaps& GetGraphicsCaps()
{
    // Constructed on first use so that static initialisers elsewhere may read it.
    static GraphicsCaps s_Caps;
    return s_Caps;
}
