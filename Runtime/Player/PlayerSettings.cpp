#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

namespace
{
PlayerSettings* s_PlayerSettings = nullptr;

PlayerLogOption QueryPlayerLogOption()
{
    if (s_PlayerSettings == nullptr)
        return kPlayerSettingsAbsent;
    return s_PlayerSettings->usePlayerLog ? kPlayerLogToFile : kPlayerLogDisabled;
}
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return s_PlayerSettings;
}

void SetPlayerSettings(PlayerSettings* settings)
{
    s_PlayerSettings = settings;
    // The console writer asks the settings whether to open the log file on its first write.
    SetPlayerLogOptionQuery(QueryPlayerLogOption);
}
