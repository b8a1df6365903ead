#pragma once
// The OpenGL offscreen back buffer of a scaled full screen: with OpenGL, full screen never
// changes the display mode; the window covers the monitor, and a smaller game renders into a
// framebuffer of its own size that is stretched into the letterbox when the frame is presented.
// The framebuffer-object calls go through entry points resolved by name from the current
// context (LoadOffscreenGLFunctions); without them every operation only keeps its records.
#include "Runtime/Foundation/Math/Rect.h"

typedef void* (*GLProcLookup)(const char* name);
// Resolves the framebuffer-object, texture and blit entry points; false when one is missing.
bool LoadOffscreenGLFunctions(GLProcLookup lookup);
bool AreOffscreenGLFunctionsLoaded();

// The framebuffer the renderer binds as the screen: the offscreen one while it is active, else 0.
unsigned GetScreenFramebuffer();

// Internal formats by index: 0 RGBA8, 1 SRGB8_ALPHA8 (linear colour space), 2 DEPTH_COMPONENT24.
struct OffscreenBufferRecord
{
    unsigned name = 0;
    bool isRenderbuffer = false; // else a texture
    int format = 0;
};

struct ScreenOffscreenBuffer
{
    bool active = false;
    unsigned framebuffer = 0;
    OffscreenBufferRecord color, depth;
    int width = 0, height = 0; // the size it was last asked for

    // Builds the buffer again at the size and colour space it was last asked for, in the context
    // now current; the former objects are forgotten without deleting them (they belonged to a
    // context that is gone, whose names may now mean other objects). Nothing when switched off.
    void Recreate();

    // Destroys any previous buffer, then builds a single-sampled colour texture and a depth
    // renderbuffer of the size, attaches them and makes the framebuffer the screen.
    void Create(int width, int height, bool linearColorSpace);
    // The objects stay allocated; the window becomes the screen again.
    void SwitchOff();
    void Destroy();
    // Stretches the game image (0, 0, gameWidth, gameHeight) into the letterbox of the window's
    // framebuffer with linear filtering; nothing when the window is the screen.
    void Present(int gameWidth, int gameHeight, const RectT<int>& letterbox) const;
};
