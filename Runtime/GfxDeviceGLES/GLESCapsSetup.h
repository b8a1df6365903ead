#pragma once
// The capability setup of the OpenGL ES device: the process-wide GraphicsCaps record and the
// ES-only flags (GLESCaps.h) filled from the ES context, entries 94 to 129 of the function table
// for the API level, and the texture and render-texture formats that work (each render-texture
// format tried on a framebuffer).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

struct GraphicsCaps;

// Whole-word search of the driver's GL_EXTENSIONS (read once per InitGLESCaps).
bool QueryGLESExtension(const char* name);

// The setup, with the context current and the core entries of the table filled: common part,
// the level part for the renderer (8 ES 2.0, 11 ES 3.0; it fills entries 94 to 129 through
// lookup), then the formats. Prints the "Renderer:" summary and the extension list.
void InitGLESCaps(GfxDeviceRenderer renderer, GraphicsCaps& caps, GLESProcLookup lookup);
// What the creator of each level adds after InitGLESCaps.
void ApplyGLESExtraCaps(GfxDeviceRenderer renderer, GraphicsCaps& caps);

// Whether a 16 x 16 texture of the render-texture format completes a framebuffer.
bool IsRenderTextureFormatRenderableGLES(int renderTextureFormat);
