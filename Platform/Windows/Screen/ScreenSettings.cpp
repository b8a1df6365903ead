/*
 * Holds the one settings record, built on the first call.
 */
#include "Platform/Windows/Screen/ScreenSettings.h"

ScreenSettings& GetScreenSettings()
{
    static ScreenSettings settings;
    return settings;
}
