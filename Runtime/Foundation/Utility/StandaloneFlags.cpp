/*
 * Stores each flag as text in the registry and turns only the two exact, case-sensitive words back
 * into a bool, so a failed read and an unknown text both end at the caller's default.
 */
#include "Runtime/Foundation/Utility/StandaloneFlags.h"

#include <string>
#include "External/Win32/Registry.h"

namespace
{
const char kStandaloneFlagsKey[] = "Software\\Kavri\\KavriStandalone";
}

bool SetStandaloneFlag(const char* name, bool value)
{
    return RegistrySetString(kStandaloneFlagsKey, name, value ? "yes" : "no");
}

bool GetStandaloneFlag(const char* name, bool defaultValue)
{
    std::string text;
    if (!RegistryGetString(kStandaloneFlagsKey, name, text))
        return defaultValue;
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}
