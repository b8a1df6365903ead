#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace D3D9TestSupport
{
namespace
{
GfxDeviceD3D9* s_Device = nullptr;

class DeviceEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (s_Device != nullptr)
            KAVRI_DELETE(s_Device, kMemGfxDevice);
        s_Device = nullptr;
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
}

GfxDeviceD3D9* GetTestDevice()
{
    if (s_Device == nullptr)
        s_Device = static_cast<GfxDeviceD3D9*>(CreateD3D9GfxDevice(false));
    EXPECT_NE(nullptr, s_Device) << "Wine's Direct3D 9 gave no device";
    if (s_Device != nullptr)
        ResetTestDevice(*s_Device);
    return s_Device;
}

void ResetTestDevice(GfxDeviceD3D9& device)
{
    int colorBytes, displayBytes, depthBytes, samples;
    EXPECT_TRUE(SetupD3D9Device(device, nullptr, 320, 240, 320, 240, 0, false, 0, 0, colorBytes, displayBytes,
                                depthBytes, samples));
    device.SetMaxBufferedFrames(1);
    device.SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
    device.DisableScissor();
    device.SetViewport(RectInt(0, 0, 320, 240));
}

Pixel ReadPixel(GfxDeviceD3D9& device, int x, int y)
{
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(x, y, 1, 1, rgba)) << x << "," << y;
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}
}
