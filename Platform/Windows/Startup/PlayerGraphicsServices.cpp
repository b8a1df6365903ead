#include "Platform/Windows/Startup/PlayerGraphicsServices.h"
#include "Platform/Windows/Crash/HardwareStats.h"
#include "Platform/Windows/Screen/Cursors.h"
#include "Platform/Windows/Screen/NScreenBridge.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
HardwareStatsUpload* s_StatsUpload = nullptr;
}

HardwareStatsGameInfo CollectHardwareStatsGameInfo()
{
    HardwareStatsGameInfo game;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        game.submitAnalytics = settings->GetSubmitAnalytics();
        game.companyName = settings->companyName;
        game.productName = settings->productName;
    }
    if (const BuildSettings* build = GetBuildSettingsPtr())
        game.buildVersion = build->m_Version;
    if (const WindowsScreenManager* screen = GetWindowsScreenManagerPtr())
    {
        const DisplayModeList& modes = screen->GetSetup().modeList;
        game.screenWidth = modes.desktopWidth;
        game.screenHeight = modes.desktopHeight;
    }
    return game;
}

void StartPlayerGraphicsServices()
{
    // The player settings' default cursor; its texture is looked up once textures exist, until
    // then the default is the system arrow at the settings' hotspot.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        SetDefaultCursor(nullptr, settings->cursorHotspot.x, settings->cursorHotspot.y);
    if (s_StatsUpload == nullptr)
        SendHardwareStatistics(s_StatsUpload, CollectHardwareStatsGameInfo());
    NScreenInitialize();
}

void StopPlayerGraphicsServices()
{
    delete s_StatsUpload;
    s_StatsUpload = nullptr;
}
