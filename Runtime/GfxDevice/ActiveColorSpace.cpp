#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return kUninitializedColorSpace;
    // Linear rendering needs sRGB reads and writes; without them the game renders in gamma.
    const bool deviceRendersLinear = IsGfxDevice() && GetGraphicsCaps().hasSRGBReadWrite;
    return deviceRendersLinear ? settings->m_ActiveColorSpace : kGammaColorSpace;
}
