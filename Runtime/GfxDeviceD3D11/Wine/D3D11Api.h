#pragma once
// Wine's Direct3D 11, DXGI and Win32 declarations. Only the sources of this folder include it, and
// each includes it after the headers of the rest of the tree: Wine's windows.h defines macros and
// names (HWND, CreateWindow, min, max) that our own Win32-shaped layer names too.
#define NOMINMAX
#include <windows.h>
#include <d3d11.h>
#include <d3d11_1.h>
#include <d3d11_2.h>
#include <d3dcompiler.h>
#include <dxgi1_2.h>
// Names of our own that Wine's headers turn into their A/W forms.
#undef PropertySheet
