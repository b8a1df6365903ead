#pragma once
// The one Direct3D 11 device the device tests share (the layer holds one per process): made on
// first use, destroyed when the program ends.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDeviceD3D11/Wine/Tests/D3D11GTest.h"

class GfxDeviceD3D11;

namespace D3D11TestSupport
{
// Null (and the test fails) when the device could not be created. The device is set up again
// for a windowed 320 x 240 back buffer without anti-aliasing, bound, with the full viewport.
GfxDeviceD3D11* GetTestDevice();
// Destroys the shared device and makes a new one with these command-line options (the next
// GetTestDevice without options makes a default one again).
GfxDeviceD3D11* RecreateTestDevice(std::vector<const char*> options);
void ResetTestDevice(GfxDeviceD3D11& device);

// RGBA bytes of the pixel (x, y counted from the lower left) of the bound target.
struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel& other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }
};
Pixel ReadPixel(GfxDeviceD3D11& device, int x, int y);
void ExpectPixel(GfxDeviceD3D11& device, int x, int y, Pixel expected, int tolerance = 0);

// HLSL compiled by "d3dcompiler_47.dll" into bytecode (empty, and the test fails, on an error).
std::vector<uint8_t> CompileHLSL(const char* source, const char* profile);
// The program text a shader pass carries for the bytecode: the profile, a line break and two
// letters 'a'-'p' per byte.
std::string ProgramText(const char* profile, const std::vector<uint8_t>& bytecode);
}
