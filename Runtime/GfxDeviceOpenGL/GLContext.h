#pragma once
// The WGL contexts of the process: the master context on a hidden window, which lives as long
// as the OpenGL device and shares its objects with every other context; the main context the
// device renders and presents with (the master until a window context exists); pixel formats;
// and making a context current on a thread, with the device's state forgotten afterwards.
#include <set>
#include "External/WGL/WGL.h"

struct GLContext
{
    HDC hdc = nullptr;
    HGLRC hglrc = nullptr;
    HWND hwnd = nullptr;   // null in a record that only describes what is current
    int swapInterval = -1; // the vertical-sync interval set on it last (-1: none yet)
};

// A pointer to a context record; null is the invalid handle.
struct GraphicsContextHandle
{
    GLContext* object = nullptr;
    GraphicsContextHandle() = default;
    explicit GraphicsContextHandle(GLContext* context) : object(context) {}
    bool IsValid() const { return object != nullptr; }
    bool operator==(const GraphicsContextHandle& other) const { return object == other.object; }
};

struct GLContextOrder
{
    bool operator()(const GLContext& a, const GLContext& b) const
    {
        return reinterpret_cast<uintptr_t>(a.hglrc) < reinterpret_cast<uintptr_t>(b.hglrc);
    }
};
typedef std::multiset<GLContext, GLContextOrder> GLContextSet;

// Every created context (the master included), ordered by its rendering context.
GLContextSet& GetGLContexts();
GraphicsContextHandle GetMasterGraphicsContext();
void SetMasterGraphicsContext(GraphicsContextHandle context);
GraphicsContextHandle GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextHandle context);
void SetMasterContextClassName(const char* name);
const char* GetMasterContextClassName();
// The calling thread's current device and rendering context (no window).
GLContext GetCurrentGLContext();

// Bits of suppressFlags: 1 skips the device's InvalidateState, 2 its ResetBindings.
enum
{
    kGLContextSkipInvalidate = 1,
    kGLContextSkipResetBindings = 2,
    kGLContextFromRenderThread = 8
};

// formatSamples receives the chosen format's sample count (left alone when the window's format
// was set before). samples is the anti-aliasing the caller asks for.
bool SetupPixelFormat(int width, int height, HWND window, HDC dc, bool doubleBuffered, bool descriptorOnly, int samples,
                      int* formatSamples);
bool CreateMasterGraphicsContext();
GraphicsContextHandle CreateGraphicsContext(HWND window, int width, int height, int samples, int* glSamples,
                                            int* formatSamples);
GraphicsContextHandle CreateMainGraphicsContext(HWND window, int width, int height, int samples, int* glSamples);
void DestroyGraphicsContext(GraphicsContextHandle& context);
void DestroyMainGraphicsContext();
void DestroyMasterGraphicsContext();

bool MakeGraphicsContextCurrent(GraphicsContextHandle context, int suppressFlags);
bool ActivateGraphicsContext(GraphicsContextHandle context, bool noNotify, int suppressFlags);
bool ActivateMasterGraphicsContext();
void PresentGraphicsContext(GraphicsContextHandle context);

// Forgets the windows whose pixel format was set (the windows themselves are gone).
void ResetPixelFormatWindows();
