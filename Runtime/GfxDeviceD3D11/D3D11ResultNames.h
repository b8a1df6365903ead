#pragma once
// Names of the result codes Direct3D 11 and DXGI calls give, for the device's failure messages:
// "d3d11: failed to <what> (0x<code>) [<name>]".
#include <cstdint>

// The code's name ("DXGI_ERROR_DEVICE_REMOVED", "E_OUTOFMEMORY", ...) or "unknown result".
const char* GetD3D11ResultName(uint32_t result);

// Prints "d3d11: failed to <what> (0x<code>) [<name>]" to the console.
void PrintD3D11Failure(const char* what, uint32_t result);
