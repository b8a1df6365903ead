/*
 * Creates, activates, presents and destroys WGL contexts, keeping two handles: the master, on a
 * hidden window made here, and the main one, which falls back to the master when the window
 * context goes. The master has to be made first, because CreateGraphicsContext shares objects with
 * it only if it already exists. Each new context passes through SetupPixelFormat, is made current,
 * shared, and recorded both in a heap record and as a copy in the context set. Activation runs
 * through MakeGraphicsContextCurrent, which also tells the OpenGL device to drop its cached state.
 * Teardown clears the set and the pixel-format windows alongside the WGL objects.
 */
#include "Runtime/GfxDeviceOpenGL/GLContext.h"
#include <cstdlib>
#include <set>
#include <string>
#include "External/Win32/Window.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceOpenGL.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
// Class styles and window styles of the hidden window.
const UINT kClassStyleOwnDC = 0x0020;
const UINT kClassStyleRedraw = 0x0001 | 0x0002;
// WS_CLIPSIBLINGS and WS_CLIPCHILDREN, which Win32 asks of a window that OpenGL draws into.
const uint32_t kStyleClipSiblingsAndChildren = 0x04000000 | 0x02000000;

GraphicsContextHandle s_MasterContext;
// May hold the same record as s_MasterContext, so teardown compares the two before freeing;
// otherwise one record would be deleted twice.
GraphicsContextHandle s_MainContext;
// Registering the class, creating the window and unregistering all read this name, so it must not
// change while the master context exists.
std::string s_MasterClassName;
// Windows on which SetPixelFormat has succeeded. Entries go when the context is destroyed, because
// the system may reuse a window handle and a stale entry would make SetupPixelFormat skip the new
// window.
std::set<HWND> s_PixelFormatWindows;

void AddErrorMessage(const char* text)
{
    printf_console("%s\n", text);
    GetPlatformServices().AddErrorMessage(text);
}

LRESULT MasterContextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero answer tells Windows the background is already erased, so nothing is painted over
    // the window.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProc(window, message, wParam, lParam);
}

bool IsStereoRequested()
{
    // Player settings decide alone when they exist, even if they say no; the command line counts
    // only without them.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        return settings->m_Stereoscopic3D;
    return HasARGV("enable-stereoscopic3d");
}

void RemoveContextEntries(HGLRC context)
{
    GLContextSet& contexts = GetGLContexts();
    // The set is a multiset and may hold several copies with one rendering context, so the whole
    // set is walked. Erasing invalidates the iterator, hence the step to the one erase returns.
    for (auto it = contexts.begin(); it != contexts.end();)
        it = it->hglrc == context ? contexts.erase(it) : std::next(it);
}

// The real device when it is the OpenGL device.
GfxDeviceGL* GetRealGLDevice()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    // The renderer check is what makes the static_cast valid; a device of another kind yields
    // null.
    return device.GetRenderer() == kGfxRendererOpenGL ? static_cast<GfxDeviceGL*>(&device) : nullptr;
}

// Brackets work that may run on the main thread while a render thread owns the device.
struct ScopedDeviceOwnership
{
    bool acquired = false;
    ScopedDeviceOwnership()
    {
        // Ownership is taken only if this thread lacks it, and the flag makes the destructor
        // release only what was taken here. An outer owner therefore keeps its ownership when the
        // scope ends.
        if (IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
        {
            GetGfxDevice().AcquireThreadOwnership();
            acquired = true;
        }
    }
    ~ScopedDeviceOwnership()
    {
        if (acquired)
            GetGfxDevice().ReleaseThreadOwnership();
    }
};

// Frees the record's memory only. The rendering context, DC and window must be released
// beforehand, since their handles are wiped here.
void FreeRecord(GLContext* record)
{
    *record = GLContext();
    delete record;
}
}

GLContextSet& GetGLContexts()
{
    // Built on first call, so the set is usable whatever order the globals of other files are
    // initialised in.
    static GLContextSet s_Contexts;
    return s_Contexts;
}

GraphicsContextHandle GetMasterGraphicsContext() { return s_MasterContext; }
void SetMasterGraphicsContext(GraphicsContextHandle context) { s_MasterContext = context; }
GraphicsContextHandle GetMainGraphicsContext() { return s_MainContext; }
void SetMainGraphicsContext(GraphicsContextHandle context) { s_MainContext = context; }
void SetMasterContextClassName(const char* name) { s_MasterClassName = name ? name : ""; }
const char* GetMasterContextClassName() { return s_MasterClassName.c_str(); }

GLContext GetCurrentGLContext()
{
    GLContext context;
    context.hdc = wglGetCurrentDC();
    context.hglrc = wglGetCurrentContext();
    return context;
}

void ResetPixelFormatWindows() { s_PixelFormatWindows.clear(); }

// Picks a format in two stages: the ARB query, taking the sample count nearest to the request,
// then ChoosePixelFormat with the descriptor if that gave nothing. The chosen format is then set
// on the DC and the window remembered.
bool SetupPixelFormat(int width, int height, HWND window, HDC dc, bool doubleBuffered, bool descriptorOnly, int samples,
                      int* formatSamples)
{
    // Windows lets a window's pixel format be set only once, so a second context on the window
    // reuses the format it has.
    if (s_PixelFormatWindows.count(window) != 0)
        return true;
    const bool stereo = IsStereoRequested();

    PIXELFORMATDESCRIPTOR descriptor;
    descriptor.dwFlags =
        PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffered ? PFD_DOUBLEBUFFER : 0u) | (stereo ? PFD_STEREO : 0u);
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 24;
    descriptor.cStencilBits = 8;
    descriptor.iLayerType = PFD_MAIN_PLANE;

    // Name and value pairs ended by a single 0. The sample count is left out on purpose of the
    // list, as it is compared per format below instead of being a hard requirement.
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                              1,
                              WGL_ACCELERATION_ARB,
                              WGL_FULL_ACCELERATION_ARB,
                              WGL_DOUBLE_BUFFER_ARB,
                              doubleBuffered ? 1 : 0,
                              WGL_RED_BITS_ARB,
                              8,
                              WGL_GREEN_BITS_ARB,
                              8,
                              WGL_BLUE_BITS_ARB,
                              8,
                              WGL_ALPHA_BITS_ARB,
                              8,
                              WGL_DEPTH_BITS_ARB,
                              24,
                              WGL_STENCIL_BITS_ARB,
                              8,
                              WGL_STEREO_ARB,
                              stereo ? 1 : 0,
                              0};
    if (formatSamples)
        *formatSamples = 0;

    int format = 0;
    // The WGL extension functions can be obtained only while some context is current, so the
    // hidden window passes descriptorOnly and takes the plain route.
    if (!descriptorOnly && GetGraphicsCaps().gl.hasWGLPixelFormat)
    {
        int formats[256];
        unsigned count = 0;
        if (wglChoosePixelFormatARB(dc, attributes, nullptr, 256, formats, &count) && count > 0)
        {
            // The request is first limited to what video memory allows at this size, and the
            // search then aims at the limited count.
            const int wanted = ClampAntiAliasingToVideoMemory(GetGraphicsCaps(), width, height, 4, 4, 4, samples);
            int bestDistance = 65535;
            for (unsigned i = 0; i < count; ++i)
            {
                const int query = WGL_SAMPLES_ARB;
                int formatSampleCount = 0;
                wglGetPixelFormatAttribivARB(dc, formats[i], 0, 1, &query, &formatSampleCount);
                const int distance = std::abs(wanted - formatSampleCount);
                // Strictly less, so the first of two equally near formats wins. With 4 wanted and
                // formats of 0, 2 and 8 samples, the distances are 4, 2 and 4, and the format with
                // 2 is taken.
                if (distance < bestDistance)
                {
                    format = formats[i];
                    if (formatSamples)
                        *formatSamples = formatSampleCount;
                    bestDistance = distance;
                }
            }
        }
    }
    // Reached without the extension, with descriptorOnly, or when no format matched. The reported
    // sample count stays 0 on this route.
    if (format == 0)
        format = ChoosePixelFormat(dc, &descriptor);
    char message[160];
    if (format == 0)
    {
        snprintf(message, sizeof(message), "GL: failed to choose pixel format for dc %p", static_cast<void*>(dc));
        AddErrorMessage(message);
        return false;
    }
    if (!SetPixelFormat(dc, format, &descriptor))
    {
        snprintf(message, sizeof(message), "GL: failed to set pixel format %i for dc %p", format,
                 static_cast<void*>(dc));
        AddErrorMessage(message);
        return false;
    }
    // Recorded only after success, so a window whose setup failed goes through the whole choice
    // again next time.
    s_PixelFormatWindows.insert(window);
    return true;
}

bool CreateMasterGraphicsContext()
{
    wglMakeCurrent(nullptr, nullptr);
    char message[512];
    WNDCLASS windowClass;
    windowClass.style = kClassStyleOwnDC | kClassStyleRedraw;
    windowClass.procedure = &MasterContextWindowProc;
    windowClass.className = s_MasterClassName.c_str();
    if (RegisterClass(windowClass) == 0)
    {
        snprintf(message, sizeof(message), "GLContext: failed to register master context class: %s",
                 "the class name is taken or empty");
        AddErrorMessage(message);
        return false;
    }
    GLContext* record = new GLContext();
    record->hwnd = CreateWindowEx(0, s_MasterClassName.c_str(), "KavriHiddenWindow",
                                  kStyleClipSiblingsAndChildren | WS_OVERLAPPEDWINDOW, 0, 0, 32, 32, nullptr, nullptr);
    if (record->hwnd == nullptr)
    {
        snprintf(message, sizeof(message), "GLContext: failed to create offscreen window: %s",
                 "the window layer refused it");
        AddErrorMessage(message);
    }
    else
        record->hdc = GetDC(record->hwnd);
    // Failure here is only reported; whether wglCreateContext and wglMakeCurrent succeed below
    // decides the outcome.
    if (!SetupPixelFormat(32, 32, record->hwnd, record->hdc, false, true, 0, nullptr))
    {
        snprintf(message, sizeof(message), "GLContext warn: failed to setup offscreen pixel format: %s",
                 GetLastWGLErrorText());
        AddErrorMessage(message);
    }
    HGLRC context = wglCreateContext(record->hdc);
    // The record gets the context only once it is current, so the test below covers both creation
    // and activation. The local variable still holds a context that could not be activated, for
    // the cleanup to delete.
    if (context != nullptr && wglMakeCurrent(record->hdc, context))
        record->hglrc = context;
    if (record->hglrc != nullptr)
    {
        SetMasterGraphicsContext(GraphicsContextHandle(record));
        GetGLContexts().insert(*record);
        return true;
    }
    snprintf(message, sizeof(message), "GLContext: failed to create offscreen context: %s", GetLastWGLErrorText());
    AddErrorMessage(message);
    if (context != nullptr)
        wglDeleteContext(context);
    ReleaseDC(record->hwnd, record->hdc);
    if (record->hwnd != nullptr)
    {
        s_PixelFormatWindows.erase(record->hwnd);
        DestroyWindow(record->hwnd);
    }
    FreeRecord(record);
    // Comes after DestroyWindow because a class cannot be unregistered while a window of it
    // exists.
    UnregisterClass(s_MasterClassName.c_str());
    return false;
}

// On success the window's DC stays held in the record until DestroyGraphicsContext releases it.
// The main context is current again on return; if there is none, the new context stays current.
GraphicsContextHandle CreateGraphicsContext(HWND window, int width, int height, int samples, int* glSamples,
                                            int* formatSamples)
{
    if (glSamples)
        *glSamples = 0;
    char message[512];
    HDC dc = GetDC(window);
    if (dc == nullptr)
    {
        snprintf(message, sizeof(message), "GLContext: failed to get DC for %p: %s", static_cast<void*>(window),
                 GetLastWGLErrorText());
        AddErrorMessage(message);
        return GraphicsContextHandle();
    }
    if (!SetupPixelFormat(width, height, window, dc, true, false, samples, formatSamples))
    {
        snprintf(message, sizeof(message), "GLContext: failed to setup pixel format for window %p: %s",
                 static_cast<void*>(window), GetLastWGLErrorText());
        AddErrorMessage(message);
        ReleaseDC(window, dc);
        return GraphicsContextHandle();
    }
    HGLRC context = wglCreateContext(dc);
    if (context == nullptr)
    {
        snprintf(message, sizeof(message), "GLContext: failed to create context for %p: %s", static_cast<void*>(window),
                 GetLastWGLErrorText());
        AddErrorMessage(message);
        ReleaseDC(window, dc);
        return GraphicsContextHandle();
    }
    if (!wglMakeCurrent(dc, context))
    {
        snprintf(message, sizeof(message), "GLContext: failed to activate context %p: %s", static_cast<void*>(context),
                 GetLastWGLErrorText());
        AddErrorMessage(message);
        ReleaseDC(window, dc);
        return GraphicsContextHandle();
    }
    // Set while the new context is current, since the interval applies to the current one. -1
    // means no swap control, and the value is kept in the record for ApplySwapInterval to compare
    // against.
    const int swapInterval = GetGraphicsCaps().gl.hasWGLSwapControl ? GetPresentVSyncCount() : -1;
    if (swapInterval >= 0)
        wglSwapIntervalEXT(swapInterval);
    // Sharing is done straight after creation, because wglShareLists needs the joining context to
    // have no objects of its own yet.
    if (s_MasterContext.IsValid() && !wglShareLists(s_MasterContext.object->hglrc, context))
    {
        snprintf(message, sizeof(message), "GLContext: failed to share context %p: %s", static_cast<void*>(context),
                 GetLastWGLErrorText());
        AddErrorMessage(message);
        ReleaseDC(window, dc);
        return GraphicsContextHandle();
    }
    GLContext* record = new GLContext();
    record->hdc = wglGetCurrentDC();
    record->hglrc = wglGetCurrentContext();
    record->hwnd = window;
    record->swapInterval = swapInterval;
    // A duplicate is reported but still inserted; RemoveContextEntries later drops every copy with
    // that rendering context.
    if (GetGLContexts().count(*record) != 0)
        ErrorString("GetGLContexts().count(*ctx)");
    GetGLContexts().insert(*record);
    if (s_MainContext.IsValid())
        ActivateGraphicsContext(s_MainContext, false, kGLContextSkipResetBindings);
    return GraphicsContextHandle(record);
}

GraphicsContextHandle CreateMainGraphicsContext(HWND window, int width, int height, int samples, int* glSamples)
{
    // Must be read before CreateGraphicsContext, which adds the window to the set.
    const bool alreadySet = s_PixelFormatWindows.count(window) != 0;
    int formatSamples = 0;
    GraphicsContextHandle context = CreateGraphicsContext(window, width, height, samples, glSamples, &formatSamples);
    // CreateGraphicsContext may have switched back to the previous main context, so the new one is
    // activated explicitly before its samples are queried.
    if (context.IsValid())
        ActivateGraphicsContext(context, false, kGLContextSkipResetBindings);
    SetMainGraphicsContext(context);
    // A window set up earlier leaves formatSamples at 0 without that meaning anything, so the
    // driver is asked. For a fresh window, 0 means no multisampled format was reported and
    // glSamples stays 0.
    if (context.IsValid() && glSamples && (alreadySet || formatSamples != 0))
        GetGLFunctions().GetIntegerv(GL_SAMPLES, glSamples);
    return context;
}

// Releases the context and its DC but not the window, which stays with the caller. The caller's
// handle is reset, while other copies of it would point at freed memory.
void DestroyGraphicsContext(GraphicsContextHandle& context)
{
    ScopedDeviceOwnership ownership;
    if (context.IsValid() && context == s_MasterContext)
    {
        ErrorString("GetMasterGraphicsContext () == contextHandle");
        return; // the master lives until DestroyMasterGraphicsContext
    }
    if (!context.IsValid())
        return;
    // Done before the record is freed, so the main handle never points at a deleted record.
    if (context == s_MainContext)
        s_MainContext = s_MasterContext;
    GLContext* record = context.object;
    RemoveContextEntries(record->hglrc);
    wglDeleteContext(record->hglrc);
    ReleaseDC(record->hwnd, record->hdc);
    s_PixelFormatWindows.erase(record->hwnd);
    FreeRecord(record);
    context = GraphicsContextHandle();
}

void DestroyMainGraphicsContext()
{
    ScopedDeviceOwnership ownership;
    if (s_MainContext == s_MasterContext)
        return;
    if (s_MainContext.IsValid())
    {
        // Waits for the commands already issued on the current context before its window context
        // is torn down.
        GetGLFunctions().Finish();
        ActivateGraphicsContext(s_MasterContext, false, kGLContextSkipResetBindings);
        // A local copy is needed because DestroyGraphicsContext takes a reference and reassigns
        // s_MainContext midway. Passing s_MainContext itself would turn the argument into the
        // master, whose record would then be destroyed instead.
        GraphicsContextHandle main = s_MainContext;
        DestroyGraphicsContext(main);
    }
    s_MainContext = s_MasterContext;
}

// Unlike the other contexts, the master owns its window and window class, so both go too. Contexts
// on other windows are not touched here.
void DestroyMasterGraphicsContext()
{
    ScopedDeviceOwnership ownership;
    if (!s_MasterContext.IsValid())
        return;
    GLContext* record = s_MasterContext.object;
    RemoveContextEntries(record->hglrc);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(record->hglrc);
    ReleaseDC(record->hwnd, record->hdc);
    if (record->hwnd != nullptr)
    {
        s_PixelFormatWindows.erase(record->hwnd);
        DestroyWindow(record->hwnd);
    }
    UnregisterClass(s_MasterClassName.c_str());
    // The main handle may share this record and has to be cleared before the record is freed.
    if (s_MainContext == s_MasterContext)
        s_MainContext = GraphicsContextHandle();
    FreeRecord(record);
    s_MasterContext = GraphicsContextHandle();
}

// An invalid handle leaves the current context as it is, yet the device still drops its state.
// That also happens when activation fails. With suppressFlags 2, for example, InvalidateState runs
// and ResetBindings does not.
bool MakeGraphicsContextCurrent(GraphicsContextHandle context, int suppressFlags)
{
    bool result = true;
    if (context.IsValid())
    {
        const GLContext current = GetCurrentGLContext();
        // Either handle being equal counts as current.
        if (current.hdc != context.object->hdc && current.hglrc != context.object->hglrc &&
            !wglMakeCurrent(context.object->hdc, context.object->hglrc))
        {
            printf_console("GLContext: failed to activate %p: %s\n", static_cast<void*>(context.object->hglrc),
                           GetLastWGLErrorText());
            result = false;
        }
    }
    if (GfxDeviceGL* device = GetRealGLDevice())
    {
        if (!(suppressFlags & kGLContextSkipInvalidate))
            device->InvalidateState();
        if (!(suppressFlags & kGLContextSkipResetBindings))
            device->ResetBindings();
    }
    return result;
}

bool ActivateGraphicsContext(GraphicsContextHandle context, bool noNotify, int suppressFlags)
{
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    bool result;
    // The main thread takes device ownership around the switch, so a render thread is not using
    // the device meanwhile. Other threads switch directly and must already be entitled to use it.
    if (mainThread && IsGfxDevice())
    {
        GetGfxDevice().AcquireThreadOwnership();
        result = MakeGraphicsContextCurrent(context, suppressFlags);
        GetGfxDevice().ReleaseThreadOwnership();
    }
    else
        result = MakeGraphicsContextCurrent(context, suppressFlags);
    // A threaded device makes the same context current on its render thread.
    if (!noNotify && mainThread && IsGfxDevice())
        GetGfxDevice().ActivateGraphicsContext(reinterpret_cast<GraphicsContext*>(context.object));
    return result;
}

bool ActivateMasterGraphicsContext()
{
    if (!s_MasterContext.IsValid())
    {
        ErrorString("!ctx.IsValid()");
        return false;
    }
    return ActivateGraphicsContext(s_MasterContext, false, 0);
}

namespace
{
void ApplySwapInterval(GLContext& context)
{
    // The quality level's vertical-sync count, set again whenever it changed since the last frame.
    const int wanted = GetPresentVSyncCount();
    if (!GetGraphicsCaps().gl.hasWGLSwapControl || context.swapInterval == wanted)
        return;
    // The new interval is recorded only if the driver accepted it; otherwise the values still
    // differ and the next present tries again.
    if (wglSwapIntervalEXT(wanted))
        context.swapInterval = wanted;
}
}

void PresentGraphicsContext(GraphicsContextHandle context)
{
    ScopedDeviceOwnership ownership;
    if (!context.IsValid())
        return;
    ApplySwapInterval(*context.object);
    SwapBuffers(context.object->hdc); // a failure is ignored: the next frame tries again
}

// The order matters: the old main context goes first, then the master becomes current, so the new
// context is created with no window context left as main.
bool SetupOpenGLWindowContext(HWND window, int width, int height, int samples, int& glSamples)
{
    glSamples = 0;
    DestroyMainGraphicsContext();
    ActivateMasterGraphicsContext();
    return CreateMainGraphicsContext(window, width, height, samples, &glSamples).IsValid();
}

void DestroyOpenGLWindowContext() { DestroyMainGraphicsContext(); }
