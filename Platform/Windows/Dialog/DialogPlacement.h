#pragma once
// Where the player's dialog windows go on the screen.
#include "External/Win32/WindowMessages.h"

// Centres the window on the parent, or on the desktop (the primary screen) without one; the
// size stays, offsets truncate toward zero.
void CenterWindowOnParent(HWND window, HWND parent);
// Where a window of that size goes to be centred so (its top-left corner), for a window made
// in place rather than moved after it shows.
void CenteredWindowPosition(int width, int height, HWND parent, int& left, int& top);
