#pragma once
// Where the player's dialog windows go on the screen.
#include "External/Win32/WindowMessages.h"

// Centres the window on the parent, or on the desktop (the primary screen) without one; the
// size stays, offsets truncate toward zero.
void CenterWindowOnParent(HWND window, HWND parent);
