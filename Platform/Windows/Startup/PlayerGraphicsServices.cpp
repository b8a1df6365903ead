/*
 * Gathers facts about the game for the statistics report, turns the settings' cursor texture into
 * the default cursor, and starts and stops these services. Starting applies the cursor first, then
 * hands the collected facts to the upload and brings up the remote screen module. The upload
 * object is the one piece of state kept between start and stop.
 */
#include "Platform/Windows/Startup/PlayerGraphicsServices.h"
#include "Platform/Windows/Crash/HardwareStats.h"
#include "Platform/Windows/Screen/CursorTextureImage.h"
#include "Platform/Windows/Screen/NScreenBridge.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
HardwareStatsUpload* s_StatsUpload = nullptr;
}

HardwareStatsGameInfo CollectHardwareStatsGameInfo()
{
    // Each source below may be absent; its fields then keep the defaults of HardwareStatsGameInfo.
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

void ApplyDefaultCursorFromSettings(const PlayerSettings& settings)
{
    const Vector2f hotspot = settings.cursorHotspot;
    if (const Texture2D* texture = settings.defaultCursor)
    {
        // The pixel buffer is declared here so that it outlives the SetDefaultCursor call that
        // receives the cursor made with it.
        std::vector<uint8_t> pixels;
        const CursorTexture cursor = MakeCursorTexture(*texture, pixels);
        SetDefaultCursor(&cursor, hotspot.x, hotspot.y);
    }
    else
        SetDefaultCursor(nullptr, hotspot.x, hotspot.y);
}

void StartPlayerGraphicsServices()
{
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        ApplyDefaultCursorFromSettings(*settings);
    // A second start while an upload object exists sends no second report.
    if (s_StatsUpload == nullptr)
        SendHardwareStatistics(s_StatsUpload, CollectHardwareStatsGameInfo());
    NScreenInitialize();
}

void StopPlayerGraphicsServices()
{
    delete s_StatsUpload;
    // Cleared so that a repeated stop deletes null, which does nothing, and a later start may send
    // again.
    s_StatsUpload = nullptr;
}
