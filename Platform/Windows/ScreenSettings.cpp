/*
 * Holds the process's one settings object, built on the first call.
 */
#include "Platform/Windows/ScreenSettings.h"

ScreenSettings& GetScreenSettings()
{
    static ScreenSettings settings;
    return settings;
}
