#pragma once
// Shader assembly text into Direct3D 9 shader code, through the D3DX9 assembler
// ("d3dx9_43.dll", loaded on first use).
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

// The assembled code, or null after logging the assembler's error text with the assembly and
// the name of the pass it belongs to (empty for none).
ID3DXBuffer* AssembleD3D9Shader(const char* text, const char* passName);
