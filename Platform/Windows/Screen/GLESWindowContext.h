#pragma once
// The EGL side of the main window on the OpenGL ES paths: four process-wide handles (display,
// config, context, surface), their bring-up, the context handed between threads, the frame
// present and the teardown. Every EGL call goes through one table of entry points resolved by
// name from the system's libEGL (Mesa renders in software when there is no GPU), so tests can
// put a recording table in its place.
//
// With a window system the surface is the main window's own; without one (headless, tests)
// the display is Mesa's surfaceless platform and the surface an off-screen buffer of the
// window's client size, so the same code renders real pixels with no display at all.
#include <cstdint>

// The EGL entry points used, by their EGL names. Opaque handles are pointers; EGLBoolean and
// EGLint are 32-bit numbers.
struct EGLEntryPoints
{
    void* (*eglGetDisplay)(void* nativeDisplay);
    void* (*eglGetPlatformDisplay)(uint32_t platform, void* nativeDisplay, const intptr_t* attributes);
    uint32_t (*eglInitialize)(void* display, int32_t* major, int32_t* minor);
    uint32_t (*eglChooseConfig)(void* display, const int32_t* attributes, void** configs, int32_t size, int32_t* count);
    void* (*eglCreateWindowSurface)(void* display, void* config, uintptr_t window, const int32_t* attributes);
    void* (*eglCreatePbufferSurface)(void* display, void* config, const int32_t* attributes);
    void* (*eglCreateContext)(void* display, void* config, void* shareContext, const int32_t* attributes);
    uint32_t (*eglMakeCurrent)(void* display, void* draw, void* read, void* context);
    uint32_t (*eglDestroyContext)(void* display, void* context);
    uint32_t (*eglDestroySurface)(void* display, void* surface);
    uint32_t (*eglTerminate)(void* display);
    uint32_t (*eglSwapBuffers)(void* display, void* surface);
    uint32_t (*eglBindAPI)(uint32_t api);
    void* (*eglGetProcAddress)(const char* name);
    uint32_t (*eglGetConfigAttrib)(void* display, void* config, int32_t attribute, int32_t* value);
};

// The table in use: null until GLESLoadLibraries succeeds or a test installs one.
const EGLEntryPoints* GetEGLEntryPoints();
// Installs a table (not copied; null forgets it).
void SetEGLEntryPoints(const EGLEntryPoints* entryPoints);
// Opens the system's libEGL and resolves every entry point by name, printing
// "  loaded EGL: <name>" for each one found. False, with "Can't find libEGL" on the console,
// when the library cannot be opened.
bool GLESLoadLibraries();

extern void* gEGLDisplay;
extern void* gEGLConfig;
extern void* gEGLContext;
extern void* gEGLSurface;

// Brings the main window's context up for OpenGL ES `majorVersion` (2 or 3) and makes it
// current. A failed step prints its line and answers false, keeping the handles set so far.
// From the display's opening on, the player reads as quitting (IsPlayerQuitDone) until it returns,
// then as before.
bool GLESCreateWindowContext(int majorVersion);
bool GLESMakeContextCurrent();
// Unbinds the context from the calling thread; 0 when there is no display.
uint32_t GLESReleaseCurrentContext();

// All four handles are set.
bool GLESIsContextValid();
// reloadResources is always set false: this context never loses its resources.
bool GLESCheckContext(bool& reloadResources);
// Unbinds, destroys the context and surface, terminates the display (results ignored) and
// clears all four handles; calls nothing when there is no display.
void GLESDestroyContext();
uint32_t GLESSwapBuffers();

// Offers this context to the OpenGL ES device (its GLESWindowContextHooks): when the main window
// lies on a display, the device renders into the window's own surface; headless, the device
// keeps its off-screen buffer.
void InstallGLESWindowContextHooks();
