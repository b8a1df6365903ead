/*
 * Holds the process's single ES capability block, built on first call.
 */
#include "Runtime/GfxDeviceGLES/GLESCaps.h"

GraphicsCapsGLES& GetGraphicsCapsGLES()
{
    static GraphicsCapsGLES caps;
    return caps;
}
