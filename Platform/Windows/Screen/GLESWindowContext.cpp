/*
 * Brings up, presents and tears down one EGL context for the main window, its state held in four
 * global handles and one table of EGL entry points. The table must be in place first, from
 * GLESLoadLibraries or SetEGLEntryPoints; GLESCreateWindowContext then fills the handles in the
 * order display, config, surface, context and binds them to the calling thread. The surface is the
 * window's own when the window system gives a native window, else an off-screen buffer. A failed
 * bring-up leaves the handles made so far, and GLESDestroyContext is what releases and clears
 * them. The hooks at the end let the OpenGL ES device run the same path, but only for a window
 * with a native counterpart.
 */
#include "Platform/Windows/Screen/GLESWindowContext.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>
#include <cstring>
#include <string>
#include <vector>

void* gEGLDisplay = nullptr;
void* gEGLConfig = nullptr;
void* gEGLContext = nullptr;
void* gEGLSurface = nullptr;

namespace
{
const EGLEntryPoints* g_EntryPoints = nullptr;
// Has static storage because g_EntryPoints keeps pointing into it after GLESLoadLibraries returns.
EGLEntryPoints g_Loaded{};

// A name the library lacks leaves its slot null, and the code tests eglGetPlatformDisplay and
// eglGetConfigAttrib for that before using them.
template<typename Function> void Resolve(void* library, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot != nullptr)
        printf_console("  loaded EGL: %s\n", name);
}

// The driver's libraries stay loaded until the process ends. Mesa loads them when the display
// is initialised and unloads them when it is terminated, with blocks of their own still held;
// the leak checker can name such blocks only while their library is still mapped.
void KeepGraphicsDriverLoaded()
{
    std::vector<std::string> names;
    // The callback captures nothing, as it must convert to a plain C function pointer, so the
    // vector travels through the void* argument.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            static const char* const kDriverParts[] = {"/dri/", "libEGL_mesa", "libgallium", "libglapi", "libLLVM"};
            for (const char* part : kDriverParts)
            {
                if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, part) != nullptr)
                {
                    // Copies the path, since the loader's string is used only after the walk has
                    // ended.
                    static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
                    // One match is enough: a path that contains both "/dri/" and "libgallium" is
                    // recorded once.
                    break;
                }
            }
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        &names);
    // Outside the walk, which holds the loader's lock. Each call only marks a library already
    // loaded; its handle is kept on purpose.
    for (const std::string& name : names)
        (void)dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The display for the main window: its X display when the window system has one, else Mesa's
// surfaceless platform.
void* OpenDisplay(const EGLEntryPoints& egl, HWND window, uintptr_t& nativeWindow)
{
    void* nativeDisplay = nullptr;
    nativeWindow = 0;
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    if (backend.getNativeWindow != nullptr && backend.getNativeWindow(window, &nativeDisplay, &nativeWindow))
    {
        if (egl.eglGetPlatformDisplay != nullptr)
            return egl.eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, nativeDisplay, nullptr);
        return egl.eglGetDisplay(nativeDisplay);
    }
    // A failed query may have written here, and GLESCreateWindowContext takes a non-zero value as
    // the order to make a window surface, so it is cleared again.
    nativeWindow = 0;
    if (egl.eglGetPlatformDisplay != nullptr)
        return egl.eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return egl.eglGetDisplay(EGL_DEFAULT_DISPLAY);
}
}

const EGLEntryPoints* GetEGLEntryPoints() { return g_EntryPoints; }

// Live handles are not released here. A later teardown passes them to the new table, or, after
// null, just clears them without any EGL call.
void SetEGLEntryPoints(const EGLEntryPoints* entryPoints) { g_EntryPoints = entryPoints; }

bool GLESLoadLibraries()
{
    // The handle is never closed, so the resolved pointers stay valid for the life of the process.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        printf_console("Can't find libEGL.so.1\n");
        return false;
    }
    Resolve(library, "eglGetDisplay", g_Loaded.eglGetDisplay);
    Resolve(library, "eglGetPlatformDisplay", g_Loaded.eglGetPlatformDisplay);
    Resolve(library, "eglInitialize", g_Loaded.eglInitialize);
    Resolve(library, "eglChooseConfig", g_Loaded.eglChooseConfig);
    Resolve(library, "eglCreateWindowSurface", g_Loaded.eglCreateWindowSurface);
    Resolve(library, "eglCreatePbufferSurface", g_Loaded.eglCreatePbufferSurface);
    Resolve(library, "eglCreateContext", g_Loaded.eglCreateContext);
    Resolve(library, "eglMakeCurrent", g_Loaded.eglMakeCurrent);
    Resolve(library, "eglDestroyContext", g_Loaded.eglDestroyContext);
    Resolve(library, "eglDestroySurface", g_Loaded.eglDestroySurface);
    Resolve(library, "eglTerminate", g_Loaded.eglTerminate);
    Resolve(library, "eglSwapBuffers", g_Loaded.eglSwapBuffers);
    Resolve(library, "eglBindAPI", g_Loaded.eglBindAPI);
    Resolve(library, "eglGetProcAddress", g_Loaded.eglGetProcAddress);
    Resolve(library, "eglGetConfigAttrib", g_Loaded.eglGetConfigAttrib);
    // Published only once the slots are filled; when the library cannot be opened, the table in
    // use before stays.
    g_EntryPoints = &g_Loaded;
    return true;
}

bool GLESCreateWindowContext(int majorVersion)
{
    HWND window = GetWindowsScreenManager().GetSetup().window;
    // Tested before the old context is dropped, so a call without a window leaves an existing
    // context as it was.
    if (window == nullptr)
    {
        ErrorString("gles20: Can't initialize because HWND not set up");
        return false;
    }
    // EGL allows one window surface per native window, so the former one must go before another is
    // made. It also means that handles left by a failed call never mix with the new ones.
    GLESDestroyContext();
    const EGLEntryPoints* egl = g_EntryPoints;
    if (egl == nullptr || egl->eglGetDisplay == nullptr)
    {
        printf_console("GLES30: eglGetDisplay failed\n");
        return false;
    }
    uintptr_t nativeWindow = 0;
    gEGLDisplay = OpenDisplay(*egl, window, nativeWindow);
    if (gEGLDisplay == nullptr)
    {
        printf_console("GLES30: eglGetDisplay failed\n");
        return false;
    }
    // A named local, so it lasts until the function returns, whichever return is taken.
    const HeldPlayerQuitting quitting;
    int32_t major = 0, minor = 0;
    if (!egl->eglInitialize(gEGLDisplay, &major, &minor))
    {
        printf_console("GLES30: eglInitialize failed\n");
        return false;
    }
    // Must follow eglInitialize, which is what loads the driver's libraries.
    KeepGraphicsDriverLoaded();
    // eglCreateContext makes a context for the API bound on the calling thread, so this comes
    // first.
    egl->eglBindAPI(EGL_OPENGL_ES_API);
    // The quality level's anti-aliasing (0 or 1: a single-sampled window). EGL answers configurations
    // with at least the samples asked; like the OpenGL window's pixel format, the window takes the
    // configuration whose count is nearest the wanted one, the fewer samples on a tie.
    const int wanted = GetPresentAntiAliasing() > 1 ? GetPresentAntiAliasing() : 0;
    // The surface type has to match the surface created below. Sizes and samples are minimums:
    // zero samples lets multisampled configurations through too, and the loop below chooses among
    // them.
    const int32_t attributes[] = {EGL_LEVEL, 0, EGL_SURFACE_TYPE, nativeWindow != 0 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE, majorVersion == 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES3_BIT,
                                  // Mesa marks every config natively renderable, so asking
                                  // for "not" would match none.
                                  EGL_NATIVE_RENDERABLE, EGL_DONT_CARE, EGL_DEPTH_SIZE, 16, EGL_ALPHA_SIZE, 1,
                                  EGL_STENCIL_SIZE, 1, EGL_SAMPLE_BUFFERS, 0, EGL_SAMPLES, 0, EGL_NONE};
    void* configs[64] = {};
    int32_t count = 0;
    if (!egl->eglChooseConfig(gEGLDisplay, attributes, configs, 64, &count) || count < 1)
    {
        gEGLConfig = nullptr;
        printf_console("GLES30: eglChooseConfig failed\n");
        return false;
    }
    // EGL's own first choice stands when no sample count can be read.
    gEGLConfig = configs[0];
    int chosenSamples = 0;
    if (egl->eglGetConfigAttrib != nullptr)
    {
        int bestDistance = -1;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t samples = 0;
            if (!egl->eglGetConfigAttrib(gEGLDisplay, configs[i], EGL_SAMPLES, &samples))
                continue;
            const int distance = samples > wanted ? samples - wanted : wanted - samples;
            // With 4 wanted and counts 8, 0, 2 in that order, 8 is taken first (distance 4), 0
            // replaces it on the tie, and 2 wins with distance 2.
            if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && samples < chosenSamples))
            {
                gEGLConfig = configs[i];
                chosenSamples = samples;
                bestDistance = distance;
            }
        }
    }
    if (chosenSamples != wanted)
        printf_console("GLES30: no EGL configuration has %d samples; choosing one with %d\n", wanted, chosenSamples);
    if (nativeWindow != 0)
    {
        gEGLSurface = egl->eglCreateWindowSurface(gEGLDisplay, gEGLConfig, nativeWindow, nullptr);
    }
    else
    {
        RECT client{};
        GetClientRect(window, client);
        // Each side is at least one pixel: a client area of 0 x 720 gives a 1 x 720 buffer.
        const int32_t size[] = {EGL_WIDTH, client.right > 0 ? client.right : 1, EGL_HEIGHT,
                                client.bottom > 0 ? client.bottom : 1, EGL_NONE};
        gEGLSurface = egl->eglCreatePbufferSurface(gEGLDisplay, gEGLConfig, size);
    }
    if (gEGLSurface == nullptr)
    {
        printf_console("GLES30: eglCreateWindowSurface failed\n");
        return false;
    }
    const int32_t contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    gEGLContext = egl->eglCreateContext(gEGLDisplay, gEGLConfig, nullptr, contextAttributes);
    if (gEGLContext == nullptr)
    {
        printf_console("GLES30: eglCreateContext failed\n");
        return false;
    }
    if (!egl->eglMakeCurrent(gEGLDisplay, gEGLSurface, gEGLSurface, gEGLContext))
    {
        printf_console("GLES30: eglMakeCurrent failed\n");
        return false;
    }
    return true;
}

// A context can be current on one thread at a time, so the thread that holds it must call
// GLESReleaseCurrentContext before another calls this.
bool GLESMakeContextCurrent()
{
    if (gEGLDisplay == nullptr)
        return false;
    if (g_EntryPoints->eglMakeCurrent(gEGLDisplay, gEGLSurface, gEGLSurface, gEGLContext))
        return true;
    printf_console("GLES30: eglMakeCurrent failed\n");
    return false;
}

uint32_t GLESReleaseCurrentContext()
{
    if (gEGLDisplay == nullptr)
        return 0;
    return g_EntryPoints->eglMakeCurrent(gEGLDisplay, nullptr, nullptr, nullptr);
}

// Looks at the handles, not the binding: it stays true after GLESReleaseCurrentContext.
bool GLESIsContextValid()
{
    return gEGLSurface != nullptr && gEGLContext != nullptr && gEGLConfig != nullptr && gEGLDisplay != nullptr;
}

bool GLESCheckContext(bool& reloadResources)
{
    reloadResources = false;
    return GLESIsContextValid();
}

void GLESDestroyContext()
{
    if (gEGLDisplay != nullptr && g_EntryPoints != nullptr)
    {
        // Unbinding comes first because EGL puts off destroying a context or surface that is still
        // current.
        g_EntryPoints->eglMakeCurrent(gEGLDisplay, nullptr, nullptr, nullptr);
        g_EntryPoints->eglDestroyContext(gEGLDisplay, gEGLContext);
        g_EntryPoints->eglDestroySurface(gEGLDisplay, gEGLSurface);
        g_EntryPoints->eglTerminate(gEGLDisplay);
    }
    gEGLSurface = nullptr;
    gEGLContext = nullptr;
    gEGLConfig = nullptr;
    gEGLDisplay = nullptr;
}

// EGL ignores a swap on an off-screen buffer, so headless callers can present in the same way.
uint32_t GLESSwapBuffers()
{
    if (g_EntryPoints == nullptr)
        return 0;
    return g_EntryPoints->eglSwapBuffers(gEGLDisplay, gEGLSurface);
}

namespace
{
bool CreateWindowContextForDevice(int level, EGLContextHandles& out)
{
    HWND window = GetWindowsScreenManager().GetSetup().window;
    if (window == nullptr)
        return false;
    const WindowSystemBackend& backend = GetWindowSystemBackend();
    void* nativeDisplay = nullptr;
    uintptr_t nativeWindow = 0;
    if (backend.getNativeWindow == nullptr || !backend.getNativeWindow(window, &nativeDisplay, &nativeWindow))
        return false; // no display: the device's own surfaceless buffer
    // A table already installed is kept, so the system library is opened only when there is none.
    if (g_EntryPoints == nullptr && !GLESLoadLibraries())
        return false;
    // Level 2 asks for version 2 and every other level for version 3.
    if (!GLESCreateWindowContext(level == 2 ? 2 : 3))
    {
        // The failed attempt keeps its handles, so they are released before the device falls back
        // to its own buffer.
        GLESDestroyContext();
        printf_console("GLES: the window's context could not be made; rendering off screen\n");
        return false;
    }
    // The device gets copies of the handles; the globals still hold them, and GLESDestroyContext,
    // the second hook, releases them.
    out = {gEGLDisplay, gEGLConfig, gEGLContext, gEGLSurface};
    return true;
}
}

void InstallGLESWindowContextHooks()
{
    // Static because only its address is handed over.
    static const GLESWindowContextHooks s_Hooks{&CreateWindowContextForDevice, &GLESDestroyContext};
    SetGLESWindowContextHooks(&s_Hooks);
}
