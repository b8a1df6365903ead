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
