/*
 * Creates the OpenGL ES 2.0 and 3.0 devices and offers them to device selection through one
 * installed callback. The callback picks a creator by renderer; the creator loads the libraries,
 * makes the context, fills two function tables, installs them and hands over to the caps setup and
 * the device's construction. That order matters: entry points are looked up with the context in
 * place, and the caps need the installed tables. A step that fails returns null after a console
 * message, and once context creation has been tried the context is shut down first.
 */
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCapsSetup.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceOpenGLES.h"

namespace
{
// The tables are installed by address, so they need static storage: they must outlive the
// creator's call. Another creation refills these same two objects.
GLESFunctions s_DriverGLESFunctions;
GLESExtFunctions s_DriverGLESExtFunctions;

GLESProc LookUpDriverEntry(const char* name) { return reinterpret_cast<GLESProc>(GetGLESProcAddress(name)); }

GfxDevice* CreateGfxDeviceGLESLevel(GfxDeviceRenderer renderer)
{
    const int level = renderer == kGfxRendererOpenGLES20 ? 2 : 3;
    if (!AreGLESLibrariesLoaded() && !LoadGLESLibraries())
    {
        printf_console("OpenGL ES: the libraries could not be loaded; OpenGL ES cannot start\n");
        return nullptr;
    }
    // Without a context every later call would go nowhere: selection falls back instead.
    if (!InitializeEGLContext(level))
    {
        printf_console("OpenGL ES: no EGL context; OpenGL ES cannot start\n");
        ShutdownEGLContext();
        return nullptr;
    }
    const int missing = FillGLESCoreFunctions(s_DriverGLESFunctions, &LookUpDriverEntry);
    // One absent core entry is enough to refuse the level. Extension entries are filled afterwards
    // without such a count, so their users have to test them for null.
    if (missing > 0)
    {
        char names[2048];
        ListMissingGLESCoreFunctions(s_DriverGLESFunctions, names, sizeof(names));
        printf_console("OpenGL ES: the library lacks %d entry points (%s); OpenGL ES cannot start\n", missing, names);
        ShutdownEGLContext();
        return nullptr;
    }
    FillGLESExtFunctions(s_DriverGLESExtFunctions, &LookUpDriverEntry);
    SetGLESFunctions(&s_DriverGLESFunctions);
    SetGLESExtFunctions(&s_DriverGLESExtFunctions);
    return CreateGfxDeviceGLESWithTables(renderer, &LookUpDriverEntry);
}
}

GfxDevice* CreateGfxDeviceGLESWithTables(GfxDeviceRenderer renderer, GLESProcLookup lookup)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are process-wide, so a value left by an earlier device would survive wherever the
    // setup below does not write.
    caps.ResetToDefaults();
    InitGLESCaps(renderer, caps, lookup);
    ApplyGLESExtraCaps(renderer, caps);
    GfxDevice* device = KAVRI_NEW_ALIGNED(GfxDeviceGLES, kMemGfxDevice, 16)(renderer);
    if (!device)
        return nullptr;
    printf_console(renderer == kGfxRendererOpenGLES20 ? "Creating OpenGLES2.0 graphics device\n"
                                                      : "Creating OpenGL ES 3.0 graphics device\n");
    return device;
}

GfxDevice* CreateGfxDeviceGLES20() { return CreateGfxDeviceGLESLevel(kGfxRendererOpenGLES20); }
GfxDevice* CreateGfxDeviceGLES30() { return CreateGfxDeviceGLESLevel(kGfxRendererOpenGLES30); }

namespace
{
GfxDevice* CreateOpenGLESBackEnd(GfxDeviceRenderer renderer)
{
    if (renderer == kGfxRendererOpenGLES20)
        return CreateGfxDeviceGLES20();
    if (renderer == kGfxRendererOpenGLES30)
        return CreateGfxDeviceGLES30();
    return nullptr;
}
}

void InstallGfxDeviceOpenGLES() { GetGfxBackEndCreators().createOpenGLES = &CreateOpenGLESBackEnd; }
