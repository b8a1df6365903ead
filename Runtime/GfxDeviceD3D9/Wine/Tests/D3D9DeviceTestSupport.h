#pragma once
// The one Direct3D 9 device the device tests share (the layer holds one per process): made on
// first use, destroyed when the program ends.
#include <cstdint>
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"

class GfxDeviceD3D9;

namespace D3D9TestSupport
{
// Null (and the test fails) when the device could not be created.
GfxDeviceD3D9* GetTestDevice();
// Back to a windowed 320 x 240 back buffer without scaling, antialiasing or buffered-frame limit
// changes, so each test starts from the same device.
void ResetTestDevice(GfxDeviceD3D9& device);
// RGBA bytes of the pixel (x, y counted from the lower left) of the bound target.
struct Pixel
{
    uint8_t r, g, b, a;
};
Pixel ReadPixel(GfxDeviceD3D9& device, int x, int y);
}
