#pragma once
// The windows of further displays on the desktop OpenGL device: one borderless window per
// activated display, placed where the platform's display table says, with a context of its own
// that shares its objects with the master context. Display 0 is the main window and has no entry
// here. Entries are made on demand and live until the device goes; an entry without a window is
// free. Used on the thread that owns the device (activation: the main thread, which creates the
// window).
#include <vector>
#include "Runtime/GfxDeviceOpenGL/GLContext.h"

class GfxDevice;

struct DisplayWindowGL
{
    int displayIndex = 0;
    int width = 0, height = 0;
    HWND window = nullptr;
    GraphicsContextHandle context;
};
typedef std::vector<DisplayWindowGL> DisplayWindowListGL;

// The title of a further display's window.
extern const char kSecondaryDisplayWindowTitle[];

// Opens display `index`'s window (class "KavriWndClass", borderless, shown) and its context, and
// tells the platform which window shows the display. False, making nothing, for display 0, a
// display the platform does not place, one whose window exists, or when the window or its
// context cannot be made (a window made before a failing context is destroyed again).
bool ActivateDisplayWindow(DisplayWindowListGL& list, int index);
// Makes display `index`'s context current (its window becomes the screen) and sets the viewport
// to the display's size; false for a display without a window.
bool SetDisplayWindowTarget(DisplayWindowListGL& list, GfxDevice& device, int index);
// Swaps every display window's buffers, then makes the main context current again and answers
// whether that worked.
bool PresentDisplayWindows(DisplayWindowListGL& list);
// Destroys every display's context and window.
void DestroyDisplayWindows(DisplayWindowListGL& list);
