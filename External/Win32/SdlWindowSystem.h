#pragma once
// The SDL2 back-end of the window layer: real windows on the desktop (X11 or Wayland through
// SDL), message boxes, the system clipboard, monitors and their display modes, cursors and text
// input, whose events become the window messages the engine's window procedure expects.
// Windows and events belong to the thread that installed the back-end (the main thread).
//
// The headless back-end stays the default: ChooseWindowSystem picks this one only for an
// interactive run that has a display to talk to.

// Starts SDL's video part and installs the back-end; false (the headless back-end kept, with a
// console line saying why) when there is no display or SDL cannot start.
bool InstallSdlWindowSystem();
// Closes the back-end's windows on the system side, stops SDL's video part and puts the
// headless back-end back. Window records stay.
void UninstallSdlWindowSystem();

// Batch mode keeps the headless back-end; otherwise the SDL2 back-end when a display is named
// by DISPLAY or WAYLAND_DISPLAY and SDL starts. Answers whether a window system is up.
bool ChooseWindowSystem(bool batchMode);
