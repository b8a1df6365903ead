#pragma once
// The keyboard of an X display as it is now, asked of the X server: what a window system that
// sends key events only to a focused window cannot tell before the first one arrives (a key
// held while the program starts). libX11 ("libX11.so.6") is opened at the first question, not
// linked.

// Whether the modifier key (VK_SHIFT, VK_CONTROL, VK_MENU or one of their sided keys) is held on
// the display named by DISPLAY. False for any other key, without an X display, or when libX11
// cannot be opened.
bool X11IsModifierKeyHeld(int virtualKey);
