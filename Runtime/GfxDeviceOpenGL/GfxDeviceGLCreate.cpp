#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GLCaps.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace
{
GLFunctions s_DriverFunctions;

GLProc LoadFromContext(const char* name) { return reinterpret_cast<GLProc>(wglGetProcAddress(name)); }

// Entry points without which the device cannot run at all.
bool HasRequiredEntryPoints(const GLFunctions& loaded)
{
    GLFunctions missing;
    LoadGLFunctions(missing, [](const char*) -> GLProc { return nullptr; });
    return loaded.GetString != missing.GetString && loaded.GetIntegerv != missing.GetIntegerv &&
           loaded.Clear != missing.Clear && loaded.Enable != missing.Enable && loaded.ReadPixels != missing.ReadPixels;
}
}

GfxDevice* CreateGfxDeviceGL()
{
    SetMasterContextClassName("WindowGLClassName");
    if (!CreateMasterGraphicsContext())
        return nullptr;
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
        return nullptr;
    SetMainGraphicsContext(master);
    ActivateGraphicsContext(master, true, 0);

    // The entry points of the context now current.
    const int missingCount = LoadGLFunctions(s_DriverFunctions, &LoadFromContext);
    if (missingCount > 0)
    {
        char names[2048];
        ListMissingGLFunctions(s_DriverFunctions, names, sizeof(names));
        printf_console("GL: the driver lacks %d entry points: %s\n", missingCount, names);
    }
    if (!HasRequiredEntryPoints(s_DriverFunctions))
    {
        printf_console("GL: the driver lacks the basic OpenGL entry points; OpenGL cannot start\n");
        DestroyMasterGraphicsContext();
        return nullptr;
    }
    SetGLFunctions(&s_DriverFunctions);
    ResetGLExtensionCache();

    GraphicsCaps& caps = GetGraphicsCaps();
    caps.ResetToDefaults();
    InitGLCaps(caps);
    EnableGLDebugOutput();
    return KAVRI_NEW_ALIGNED(GfxDeviceGL, kMemGfxDevice, 16)();
}

GfxDevice* CreateOpenGLBackEnd(GfxDeviceRenderer renderer)
{
    // The OpenGL ES renderers are the OpenGL ES device's (its own creator): asked for one here
    // (without that creator), selection goes on to the next renderer.
    if (renderer != kGfxRendererOpenGL)
        return nullptr;
    return CreateGfxDeviceGL();
}

void InstallGfxDeviceOpenGL() { GetGfxBackEndCreators().createOpenGL = &CreateOpenGLBackEnd; }
