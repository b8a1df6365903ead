/*
 * Prepares the screen before the engine starts and undoes that after it has stopped.
 * StartPlayerScreen connects text input, picks the window system, reads the command line into the
 * shared ScreenSettings and then lists the displays. Once the player settings are loaded,
 * ApplyPlayerSettingsToScreen adds their values to the same ScreenSettings, including a filter
 * that checks aspect ratios. A separate step forces the null device when there is nothing to draw
 * with.
 */
#include "Platform/Windows/Startup/PlayerScreenStartup.h"

#include <cmath>
#include "External/Win32/SdlWindowSystem.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Startup/PlayerCommandLine.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Platform/Windows/Screen/TextInput.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"

namespace
{
// Looks the settings up on each call instead of keeping a pointer to them; without settings, every
// size is offered.
bool OfferedByCurrentSettings(int width, int height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings == nullptr || IsAspectRatioOffered(settings->m_SupportedAspectRatios, width, height);
}

void ReadScreenCommandLine()
{
    const PlayerStartupValues& values = GetPlayerStartupValues();
    ScreenSettings& screen = GetScreenSettings();
    // Without the option the index is -1, so an explicit monitor 0 can be told from no choice.
    screen.monitorIndex = HasARGV("monitor") ? values.monitorIndex : -1;
    screen.multiDisplay = values.multiDisplayRequested;
    screen.popupWindow = values.popupWindowRequested;
    screen.remoteScreen = HasARGV("nscreenid");
    screen.showScreenSelector = HasARGV("show-screen-selector");
}
} // namespace

// Compares the shape with four named ratios, each with a tolerance of 1% of itself. The ranges do
// not overlap, so their order does not matter. 1366x768 is about 1.7786, within 0.0178 of 16:9,
// and follows that flag; 1024x600 is about 1.7067, matches none and follows "others". A size of
// zero or less is refused before the division.
bool IsAspectRatioOffered(const AspectRatios& offered, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const double ratio = static_cast<double>(width) / height;
    const struct
    {
        double ratio;
        bool offered;
    } kNamed[] = {{4.0 / 3.0, offered.fourThree},
                  {5.0 / 4.0, offered.fiveFour},
                  {16.0 / 10.0, offered.sixteenTen},
                  {16.0 / 9.0, offered.sixteenNine}};
    for (const auto& named : kNamed)
    {
        // The first match decides: a named ratio that is switched off is refused and does not fall
        // through to "others".
        if (std::fabs(ratio - named.ratio) <= named.ratio * 0.01)
            return named.offered;
    }
    return offered.others;
}

ImeInputState& GetPlayerTextInput()
{
    // A function-local static lives until the process exits, so the pointer given to the input
    // method stays valid.
    static ImeInputState state;
    return state;
}

bool StartPlayerScreen(bool batchMode)
{
    // The input method writes typed and composed text here from the first message on.
    SetImeInputState(&GetPlayerTextInput());
    const bool windowSystem = ChooseWindowSystem(batchMode);
    // Batch mode is expected to have no window system, so only an interactive run explains itself;
    // start-up goes on either way.
    if (!batchMode && !windowSystem)
        printf_console("No window system could be opened (DISPLAY and WAYLAND_DISPLAY are not set, or the display "
                       "refused): the player renders off-screen and shows no window. Run it on a desktop or under "
                       "xvfb-run to see it, or give -batchmode to run without graphics.\n");
    ReadScreenCommandLine();
    EnumerateDisplays();
    return windowSystem;
}

void ApplyPlayerSettingsToScreen(const PlayerSettings* settings)
{
    ScreenSettings& screen = GetScreenSettings();
    // Recorded before the null check, so readers can tell absent settings from ones that equal the
    // defaults.
    screen.hasPlayerSettings = settings != nullptr;
    if (settings == nullptr)
        return;
    screen.resizableWindow = settings->resizableWindow;
    screen.visibleInBackground = settings->visibleInBackground;
    screen.stereoscopic3D = settings->m_Stereoscopic3D;
    screen.defaultScreenWidth = settings->defaultScreenWidth;
    screen.defaultScreenHeight = settings->defaultScreenHeight;
    screen.defaultIsFullScreen = settings->defaultIsFullScreen;
    screen.defaultIsNativeResolution = settings->defaultIsNativeResolution;
    screen.displayResolutionDialog = settings->displayResolutionDialog;
    screen.d3d9FullscreenMode = settings->d3d9FullscreenMode;
    screen.d3d11FullscreenMode = settings->d3d11FullscreenMode;
    screen.productName = settings->productName;
    // A function is stored, not a copy of the ratios, so each check uses the settings current at
    // that moment.
    screen.aspectRatioFilter = &OfferedByCurrentSettings;
}

void StopPlayerScreen()
{
    UninstallSdlWindowSystem();
    SetImeInputState(nullptr);
}

bool ChooseNullDeviceWithoutDrawingBackEnd()
{
    const GfxBackEndCreators& creators = GetGfxBackEndCreators();
    // Any forced renderer, or a single registered creator, leaves the choice as it is.
    if (GetForcedGfxRenderer() != kGfxRendererNone || creators.createOpenGL != nullptr ||
        creators.createD3D9 != nullptr || creators.createD3D11 != nullptr)
        return false;
    printf_console("No drawing back-end is built into this player: the null device runs the game, and its window "
                   "shows nothing drawn\n");
    SetForcedGfxRenderer(kGfxRendererNull);
    return true;
}
