#pragma once
// Activating a display of the display table (Displays.h) for scripts: the screen manager first
// makes the main window a borderless window on display 0 (once); display 0 is then shown by the
// main window, others by the graphics device, which renders to them from then on. Main thread.

// False for an index outside the table, a display without a monitor, or when the main window
// cannot go borderless. Width and height (when above 0) are clamped to the native size.
bool ActivateDisplay(int index, int width, int height, int refreshRate);
