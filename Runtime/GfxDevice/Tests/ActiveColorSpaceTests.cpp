/*
 * Checks GetActiveColorSpace against a table of player settings, device presence and sRGB support.
 * Linear is expected when it is chosen and both a device and sRGB support are present; without
 * settings the answer is the uninitialized value, and the other rows give gamma. These inputs are
 * global, so the test installs them for each row and puts settings and sRGB support back at the
 * end.
 */
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

TEST(ActiveColorSpace, FollowsTheSettingsInSlotZeroAndTheDevicesSRGBSupport)
{
    struct Case
    {
        bool settings;
        int chosen;
        bool device;
        bool sRGB;
        int expected;
    };
    const Case cases[] = {
        {false, kLinearColorSpace, true, true, kUninitializedColorSpace},
        {true, kLinearColorSpace, true, true, kLinearColorSpace},
        {true, kLinearColorSpace, true, false, kGammaColorSpace},
        {true, kLinearColorSpace, false, true, kGammaColorSpace}, // no device renders it yet
        {true, kGammaColorSpace, true, true, kGammaColorSpace},
    };
    PlayerSettings* const savedSettings = GetPlayerSettingsPtr();
    const bool savedSRGB = GetGraphicsCaps().hasSRGBReadWrite;
    NullGfxDevice device;
    for (const Case& c : cases)
    {
        PlayerSettings settings;
        settings.m_ActiveColorSpace = c.chosen;
        // The settings object lives for one pass of the loop, so it is installed anew before each
        // query.
        SetPlayerSettings(c.settings ? &settings : nullptr);
        SetGfxDevice(c.device ? &device : nullptr);
        GetGraphicsCaps().hasSRGBReadWrite = c.sRGB;
        EXPECT_EQ(c.expected, GetActiveColorSpace()) << c.settings << c.chosen << c.device << c.sRGB;
    }
    // The device is a local, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    GetGraphicsCaps().hasSRGBReadWrite = savedSRGB;
    SetPlayerSettings(savedSettings);
}
