#include "Platform/Windows/ScreenSettings.h"
#include "Platform/Windows/PlayerPrefs.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
// The option's value as a whole number; false (with a warning) when it is given but unusable.
bool ReadIntOption(const char* name, int& value)
{
    if (!HasARGV(name))
        return false;
    const KavriStr text = GetFirstValueForARGV(name);
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
    {
        printf_console_warning("Ignoring -%s: \"%s\" is not a whole number\n", name, text.c_str());
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}
}

ScreenSettings& GetScreenSettings()
{
    static ScreenSettings settings;
    return settings;
}

void ReadScreenCommandLine(ScreenSettings& settings)
{
    int value = 0;
    if (ReadIntOption("screen-fullscreen", value))
        settings.screenFullscreenOverride = value;
    if (ReadIntOption("screen-width", value) && value >= 300)
        settings.screenWidthOverride = value;
    if (ReadIntOption("screen-height", value) && value >= 200)
        settings.screenHeightOverride = value;
    if (ReadIntOption("screen-quality", value) && value >= 1)
        settings.screenQualityOverride = value;
    if (ReadIntOption("monitor", value) && value > INT_MIN)
        settings.monitorIndex = value - 1;
    settings.multiDisplay = HasARGV("multidisplay");
    settings.popupWindow = HasARGV("popupwindow");
    settings.remoteScreen = HasARGV("nscreenid");
    settings.showScreenSelector = HasARGV("show-screen-selector");
}

void WriteScreenOverridesToPreferences(const ScreenSettings& settings)
{
    if (settings.screenWidthOverride > 0)
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", settings.screenWidthOverride);
    if (settings.screenHeightOverride > 0)
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", settings.screenHeightOverride);
    if (settings.screenQualityOverride >= 0)
        PlayerPrefsSetIntRegistry("KavriGraphicsQuality", settings.screenQualityOverride);
    if (settings.screenFullscreenOverride >= 0)
        PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", settings.screenFullscreenOverride);
}
