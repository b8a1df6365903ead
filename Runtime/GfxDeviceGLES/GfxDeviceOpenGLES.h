#pragma once
// The front door of the OpenGL ES back-end for the player's start-up.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

class GfxDevice;

// Offers the OpenGL ES 2.0 and 3.0 devices to device selection
// (GfxBackEndCreators::createOpenGLES, renderers 8 and 11: "-force-gles20", "-force-gles30").
void InstallGfxDeviceOpenGLES();

// With the function tables installed and their context current: fills the caps for the renderer
// (lookup answers the level's entry points by name) and constructs the device. The creators use
// it after making the context; tests use it over a scripted table.
GfxDevice* CreateGfxDeviceGLESWithTables(GfxDeviceRenderer renderer, GLESProcLookup lookup);
