#pragma once
// What the screen code reads from the player settings, the quality settings and the command
// line, in one place. Start-up fills it (the player settings and quality levels once loaded,
// the command line through ReadScreenCommandLine); until then it holds the values of a game
// without settings. Plain data: the screen manager, the display table and the configuration
// dialog read it on the main thread.
#include <vector>
#include "Platform/Windows/DisplayModes.h"
#include "Runtime/Foundation/Containers/KavriString.h"

struct ScreenSettings
{
    // Player settings (hasPlayerSettings false: none are loaded).
    bool hasPlayerSettings = false;
    bool resizableWindow = false;
    bool visibleInBackground = false;
    bool stereoscopic3D = false;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    bool defaultIsFullScreen = false;
    int displayResolutionDialog = 0;     // 1 always, 2 with a modifier key or "show-screen-selector"
    int d3d9FullscreenMode = 1;          // 0 exclusive
    int d3d11FullscreenMode = 1;         // 0 exclusive
    KavriStr productName;
    AspectRatioFilter aspectRatioFilter = nullptr;

    // Quality settings.
    std::vector<KavriStr> qualityLevelNames;
    int qualityLevel = 0;
    int antiAliasing = 0;                // samples; 0 or 1 is none
    int vSyncCount = 0;

    // Command line (-1: not given).
    int screenWidthOverride = -1;        // "screen-width", 300 or more
    int screenHeightOverride = -1;       // "screen-height", 200 or more
    int screenQualityOverride = -1;      // "screen-quality", 1 or more
    int screenFullscreenOverride = -1;   // "screen-fullscreen", any value
    int monitorIndex = -1;               // "monitor", given 1-based, kept 0-based
    bool multiDisplay = false;           // "multidisplay"
    bool popupWindow = false;            // "popupwindow"
    bool remoteScreen = false;           // "nscreenid": the window stays hidden
    bool showScreenSelector = false;     // "show-screen-selector"
};

ScreenSettings& GetScreenSettings();

// Reads "screen-fullscreen", "screen-width", "screen-height", "screen-quality", "monitor",
// "multidisplay", "popupwindow", "nscreenid" and "show-screen-selector" into the settings.
// A value that is not a whole number, or is out of its range, is ignored with a warning.
void ReadScreenCommandLine(ScreenSettings& settings);
// Writes the given overrides to the player preferences the start-up switch reads: width and
// height above 0, quality and full screen at 0 or more.
void WriteScreenOverridesToPreferences(const ScreenSettings& settings);
