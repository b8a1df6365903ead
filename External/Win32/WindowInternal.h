#pragma once
// What the message queue needs to know about windows; shared by Window.cpp and MessageQueue.cpp.
#include <cstdint>
#include "External/Win32/WindowMessages.h"

// The kernel ID of the calling thread.
uint64_t CurrentThreadId();
// False for an unknown window.
bool GetWindowOwnerAndProcedure(HWND window, uint64_t& ownerThread, WNDPROC& procedure);
