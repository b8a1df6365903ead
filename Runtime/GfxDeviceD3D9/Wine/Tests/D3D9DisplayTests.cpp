#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"

using D3D9TestSupport::GetTestDevice;
using D3D9TestSupport::ReadPixel;

namespace
{
// One further display beside the main window: display 1 at (40, 30), 64 x 48.
class OneDisplayPlatform final : public PlatformServices
{
public:
    bool GetDisplayWindowPlacement(int index, int& x, int& y, int& width, int& height) const override
    {
        // For any other index the outputs are left untouched, so the caller must go by the return
        // value.
        if (index != 1)
            return false;
        x = 40, y = 30, width = 64, height = 48;
        return true;
    }
};

// Removes the platform again when the test ends, even when an ASSERT returns early, so no pointer
// to the destroyed member stays installed.
struct PlatformFixture
{
    OneDisplayPlatform platform;
    PlatformFixture() { InstallPlatformServices(&platform); }
    ~PlatformFixture() { InstallPlatformServices(nullptr); }
};

void ClearAndExpect(GfxDeviceD3D9& device, const ColorRGBAf& color, uint8_t r, uint8_t g, uint8_t b, const char* what)
{
    device.BeginFrame();
    device.Clear(kGfxClearAll, color, 1.0f, 0);
    device.EndFrame();
    // (10, 10) lies inside both the 64 x 48 display and the main window, so one position serves
    // for every target.
    const D3D9TestSupport::Pixel got = ReadPixel(device, 10, 10);
    EXPECT_EQ(r, got.r) << what;
    EXPECT_EQ(g, got.g) << what;
    EXPECT_EQ(b, got.b) << what;
}
}

// A further display gets a swap chain of its own: it is a target of its size, keeps its pixels
// apart from the main window's, and is made again by a resolution change.
TEST(D3D9Displays, AnActivatedDisplayIsATargetOfItsOwnAcrossAReset)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    PlatformFixture fixture;
    // The order matters: this refusal can only be seen before ActivateDisplay(1) succeeds.
    EXPECT_FALSE(device->SetDisplayTarget(1)) << "not active yet";
    EXPECT_FALSE(device->ActivateDisplay(2)) << "the platform places no display 2";
    EXPECT_FALSE(device->ActivateDisplay(0)) << "display 0 is the main window";
    ASSERT_TRUE(device->ActivateDisplay(1));
    EXPECT_FALSE(device->ActivateDisplay(1)) << "already active";

    ClearAndExpect(*device, ColorRGBAf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 255, "main window");
    ASSERT_TRUE(device->SetDisplayTarget(1));
    // The size tells the two targets apart: 64 x 48 is the display, 320 x 240 the main window.
    EXPECT_EQ(64, device->GetCurrentTargetWidth());
    EXPECT_EQ(48, device->GetCurrentTargetHeight());
    ClearAndExpect(*device, ColorRGBAf{1.0f, 0.0f, 1.0f, 1.0f}, 255, 0, 255, "display 1");
    device->PresentBackBuffer();
    EXPECT_EQ(320, device->GetCurrentTargetWidth()) << "presenting binds the main window again";

    int colorBytes, displayBytes, depthBytes, samples;
    // Display 1 is not activated again afterwards; its activation has to outlast the reset.
    ASSERT_TRUE(SetupD3D9Device(*device, nullptr, 400, 300, 400, 300, 0, false, 0, 0, colorBytes, displayBytes,
                                depthBytes, samples));
    ASSERT_TRUE(device->SetDisplayTarget(1)) << "the display's swap chain is made again after the reset";
    // Green was not used before, so pixels from the old swap chain would fail the check.
    ClearAndExpect(*device, ColorRGBAf{0.0f, 1.0f, 0.0f, 1.0f}, 0, 255, 0, "display 1 after the reset");
    device->PresentBackBuffer();
}
