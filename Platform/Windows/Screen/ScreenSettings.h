#pragma once
// What the screen code reads from the player settings, the quality settings and the command
// line, in one place. Start-up fills it (the player settings and quality levels once loaded,
// the command-line values once the player's command line is parsed); until then it holds the
// values of a game without settings. Plain data: the screen manager, the display table and the
// configuration dialog read it on the main thread.
#include <vector>
#include "Platform/Windows/Screen/DisplayModes.h"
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
    bool defaultIsNativeResolution = true; // a first full-screen run takes the desktop's mode
    int displayResolutionDialog = 0;       // 1 always, 2 with a modifier key or "show-screen-selector"
    int d3d9FullscreenMode = 1;            // 0 exclusive
    int d3d11FullscreenMode = 1;           // 0 exclusive
    KavriStr productName;
    AspectRatioFilter aspectRatioFilter = nullptr;

    // Quality settings.
    std::vector<KavriStr> qualityLevelNames;
    int qualityLevel = 0;
    int antiAliasing = 0; // samples; 0 or 1 is none
    int vSyncCount = 0;

    // Command line (the size, quality and full-screen overrides go straight to the preferences
    // when the player reads its command line).
    int monitorIndex = -1;           // "monitor", given 1-based, kept 0-based; -1 = not given
    bool multiDisplay = false;       // "multidisplay"
    bool popupWindow = false;        // "popupwindow"
    bool remoteScreen = false;       // "nscreenid": the window stays hidden
    bool showScreenSelector = false; // "show-screen-selector"
};

ScreenSettings& GetScreenSettings();
