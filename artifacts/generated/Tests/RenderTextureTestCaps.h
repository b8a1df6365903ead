#pragma once
// The capabilities the binding tests' devices report so that render textures of every format
// and size up to 4096 can be made.
#include "Runtime/GfxDevice/GraphicsCaps.h"

inline void EnableRenderTextureTestCaps(GraphicsCaps& caps)
{
    caps.hasRenderToTexture = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    caps.maxRenderTextureSize = 4096;
    caps.maxTextureSize = 4096;
    caps.npotRT = 1;
}
