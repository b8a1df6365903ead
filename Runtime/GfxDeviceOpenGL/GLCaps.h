#pragma once
// Extension lookups, the capability setup of the OpenGL device, its driver workarounds, the GPU
// support check and the driver's debug output.
#include <string>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsCaps;

// The GL list of the current context (read on first use and kept; a null answer is asked again).
bool QueryGLExtension(const char* name);
// The WGL list (read once; printed on first use).
bool QueryWGLExtension(const char* name);
// Forgets the kept lists, so that the next lookups read them from the context current then.
void ResetGLExtensionCache();

void AdjustGLVersionForDriverBugs(const GraphicsCaps& caps, int& version, int& major, int& minor);
void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int version);
// Every format of the list (ended by -1) among the driver's compressed formats.
bool HasCompressedTextureFormats(const int* formats);
// Fills the capability record from the current context and prints its summary.
void InitGLCaps(GraphicsCaps& caps);

// Asks the driver for synchronous debug messages, printed with "GLDebug: ", when it offers them.
void EnableGLDebugOutput();
// The line printed for one debug message (without a line end).
std::string FormatGLDebugMessage(unsigned source, unsigned type, unsigned id, unsigned severity, const char* message);
