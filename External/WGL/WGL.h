#pragma once
// Our WGL-shaped layer over EGL: device contexts of windows, pixel formats, rendering contexts,
// activation per thread and the WGL extension calls the OpenGL device makes. See README.md for
// what backs each call and what it cannot do.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

typedef struct HDC__* HDC;     // a window's device context; null is none
typedef struct HGLRC__* HGLRC; // a rendering context; null is none
typedef void (*PROC)();

// The fields of the pixel format descriptor the engine fills and reads.
struct PIXELFORMATDESCRIPTOR
{
    uint16_t nSize = sizeof(PIXELFORMATDESCRIPTOR);
    uint16_t nVersion = 1;
    uint32_t dwFlags = 0;
    uint8_t iPixelType = 0;
    uint8_t cColorBits = 0;
    uint8_t cAlphaBits = 0;
    uint8_t cDepthBits = 0;
    uint8_t cStencilBits = 0;
    uint8_t iLayerType = 0;
};

enum : uint32_t
{
    PFD_DOUBLEBUFFER = 0x00000001,
    PFD_STEREO = 0x00000002,
    PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_SUPPORT_OPENGL = 0x00000020,
};
enum : uint8_t
{
    PFD_TYPE_RGBA = 0,
    PFD_MAIN_PLANE = 0,
};

// Pixel format attributes (WGL_ARB_pixel_format, WGL_ARB_multisample).
enum : int
{
    WGL_DRAW_TO_WINDOW_ARB = 0x2001,
    WGL_ACCELERATION_ARB = 0x2003,
    WGL_SUPPORT_OPENGL_ARB = 0x2010,
    WGL_DOUBLE_BUFFER_ARB = 0x2011,
    WGL_STEREO_ARB = 0x2012,
    WGL_PIXEL_TYPE_ARB = 0x2013,
    WGL_COLOR_BITS_ARB = 0x2014,
    WGL_RED_BITS_ARB = 0x2015,
    WGL_GREEN_BITS_ARB = 0x2017,
    WGL_BLUE_BITS_ARB = 0x2019,
    WGL_ALPHA_BITS_ARB = 0x201B,
    WGL_DEPTH_BITS_ARB = 0x2022,
    WGL_STENCIL_BITS_ARB = 0x2023,
    WGL_FULL_ACCELERATION_ARB = 0x2027,
    WGL_TYPE_RGBA_ARB = 0x202B,
    WGL_SAMPLE_BUFFERS_ARB = 0x2041,
    WGL_SAMPLES_ARB = 0x2042,
};

// Device contexts. Every window has one device context, made on the first GetDC and kept until
// the last ReleaseDC; a null window has none.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);

// Pixel formats are numbered from 1 over the display's configurations. A device context takes
// one format, once.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
bool SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int GetPixelFormat(HDC dc);

// Rendering contexts. A context takes the device context's pixel format (the first format when
// none was set) and shares its objects with every other context of the process.
HGLRC wglCreateContext(HDC dc);
bool wglDeleteContext(HGLRC context);
// (null, null) makes nothing current on the calling thread.
bool wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
bool wglShareLists(HGLRC first, HGLRC second);
// Null when the entry point is unknown.
PROC wglGetProcAddress(const char* name);
bool SwapBuffers(HDC dc);

// The WGL extension calls; wglGetProcAddress also answers them by name.
const char* wglGetExtensionsStringARB(HDC dc);
bool wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const float* floatAttributes, unsigned maxFormats,
                             int* formats, unsigned* formatCount);
bool wglGetPixelFormatAttribivARB(HDC dc, int format, int layer, unsigned count, const int* attributes, int* values);
bool wglSwapIntervalEXT(int interval);

// The last failure of a call of this layer on the calling thread, as text ("" when none).
const char* GetLastWGLErrorText();

// Whether a display could be opened (the layer opens it on first use); false on a machine
// without EGL, with the reason in GetLastWGLErrorText.
bool IsWGLAvailable();
