#pragma once
// The front door of the OpenGL back-end for the player's start-up and its screen manager.
#include "External/Win32/WindowMessages.h"

// Offers the desktop OpenGL device to device selection (GfxBackEndCreators::createOpenGL).
void InstallGfxDeviceOpenGL();

// The screen manager's window: drops the former window's context, then makes the device render
// into this window with about `samples` samples (glSamples receives the count the window got).
// False when the window's context cannot be made (the reason is in the log).
bool SetupOpenGLWindowContext(HWND window, int width, int height, int samples, int& glSamples);
// Drops the window's context before the window changes or goes; the device renders off screen
// with its master context until the next window context.
void DestroyOpenGLWindowContext();

// A scaled full screen: the framebuffer the device binds as the screen (the screen manager's
// offscreen back buffer, or 0 for the window's own). Called with the device's context current.
void SetOpenGLScreenFramebuffer(unsigned framebuffer);
// What presenting a frame does before the buffers swap while the screen is an offscreen back
// buffer: the screen manager stretches it into the window's letterbox (filled by the screen
// manager when it is made, emptied when it goes).
struct OpenGLPresentHooks
{
    void (*presentOffscreen)() = nullptr;
};
void SetOpenGLPresentHooks(const OpenGLPresentHooks& hooks);
// An OpenGL entry point of the current context, by name.
void* GetOpenGLProcAddress(const char* name);
