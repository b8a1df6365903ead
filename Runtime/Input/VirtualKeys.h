#pragma once
// The key code (KeyCodes.h) of each virtual key of the window layer's key messages; 0 for a
// virtual key that names no key. VK_CONTROL reads as left Ctrl; VK_SHIFT and VK_MENU have no
// entry (their messages name the side through their parameters).
int GetVirtualKeyCode(int virtualKey);
