#pragma once
// The OpenGL offscreen back buffer of a scaled full screen: with OpenGL, full screen never
// changes the display mode; the window covers the monitor, and a smaller game renders into a
// framebuffer of its own size that is stretched into the letterbox when the frame is presented.
// The framebuffer-object calls go through entry points resolved by name from the current
// context (LoadOffscreenGLFunctions); without them every operation only keeps its records.
#include "Runtime/Foundation/Math/Rect.h"

typedef void* (*GLProcLookup)(const char* name);
// Resolves the framebuffer-object, texture and blit entry points; false when one is missing.
// The multisampled renderbuffer storage is optional: without it every buffer is single-sampled.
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

// With one sample the game draws straight into the colour texture. With more, it draws into
// multisampled colour and depth renderbuffers, and the present resolves them into the
// single-sampled texture (its own framebuffer) before stretching that into the letterbox, since
// a multisampled image cannot be scaled by the blit that resolves it.
struct ScreenOffscreenBuffer
{
    bool active = false;
    unsigned framebuffer = 0; // the one the game draws into
    OffscreenBufferRecord color, depth;
    unsigned resolveFramebuffer = 0; // multisampled only: holds the resolved texture
    OffscreenBufferRecord resolved;
    int width = 0, height = 0; // the size it was last asked for
    int requestedSamples = 1;  // the sample count it was last asked for
    int samples = 1;           // what it got: 1 without the entry points or driver support

    // Builds the buffer again at the size and colour space it was last asked for, in the context
    // now current; the former objects are forgotten without deleting them (they belonged to a
    // context that is gone, whose names may now mean other objects). Nothing when switched off.
    void Recreate();

    // Destroys any previous buffer, then builds the buffers of the size with the sample count
    // (below 2: single-sampled; above the driver's maximum: its maximum), attaches them and makes
    // the framebuffer the screen.
    void Create(int width, int height, bool linearColorSpace, int samples = 1);
    // The objects stay allocated; the window becomes the screen again.
    void SwitchOff();
    void Destroy();
    // Stretches the game image (0, 0, gameWidth, gameHeight) into the letterbox of the window's
    // framebuffer with linear filtering, resolving a multisampled image first; nothing when the
    // window is the screen.
    void Present(int gameWidth, int gameHeight, const RectT<int>& letterbox) const;
};
