/*
 * Implements WGL calls on top of EGL: device and rendering context handles are the addresses of
 * records kept in two lists, and pixel formats are 1-based indices into the display's EGL
 * configurations. A handle is looked up in its list before its record is used. The display opens
 * at the first call that needs it, and a connection noted by an earlier GetDC lets OpenDisplay
 * choose an on-screen one. Surfaces come later still, when wglMakeCurrent binds a device context.
 * One mutex guards the display and the lists, while the current handles and the last error text
 * belong to each thread.
 */
#include "External/WGL/WGL.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"

namespace
{
// One display for the process: Mesa's surfaceless platform when it is offered (no window
// system needed), else the default display. Opened on first use, never closed: contexts may
// outlive any one user.
struct WGLDisplay
{
    // Set by the first attempt whether it succeeds or fails, so the opening runs once and later
    // calls get its outcome.
    bool tried = false;
    bool onScreen = false;         // the window system's display: windows get surfaces of their own
    void* nativeDisplay = nullptr; // the window system's connection, noted from the first window
    EGLDisplay display = EGL_NO_DISPLAY;
    std::vector<EGLConfig> configs; // pixel format n is configs[n - 1]
    // Kept beside t_LastError because that text belongs to one thread: a later caller on another
    // thread gets the reason copied from here.
    std::string failure;
};

// One record per window, shared by all GetDC calls for it and deleted when references falls to 0
// in ReleaseDC.
struct DeviceContext
{
    HWND window = nullptr;
    uintptr_t nativeWindow = 0; // the window system's window, 0 for a window that is a record only
    // True once surface is the window's own, which SurfaceFor then returns without a size check.
    // False means an off-screen buffer or no surface yet.
    bool windowSurface = false;
    int references = 0;
    // 0 until SetPixelFormat succeeds. Meanwhile wglCreateContext uses format 1 and wglMakeCurrent
    // uses the rendering context's format.
    int pixelFormat = 0;
    EGLSurface surface = EGL_NO_SURFACE;
    // The size the off-screen buffer was made with, compared with the client area to notice a
    // resize. Not consulted for a window surface.
    int surfaceWidth = 0;
    int surfaceHeight = 0;
};

// Remembers the format the EGL context was created with, so that wglMakeCurrent can make a
// matching surface for a device context without a format.
struct RenderingContext
{
    EGLContext context = EGL_NO_CONTEXT;
    int pixelFormat = 0;
};

// Not recursive: the public functions take it, and helpers such as OpenDisplay, FindDC and
// SurfaceFor run with it held, so they must not lock it again.
std::mutex s_Lock; // guards the display and the two lists below
WGLDisplay s_Display;
std::vector<DeviceContext*> s_DeviceContexts;
std::vector<RenderingContext*> s_RenderingContexts;

// EGL makes a context current per thread, so these are per thread too. They change only after the
// matching EGL call and are only compared or returned, not dereferenced.
thread_local HDC t_CurrentDC = nullptr;
thread_local HGLRC t_CurrentContext = nullptr;
thread_local std::string t_LastError;

// eglGetError reports the latest EGL call on this thread and resets the code, so call this before
// any other EGL call. A bad match, for example, ends the text with "(EGL error 0x3009)".
void SetError(const char* what)
{
    char text[160];
    snprintf(text, sizeof(text), "%s (EGL error 0x%04X)", what, unsigned(eglGetError()));
    t_LastError = text;
}

// Matches whole space-separated entries only. Searching "EGL_EXT_platform" in
// "EGL_EXT_platform_x11" fails, because the character after the hit is '_' and not a space or the
// end.
bool HasWord(const char* list, const char* word)
{
    // eglQueryString answers null for EGL_NO_DISPLAY when EGL has no client extensions; that
    // counts as an empty list.
    if (list == nullptr)
        return false;
    const size_t length = strlen(word);
    // After a rejected hit the search goes on one character further, so a longer name that
    // contains the word does not hide a later exact entry.
    for (const char* at = strstr(list, word); at != nullptr; at = strstr(at + 1, word))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// The display's configurations that render desktop OpenGL into the surface types.
std::vector<EGLConfig> ListConfigs(EGLDisplay display, EGLint surfaceTypes)
{
    // EGL_SURFACE_TYPE is a mask, and a configuration must support every bit in it: asking for
    // pbuffer and window together leaves out those that can do only one.
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, surfaceTypes, EGL_NONE};
    EGLint count = 0;
    // The first call passes no array and only asks for the number. If it fails, count stays 0 and
    // the list comes back empty.
    eglChooseConfig(display, wanted, nullptr, 0, &count);
    std::vector<EGLConfig> configs(size_t(count > 0 ? count : 0));
    if (count > 0)
        eglChooseConfig(display, wanted, configs.data(), count, &count);
    // The second call writes back how many it stored, so the list is cut to that number.
    configs.resize(size_t(count > 0 ? count : 0));
    return configs;
}

// The window system's display when a window has named it (windows then show what is drawn),
// else Mesa's surfaceless platform, else the default display. Called with the lock held.
bool OpenDisplay()
{
    WGLDisplay& d = s_Display;
    // The choice is final for the process: a window connection noted after the first attempt no
    // longer changes the display.
    if (d.tried)
        return d.display != EGL_NO_DISPLAY;
    d.tried = true;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    // The extension list is checked as well as the pointer, because eglGetProcAddress may return a
    // non-null address for a function the implementation does not support.
    if (d.nativeDisplay != nullptr && getPlatformDisplay != nullptr &&
        (HasWord(clientExtensions, "EGL_EXT_platform_x11") || HasWord(clientExtensions, "EGL_KHR_platform_x11")))
    {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, d.nativeDisplay, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor) && eglBindAPI(EGL_OPENGL_API))
        {
            // Both surface types are needed: windows that are only records, or that belong to
            // another connection, still draw into off-screen buffers on this display.
            d.configs = ListConfigs(display, EGL_PBUFFER_BIT | EGL_WINDOW_BIT);
            if (!d.configs.empty())
            {
                d.display = display;
                d.onScreen = true;
                return true;
            }
        }
        // Reached when initialisation, the OpenGL binding or the configuration search failed; the
        // display is given up before the off-screen choices are tried.
        if (display != EGL_NO_DISPLAY)
            eglTerminate(display);
    }
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasWord(clientExtensions, "EGL_MESA_platform_surfaceless") && getPlatformDisplay != nullptr)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Also reached when the surfaceless platform is offered but yields no display.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        SetError("no EGL display could be opened");
        d.failure = t_LastError;
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        // The error text is made before eglTerminate, whose own result would replace the code.
        SetError("the EGL display offers no desktop OpenGL");
        d.failure = t_LastError;
        eglTerminate(display);
        return false;
    }
    // onScreen stays false on this path, so window surfaces are not requested and pbuffer support
    // is enough.
    d.configs = ListConfigs(display, EGL_PBUFFER_BIT);
    if (d.configs.empty())
    {
        SetError("the EGL display has no desktop OpenGL configuration with off-screen buffers");
        d.failure = t_LastError;
        eglTerminate(display);
        return false;
    }
    // Set only after every check has passed. An open display therefore has at least one
    // configuration, which makes format 1 valid wherever OpenDisplay has succeeded.
    d.display = display;
    return true;
}

// Needs an open display and a format in range, as it indexes without a check; callers use
// IsValidFormat or loop over the configurations. A failed query gives 0.
EGLint ConfigAttribute(int format, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(s_Display.display, s_Display.configs[size_t(format - 1)], attribute, &value);
    return value;
}

// With 3 configurations, 1 to 3 pass while 0 and 4 fail. The first test also stops negative
// numbers before the conversion to size_t. Before the display is open the list is empty and no
// format is valid.
bool IsValidFormat(int format) { return format >= 1 && size_t(format) <= s_Display.configs.size(); }

// Compares addresses without dereferencing the handle, so a null or unlisted one simply gives
// null. The result may be used only while the lock is held, since ReleaseDC can delete the record.
DeviceContext* FindDC(HDC dc)
{
    for (DeviceContext* entry : s_DeviceContexts)
        if (reinterpret_cast<HDC>(entry) == dc)
            return entry;
    return nullptr;
}

// The same lookup for rendering contexts, with the same condition: the record is usable only under
// the lock.
RenderingContext* FindContext(HGLRC context)
{
    for (RenderingContext* entry : s_RenderingContexts)
        if (reinterpret_cast<HGLRC>(entry) == context)
            return entry;
    return nullptr;
}

// The device context's surface: the window's own on the window system's display (made once; it
// follows the window's size), else an off-screen buffer at the window's client size, made again
// after a resize. Called with the lock held.
EGLSurface SurfaceFor(DeviceContext& dc, int pixelFormat)
{
    const EGLConfig config = s_Display.configs[size_t(pixelFormat - 1)];
    if (dc.windowSurface)
        return dc.surface;
    // Tried only while there is no surface at all. If EGL refuses, the code falls through to an
    // off-screen buffer, and while that exists this branch is not entered again.
    if (s_Display.onScreen && dc.nativeWindow != 0 && dc.surface == EGL_NO_SURFACE)
    {
        dc.surface = eglCreateWindowSurface(s_Display.display, config, EGLNativeWindowType(dc.nativeWindow), nullptr);
        if (dc.surface != EGL_NO_SURFACE)
        {
            dc.windowSurface = true;
            return dc.surface;
        }
    }
    // Used when the client area cannot be read or is empty, so the context still has a buffer to
    // be made current with.
    int width = 32, height = 32;
    RECT rect{};
    if (dc.window != nullptr && GetClientRect(dc.window, rect) && rect.right > rect.left && rect.bottom > rect.top)
    {
        width = int(rect.right - rect.left);
        height = int(rect.bottom - rect.top);
    }
    // A 640 x 480 buffer is reused while the client area is 640 x 480; at 800 x 600 it is
    // destroyed and replaced. The check runs only when wglMakeCurrent is called, so a resize takes
    // effect at the next activation.
    if (dc.surface != EGL_NO_SURFACE && dc.surfaceWidth == width && dc.surfaceHeight == height)
        return dc.surface;
    if (dc.surface != EGL_NO_SURFACE)
    {
        // A surface current on this thread is released first.
        if (t_CurrentDC == reinterpret_cast<HDC>(&dc))
            eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(s_Display.display, dc.surface);
        dc.surface = EGL_NO_SURFACE;
    }
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    dc.surface = eglCreatePbufferSurface(s_Display.display, config, attributes);
    // wglMakeCurrent passes this failure on without setting a text of its own, so the message made
    // here is the one the caller reads.
    if (dc.surface == EGL_NO_SURFACE)
    {
        SetError("no off-screen buffer could be made for the window");
        return EGL_NO_SURFACE;
    }
    dc.surfaceWidth = width;
    dc.surfaceHeight = height;
    return dc.surface;
}

// The context every new one shares its objects with: EGL decides sharing at creation.
EGLContext ShareGroupContext()
{
    // The front record is enough: each context joined the group of an earlier one, so when the
    // first is deleted the next in the list still belongs to the same group.
    return s_RenderingContexts.empty() ? EGL_NO_CONTEXT : s_RenderingContexts.front()->context;
}

// The entry points of the listed extensions must be in kWGLProcs. WGL_ARB_multisample has no row
// there because it adds attributes only.
const char kWGLExtensions[] = "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_ARB_multisample WGL_EXT_swap_control";

struct NamedProc
{
    const char* name;
    PROC proc;
};
// wglGetProcAddress searches this table before it asks EGL, so these names lead to the functions
// of this layer.
const NamedProc kWGLProcs[] = {
    {"wglGetExtensionsStringARB", reinterpret_cast<PROC>(&wglGetExtensionsStringARB)},
    {"wglChoosePixelFormatARB", reinterpret_cast<PROC>(&wglChoosePixelFormatARB)},
    {"wglGetPixelFormatAttribivARB", reinterpret_cast<PROC>(&wglGetPixelFormatAttribivARB)},
    {"wglSwapIntervalEXT", reinterpret_cast<PROC>(&wglSwapIntervalEXT)},
};
}

// Opens the display if nothing has yet. Called before the first GetDC, it settles the process on a
// display without window surfaces, because no window has named its connection.
bool IsWGLAvailable()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    const bool open = OpenDisplay();
    if (!open)
        t_LastError = s_Display.failure;
    return open;
}

const char* GetLastWGLErrorText() { return t_LastError.c_str(); }

// Does not open the display or make a surface. Each successful call needs its own ReleaseDC: two
// calls for one window return the same handle and leave references at 2.
HDC GetDC(HWND window)
{
    if (window == nullptr)
    {
        t_LastError = "no window";
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_Lock);
    for (DeviceContext* entry : s_DeviceContexts)
        if (entry->window == window)
        {
            ++entry->references;
            return reinterpret_cast<HDC>(entry);
        }
    DeviceContext* dc = new DeviceContext;
    dc->window = window;
    dc->references = 1;
    void* nativeDisplay = nullptr;
    const WindowSystemBackend& windowSystem = GetWindowSystemBackend();
    if (windowSystem.getNativeWindow != nullptr &&
        windowSystem.getNativeWindow(window, &nativeDisplay, &dc->nativeWindow))
    {
        // The first connection noted is the one OpenDisplay uses, and an EGL window surface must
        // come from the display's own connection. Clearing nativeWindow keeps SurfaceFor from
        // trying one for a foreign window.
        if (s_Display.nativeDisplay == nullptr)
            s_Display.nativeDisplay = nativeDisplay;
        else if (s_Display.nativeDisplay != nativeDisplay)
            dc->nativeWindow = 0; // another connection: drawn off screen
    }
    s_DeviceContexts.push_back(dc);
    return reinterpret_cast<HDC>(dc);
}

// Returns 0 for an unknown handle or one that belongs to another window, else 1, whether or not
// the record was deleted.
int ReleaseDC(HWND window, HDC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || dc->window != window)
        return 0;
    if (--dc->references > 0)
        return 1;
    if (dc->surface != EGL_NO_SURFACE)
    {
        // Unbinds before destroying, and clears both thread handles so that wglGetCurrentDC does
        // not go on returning the address of the deleted record.
        if (t_CurrentDC == handle)
        {
            eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            t_CurrentDC = nullptr;
            t_CurrentContext = nullptr;
        }
        eglDestroySurface(s_Display.display, dc->surface);
    }
    for (size_t i = 0; i < s_DeviceContexts.size(); ++i)
        if (s_DeviceContexts[i] == dc)
            s_DeviceContexts.erase(s_DeviceContexts.begin() + long(i));
    delete dc;
    return 1;
}

HWND WindowFromDC(HDC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->window : nullptr;
}

// Opens the display if needed and returns a 1-based format, or 0 on failure. Only colour, depth
// and stencil bits of the descriptor are read.
int ChoosePixelFormat(HDC handle, const PIXELFORMATDESCRIPTOR* descriptor)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (FindDC(handle) == nullptr || descriptor == nullptr || !OpenDisplay())
    {
        t_LastError = "no device context, descriptor or display";
        return 0;
    }
    // The first format that has at least the colour, depth and stencil bits asked for and no
    // samples; else the first format.
    for (size_t i = 0; i < s_Display.configs.size(); ++i)
    {
        const int format = int(i + 1);
        // EGL_BUFFER_SIZE includes alpha: an 8/8/8/8 configuration counts 32 and meets a request
        // for 24 or 32 colour bits, while 8/8/8 counts 24 and fails one for 32.
        const int colorBits = ConfigAttribute(format, EGL_BUFFER_SIZE);
        if (colorBits >= descriptor->cColorBits && ConfigAttribute(format, EGL_DEPTH_SIZE) >= descriptor->cDepthBits &&
            ConfigAttribute(format, EGL_STENCIL_SIZE) >= descriptor->cStencilBits &&
            ConfigAttribute(format, EGL_SAMPLES) == 0)
            return format;
    }
    // Valid because an open display has at least one configuration. The caller cannot tell this
    // fallback from a true match of format 1, so it should read the attributes back if they
    // matter.
    return 1;
}

// The descriptor is ignored; the number alone decides.
bool SetPixelFormat(HDC handle, int format, const PIXELFORMATDESCRIPTOR*)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || !OpenDisplay() || !IsValidFormat(format))
    {
        t_LastError = "no device context or no such pixel format";
        return false;
    }
    // Even setting the same number again fails. The format goes away only with the record, at the
    // last ReleaseDC.
    if (dc->pixelFormat != 0)
    {
        t_LastError = "the window's pixel format is already set";
        return false;
    }
    dc->pixelFormat = format;
    return true;
}

int GetPixelFormat(HDC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->pixelFormat : 0;
}

HGLRC wglCreateContext(HDC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || !OpenDisplay())
    {
        // The stored reason is copied because OpenDisplay sets no text on this thread when it
        // merely repeats an earlier failure.
        t_LastError = dc ? s_Display.failure : "no device context";
        return nullptr;
    }
    const int format = dc->pixelFormat != 0 ? dc->pixelFormat : 1;
    // The very first context gets EGL_NO_CONTEXT here and starts the group that later ones join.
    // Without attributes, EGL's default context version applies.
    EGLContext context =
        eglCreateContext(s_Display.display, s_Display.configs[size_t(format - 1)], ShareGroupContext(), nullptr);
    if (context == EGL_NO_CONTEXT)
    {
        SetError("no OpenGL context could be created");
        return nullptr;
    }
    RenderingContext* record = new RenderingContext;
    record->context = context;
    record->pixelFormat = format;
    s_RenderingContexts.push_back(record);
    return reinterpret_cast<HGLRC>(record);
}

// A context current on the calling thread is released first. EGL puts off destroying one that is
// current on another thread until it is released there.
bool wglDeleteContext(HGLRC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    RenderingContext* record = FindContext(handle);
    if (record == nullptr)
    {
        t_LastError = "no such context";
        return false;
    }
    if (t_CurrentContext == handle)
    {
        eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_CurrentContext = nullptr;
        t_CurrentDC = nullptr;
    }
    eglDestroyContext(s_Display.display, record->context);
    for (size_t i = 0; i < s_RenderingContexts.size(); ++i)
        if (s_RenderingContexts[i] == record)
            s_RenderingContexts.erase(s_RenderingContexts.begin() + long(i));
    delete record;
    return true;
}

// Looks up both handles, gets a surface of the right size from SurfaceFor and binds it for drawing
// and reading. This is the only place where surfaces are made, so SwapBuffers depends on it.
bool wglMakeCurrent(HDC dcHandle, HGLRC contextHandle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    // A null context releases whatever is current, whatever the device context handle is. The
    // display may not be open yet, hence the test before the EGL call.
    if (contextHandle == nullptr)
    {
        if (s_Display.display != EGL_NO_DISPLAY)
            eglMakeCurrent(s_Display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_CurrentDC = nullptr;
        t_CurrentContext = nullptr;
        return true;
    }
    DeviceContext* dc = FindDC(dcHandle);
    RenderingContext* record = FindContext(contextHandle);
    if (dc == nullptr || record == nullptr)
    {
        t_LastError = "no such device context or context";
        return false;
    }
    // The device context's own format wins over the rendering context's. Both are in range: one
    // passed IsValidFormat, the other was used to create the context.
    EGLSurface surface = SurfaceFor(*dc, dc->pixelFormat != 0 ? dc->pixelFormat : record->pixelFormat);
    if (surface == EGL_NO_SURFACE)
        return false;
    if (!eglMakeCurrent(s_Display.display, surface, surface, record->context))
    {
        SetError("the context could not be made current");
        return false;
    }
    t_CurrentDC = dcHandle;
    t_CurrentContext = contextHandle;
    return true;
}

HGLRC wglGetCurrentContext() { return t_CurrentContext; }
HDC wglGetCurrentDC() { return t_CurrentDC; }

// Only checks that both handles exist; nothing remains to be shared at this point.
bool wglShareLists(HGLRC first, HGLRC second)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    // Every context already shares with the first one made (see wglCreateContext).
    if (FindContext(first) == nullptr || FindContext(second) == nullptr)
    {
        t_LastError = "no such context";
        return false;
    }
    return true;
}

PROC wglGetProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const NamedProc& entry : kWGLProcs)
        if (strcmp(entry.name, name) == 0)
            return entry.proc;
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

// Fails until wglMakeCurrent has given the device context a surface. On an off-screen buffer
// eglSwapBuffers has no effect, yet this still returns true.
bool SwapBuffers(HDC handle)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || dc->surface == EGL_NO_SURFACE)
    {
        t_LastError = "no device context with a buffer";
        return false;
    }
    if (!eglSwapBuffers(s_Display.display, dc->surface))
    {
        SetError("the buffers could not be swapped");
        return false;
    }
    return true;
}

const char* wglGetExtensionsStringARB(HDC) { return kWGLExtensions; }

// The attributes are name and value pairs ended by a 0 name, and sizes are minimums:
// {WGL_SAMPLES_ARB, 4, 0} also accepts 8 samples. Matches come in EGL's order, at most maxFormats
// of them. No match still returns true, with a count of 0, so callers must test the count.
bool wglChoosePixelFormatARB(HDC handle, const int* intAttributes, const float*, unsigned maxFormats, int* formats,
                             unsigned* formatCount)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (formatCount == nullptr || FindDC(handle) == nullptr || !OpenDisplay())
    {
        t_LastError = "no device context or display";
        return false;
    }
    *formatCount = 0;
    for (size_t i = 0; i < s_Display.configs.size() && *formatCount < maxFormats; ++i)
    {
        const int format = int(i + 1);
        bool matches = true;
        // A null list skips the loop, so every format matches. The loop also stops at the first
        // attribute that fails.
        for (const int* a = intAttributes; a != nullptr && a[0] != 0 && matches; a += 2)
        {
            const int value = a[1];
            switch (a[0])
            {
                case WGL_RED_BITS_ARB: matches = ConfigAttribute(format, EGL_RED_SIZE) >= value; break;
                case WGL_GREEN_BITS_ARB: matches = ConfigAttribute(format, EGL_GREEN_SIZE) >= value; break;
                case WGL_BLUE_BITS_ARB: matches = ConfigAttribute(format, EGL_BLUE_SIZE) >= value; break;
                case WGL_ALPHA_BITS_ARB: matches = ConfigAttribute(format, EGL_ALPHA_SIZE) >= value; break;
                case WGL_DEPTH_BITS_ARB: matches = ConfigAttribute(format, EGL_DEPTH_SIZE) >= value; break;
                case WGL_STENCIL_BITS_ARB: matches = ConfigAttribute(format, EGL_STENCIL_SIZE) >= value; break;
                case WGL_SAMPLES_ARB: matches = ConfigAttribute(format, EGL_SAMPLES) >= value; break;
                // A request for stereo rules out every format.
                case WGL_STEREO_ARB: matches = value == 0; break; // no stereo buffers here
                default: break;                                   // every format draws to windows, accelerated
            }
        }
        if (matches)
            formats[(*formatCount)++] = format;
    }
    return true;
}

// values[i] answers attributes[i], so values needs room for count entries. The layer argument is
// ignored.
bool wglGetPixelFormatAttribivARB(HDC handle, int format, int, unsigned count, const int* attributes, int* values)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (FindDC(handle) == nullptr || !OpenDisplay() || !IsValidFormat(format))
    {
        t_LastError = "no device context or no such pixel format";
        return false;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        switch (attributes[i])
        {
            case WGL_SAMPLES_ARB: values[i] = ConfigAttribute(format, EGL_SAMPLES); break;
            case WGL_SAMPLE_BUFFERS_ARB: values[i] = ConfigAttribute(format, EGL_SAMPLE_BUFFERS); break;
            case WGL_RED_BITS_ARB: values[i] = ConfigAttribute(format, EGL_RED_SIZE); break;
            case WGL_GREEN_BITS_ARB: values[i] = ConfigAttribute(format, EGL_GREEN_SIZE); break;
            case WGL_BLUE_BITS_ARB: values[i] = ConfigAttribute(format, EGL_BLUE_SIZE); break;
            case WGL_ALPHA_BITS_ARB: values[i] = ConfigAttribute(format, EGL_ALPHA_SIZE); break;
            case WGL_DEPTH_BITS_ARB: values[i] = ConfigAttribute(format, EGL_DEPTH_SIZE); break;
            case WGL_STENCIL_BITS_ARB: values[i] = ConfigAttribute(format, EGL_STENCIL_SIZE); break;
            case WGL_COLOR_BITS_ARB: values[i] = ConfigAttribute(format, EGL_BUFFER_SIZE); break;
            case WGL_ACCELERATION_ARB: values[i] = WGL_FULL_ACCELERATION_ARB; break;
            case WGL_PIXEL_TYPE_ARB: values[i] = WGL_TYPE_RGBA_ARB; break;
            case WGL_STEREO_ARB: values[i] = 0; break;
            default: values[i] = 1; break; // draws to windows, supports OpenGL, double-buffered
        }
    }
    return true;
}

// The interval applies to the surface current on this thread, hence the test for a current
// context. Negative values are passed as 0, which swaps without waiting for the display's refresh.
bool wglSwapIntervalEXT(int interval)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Display.display == EGL_NO_DISPLAY || t_CurrentContext == nullptr)
    {
        t_LastError = "no current context";
        return false;
    }
    return eglSwapInterval(s_Display.display, interval < 0 ? 0 : interval) == EGL_TRUE;
}
