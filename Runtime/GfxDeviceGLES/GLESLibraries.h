#pragma once
// The OpenGL ES library pair (Mesa's libEGL and libGLESv2, opened by soname, never linked) and
// the one EGL display, configuration, surface and context the ES device renders with. Nothing
// opens a window here: with a window on a display the platform layer's ES window context is
// adopted (GLESWindowContextHooks); otherwise the context draws into an EGL pbuffer of the
// back-buffer size, on Mesa's surfaceless platform when there is no display (llvmpipe renders in
// software).
#include <cstdint>

// How the libraries are opened and searched. Production uses dlopen, dlsym and the EGL
// library's eglGetProcAddress; tests install a scripted opener that answers functions of their
// own (a driver with missing libraries, failing EGL calls, configurations that are refused).
struct GLESLibraryOpener
{
    void* (*open)(const char* soname) = nullptr;
    void* (*symbol)(void* library, const char* name) = nullptr;
};
const GLESLibraryOpener& GetDefaultGLESLibraryOpener();
// Null restores the default. Takes effect at the next LoadGLESLibraries.
void SetGLESLibraryOpener(const GLESLibraryOpener* opener);

// Opens libGLESv2.so.2, then libEGL.so.1, and looks every EGL 1.4, ES 2.0, GL_OES_mapbuffer and
// ES 3.0 name up in the EGL library, then in the ES library (whose answer wins), printing a line
// per name found. A missing library prints "Can't find <soname>" and answers false. Loading again
// forgets every earlier answer first.
bool LoadGLESLibraries();
bool AreGLESLibrariesLoaded();
// How many of the names (EGL, ES 2.0, the map-buffer extension, ES 3.0) the loader knows.
int GetGLESEntryPointNameCount();
// The entry point the loader found for a name of its list, else the ES library's symbol, else
// eglGetProcAddress (extension functions); null when none answers or nothing is loaded.
void* GetGLESProcAddress(const char* name);

// The size of the EGL surface made by the next InitializeEGLContext (the window's client size in
// the player; 256 x 256 until set).
void SetEGLSurfaceSize(int width, int height);
void GetEGLSurfaceSize(int& width, int& height);

// Tears down any earlier context, then makes the display, chooses a configuration renderable at
// ES level 2 or 3, makes the surface and a client-version-3 context and makes it current on the
// calling thread. Each failure prints "GLES30: <call> failed" and answers false; the handles made
// before it stay set. A driver that offers no configuration for the full attribute list (Mesa
// refuses EGL_NATIVE_RENDERABLE) is asked again without that attribute, saying so.
bool InitializeEGLContext(int level);
// eglMakeCurrent with the context's surface and context; false without a display (silently) or
// when the call fails ("GLES30: eglMakeCurrent failed"). A context the system lost
// (EGL_CONTEXT_LOST) is recreated instead (RecreateEGLContext).
bool MakeEGLContextCurrent();
// Makes the context again at the level of the last InitializeEGLContext, saying so on the
// console, and marks it recreated for the next CheckEGLContext: every object of the old context
// is gone and the device must build its own again (GfxDeviceGLES::ReloadAfterContextLoss).
bool RecreateEGLContext();
// Releases the context from the calling thread; 0 without a display, else eglMakeCurrent's result.
int ReleaseEGLContextFromThread();
// True while the display, configuration, surface and context all exist.
bool IsEGLContextValid();
// Sets recreated when the context was made anew since the last check (then clears that mark) and
// answers IsEGLContextValid.
bool CheckEGLContext(bool& recreated);
// True while a context made anew has not been reported by CheckEGLContext yet (the mark stays).
bool IsEGLContextRecreated();
// eglSwapBuffers of the display and surface; on a window surface first eglSwapInterval with the
// quality level's vertical-sync count (GetPresentVSyncCount) when it changed since the last swap.
bool SwapEGLBuffers();
// With a display: nothing current, the context and surface destroyed; then all four handles
// cleared. The display itself stays initialised (EGL shares it across the process).
void ShutdownEGLContext();

struct EGLContextHandles
{
    void* display = nullptr;
    void* config = nullptr;
    void* context = nullptr;
    void* surface = nullptr;
};
EGLContextHandles GetEGLContextHandles();

// The platform layer's window side, installed by the platform at start-up. create brings the
// platform's ES context of the given level up on its main window's surface, makes it current and
// answers its handles; it answers false without a window on a display (headless), and the device
// then keeps its own pbuffer. destroy tears that context down.
struct GLESWindowContextHooks
{
    bool (*create)(int level, EGLContextHandles& out) = nullptr;
    void (*destroy)() = nullptr;
};
// Null forgets the hooks. Takes effect at the next InitializeEGLContext.
void SetGLESWindowContextHooks(const GLESWindowContextHooks* hooks);
// Whether the context in use is the platform's window context.
bool IsEGLContextOnWindow();
