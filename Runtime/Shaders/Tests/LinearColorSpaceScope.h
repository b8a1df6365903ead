#pragma once
// Makes the active colour space linear (or gamma) for a test's scope: player settings asking
// for it, on a null device that reads and writes sRGB; restores everything on exit.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

class LinearColorSpaceScope
{
public:
    explicit LinearColorSpaceScope(bool linear)
        : m_SavedSettings(GetPlayerSettingsPtr()), m_SavedSRGB(GetGraphicsCaps().hasSRGBReadWrite),
          m_SavedDevice(IsGfxDevice() ? &GetGfxDevice() : nullptr)
    {
        m_Settings.m_ActiveColorSpace = linear ? kLinearColorSpace : kGammaColorSpace;
        SetPlayerSettings(&m_Settings);
        SetGfxDevice(&m_Device);
        GetGraphicsCaps().hasSRGBReadWrite = true;
    }
    ~LinearColorSpaceScope()
    {
        SetGfxDevice(m_SavedDevice);
        GetGraphicsCaps().hasSRGBReadWrite = m_SavedSRGB;
        SetPlayerSettings(m_SavedSettings);
    }
    LinearColorSpaceScope(const LinearColorSpaceScope&) = delete;
    LinearColorSpaceScope& operator=(const LinearColorSpaceScope&) = delete;

private:
    PlayerSettings* m_SavedSettings;
    bool m_SavedSRGB;
    GfxDevice* m_SavedDevice;
    PlayerSettings m_Settings;
    NullGfxDevice m_Device;
};
