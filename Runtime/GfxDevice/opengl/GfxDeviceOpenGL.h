#pragma once
// The front door of the OpenGL back-end for the player's start-up.

// Offers the desktop OpenGL device to device selection (GfxBackEndCreators::createOpenGL).
void InstallGfxDeviceOpenGL();
