/*
 * Decides whether the start-up dialog appears, fills it from the stored preferences and writes the
 * player's choices back. ShowConfigurationDialog drives the order: refresh the quality levels in
 * the screen settings, create missing preferences, gather the data, run the dialog, and store the
 * result only after Play. The preferences are the link to the rest of the start-up;
 * ApplyStoredQualityLevel, for one, reads the quality choice back from them. The key names must
 * therefore match between the functions that create, read and write them.
 */
#include "Platform/Windows/Startup/ConfigurationDialog.h"
#include "Platform/Windows/Startup/InputRemapping.h"
#include "Platform/Windows/Dialog/ConfigurationDialogWindow.h"
#include "Platform/Windows/Startup/PlayerDataFolder.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "External/Win32/Keyboard.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Services/PlayerPrefs.h"
#include "Platform/Windows/Screen/ScreenSettings.h"
#include "Platform/Windows/Screen/ScreenSetup.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
// The format must take two ints and a string, in that order. Longer results are cut to 95
// characters.
KavriStr Format(const char* format, int a, int b, const char* suffix)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, a, b, suffix);
    return KavriStr(text);
}
}

// Any one of Shift, Control or Alt (VK_MENU) is enough.
bool IsConfigurationModifierKeyHeld()
{
    return IsModifierKeyHeldNow(VK_SHIFT) || IsModifierKeyHeldNow(VK_CONTROL) || IsModifierKeyHeldNow(VK_MENU);
}

// A setting of 1 shows the dialog in any case, and 2 only on request by a held key or the screen
// selector. Other values, such as 0, never show it.
bool ShouldShowConfigurationDialog(int displayResolutionDialog, bool modifierKeyHeld, bool showScreenSelector)
{
    return displayResolutionDialog == 1 || (displayResolutionDialog == 2 && (modifierKeyHeld || showScreenSelector));
}

// Writes only keys that do not exist, so earlier choices survive. Stereo gets no entry here;
// PrepareConfigurationDialog assumes 1 when that key is missing.
void CreateMissingConfigurationPreferences()
{
    const ScreenSettings& settings = GetScreenSettings();
    if (!PlayerPrefsHasKeyRegistry("Screenmanager Resolution Width"))
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", settings.defaultScreenWidth);
    if (!PlayerPrefsHasKeyRegistry("Screenmanager Resolution Height"))
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", settings.defaultScreenHeight);
    if (!PlayerPrefsHasKeyRegistry("Screenmanager Is Fullscreen mode"))
        PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", settings.defaultIsFullScreen ? 1 : 0);
    if (!PlayerPrefsHasKeyRegistry("KavriGraphicsQuality"))
        PlayerPrefsSetIntRegistry("KavriGraphicsQuality", settings.qualityLevel);
    if (!PlayerPrefsHasKeyRegistry("KavriSelectMonitor"))
        PlayerPrefsSetIntRegistry("KavriSelectMonitor", GetPrimaryDisplayIndex());
}

// Expects the quality names and level in the screen settings to be current, which
// ShowConfigurationDialog sees to beforehand. It also changes those settings, by using up the
// requested monitor index.
ConfigurationDialogData PrepareConfigurationDialog()
{
    ScreenSettings& settings = GetScreenSettings();
    ConfigurationDialogData data;
    data.resolutions = GetScreenManager().GetResolutions(0);

    const int wantedWidth = PlayerPrefsGetIntRegistry("Screenmanager Resolution Width", settings.defaultScreenWidth);
    const int wantedHeight = PlayerPrefsGetIntRegistry("Screenmanager Resolution Height", settings.defaultScreenHeight);
    long long nearest = LLONG_MAX;
    for (size_t i = 0; i < data.resolutions.size(); ++i)
    {
        const Resolution& r = data.resolutions[i];
        data.resolutionNames.push_back(Format("%i x %i%s", r.width, r.height, r.width < r.height ? " (rotated)" : ""));
        // The distance is the difference in width plus the difference in height, computed in 64
        // bits so that it cannot overflow an int. For a wanted 1600 x 900, both 1280 x 720 and
        // 1920 x 1080 are 320 + 180 = 500 away; the strict comparison below keeps the one listed
        // first.
        const long long distance = std::llabs(static_cast<long long>(r.width) - wantedWidth) +
                                   std::llabs(static_cast<long long>(r.height) - wantedHeight);
        if (distance < nearest)
        {
            nearest = distance;
            data.selectedResolution = static_cast<int>(i);
        }
    }

    data.qualityNames = settings.qualityLevelNames;
    data.selectedQuality = PlayerPrefsGetIntRegistry("KavriGraphicsQuality", settings.qualityLevel);
    // A stored level can be out of range when the game now has fewer levels. With 3 names, a
    // stored 5 is refused, and a settings level of 4 is clamped to 2. The inner max keeps the
    // upper bound at 0 when there are no names, since clamp needs its bounds in order.
    if (data.selectedQuality < 0 || data.selectedQuality >= static_cast<int>(data.qualityNames.size()))
        data.selectedQuality =
            std::clamp(settings.qualityLevel, 0, std::max(static_cast<int>(data.qualityNames.size()) - 1, 0));

    const int displays = GetDisplayCount();
    for (int i = 1; i <= displays; ++i)
    {
        // Names count from 1 while selectedMonitor counts from 0. Three displays give "Display 1
        // (Left)", "Display 2" and "Display 3 (Right)"; a single display gets no suffix.
        const char* suffix = displays >= 2 && i == 1 ? " (Left)" : displays >= 2 && i == displays ? " (Right)" : "";
        char name[48];
        std::snprintf(name, sizeof(name), "Display %i%s", i, suffix);
        data.monitorNames.push_back(KavriStr(name));
    }
    if (displays > 0)
    {
        // An index set in the screen settings wins over the stored choice. The clamp covers a
        // display that is no longer there: a stored 2 with two displays becomes 1.
        const int wanted =
            settings.monitorIndex >= 0 ? settings.monitorIndex : PlayerPrefsGetIntRegistry("KavriSelectMonitor", 0);
        data.selectedMonitor = std::clamp(wanted, 0, displays - 1);
    }
    // Exclusive full screen on Direct3D 9 stays on the primary monitor.
    data.monitorChoiceEnabled =
        !(IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererD3D9 && settings.d3d9FullscreenMode == 0);
    // The requested index counts once. It is cleared only after it was read above, and later calls
    // go by the stored preference until it is set again.
    settings.monitorIndex = -1;

    data.windowed =
        PlayerPrefsGetIntRegistry("Screenmanager Is Fullscreen mode", settings.defaultIsFullScreen ? 1 : 0) == 0;
    data.stereoShown = DeviceSupportsStereo() && settings.stereoscopic3D;
    // The box can be checked only when it is shown, whatever the preference says.
    data.stereoChecked = data.stereoShown && PlayerPrefsGetIntRegistry("Screenmanager Stereo 3D", 1) != 0;
    return data;
}

void WriteConfigurationChoices(const ConfigurationDialogData& data)
{
    // An index outside the list, as with no resolutions at all, leaves the stored size unchanged.
    if (data.selectedResolution >= 0 && data.selectedResolution < static_cast<int>(data.resolutions.size()))
    {
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Width", data.resolutions[data.selectedResolution].width);
        PlayerPrefsSetIntRegistry("Screenmanager Resolution Height", data.resolutions[data.selectedResolution].height);
    }
    const int levels = static_cast<int>(data.qualityNames.size());
    const bool qualityValid = data.selectedQuality >= 0 && data.selectedQuality < levels;
    // Unlike the resolution, an invalid quality choice is replaced, by the level in the screen
    // settings.
    PlayerPrefsSetIntRegistry("KavriGraphicsQuality",
                              qualityValid ? data.selectedQuality : GetScreenSettings().qualityLevel);
    PlayerPrefsSetIntRegistry("Screenmanager Is Fullscreen mode", data.windowed ? 0 : 1);
    // Without a stereo device nothing is written, so a choice stored earlier with such a device
    // survives.
    if (DeviceSupportsStereo())
        PlayerPrefsSetIntRegistry("Screenmanager Stereo 3D", data.stereoChecked ? 1 : 0);
    if (data.selectedMonitor >= 0)
        PlayerPrefsSetIntRegistry("KavriSelectMonitor", data.selectedMonitor);
}

// Does nothing without quality settings, without levels or without a stored choice, so the current
// level then stays. The log line reads the level back after the selection and so shows the one in
// effect.
void ApplyStoredQualityLevel()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettingsCount() == 0 ||
        !PlayerPrefsHasKeyRegistry("KavriGraphicsQuality"))
        return;
    quality->SelectPreferredLevel(PlayerPrefsGetIntRegistry("KavriGraphicsQuality", quality->GetCurrentIndex()));
    printf_console("Graphics quality: level %d \"%s\"\n", quality->GetCurrentIndex(),
                   quality->GetCurrent().name.c_str());
}

// True means that the player should start, false that the user cancelled. A dialog that is not
// wanted or cannot be shown also gives true.
bool ShowConfigurationDialog(bool modifierKeyHeld)
{
    ScreenSettings& settings = GetScreenSettings();
    if (!ShouldShowConfigurationDialog(settings.displayResolutionDialog, modifierKeyHeld, settings.showScreenSelector))
        return true;
    // The quality levels offered are the game's quality settings' levels.
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        settings.qualityLevelNames = quality->GetQualitySettingsNames();
        settings.qualityLevel = quality->GetCurrentIndex();
    }
    // Must come before PrepareConfigurationDialog, which then finds a value for each of these
    // keys.
    CreateMissingConfigurationPreferences();
    LoadInputRemapping();
    ConfigurationDialogState state;
    state.data = PrepareConfigurationDialog();
    if (const InputManager* input = GetInputManagerPtr())
    {
        // rows and cells run in parallel: cells[i] describes rows[i], whose axis field is an index
        // into the input manager's axes.
        state.rows = ListInputConfigurationRows(input->GetAxes());
        for (const InputConfigurationRow& row : state.rows)
            state.cells.push_back(DescribeInputConfigurationRow(input->GetAxes()[row.axis], row.negative));
    }
    // Read before the dialog runs, so the log shows what was offered. A negative index means that
    // no resolution was found and must not be used on the names.
    const int selected = state.data.selectedResolution;
    printf_console("Configuration dialog: %zu resolutions, %zu quality levels, %zu displays offered; resolution %s; "
                   "quality level %d\n",
                   state.data.resolutions.size(), state.data.qualityNames.size(), state.data.monitorNames.size(),
                   selected >= 0 ? state.data.resolutionNames[size_t(selected)].c_str() : "none",
                   state.data.selectedQuality);
    const KavriStr caption = Append(settings.productName, " Configuration");
    const KavriStr banner = AppendPathName(GetDataFolder(), "ScreenSelector.bmp");
    const int result = RunConfigurationDialog(state, caption.c_str(), banner.c_str());
    // A negative result returns before anything is written, so the preferences keep their values.
    if (result < 0)
    {
        printf_console("Configuration dialog: no window system to show it in; starting with the stored choices\n");
        return true;
    }
    if (result == IDOK)
        WriteConfigurationChoices(state.data);
    printf_console("Configuration dialog: %s\n", result == IDOK ? "Play!" : "Quit");
    // Only IDCANCEL stops the start.
    return result != IDCANCEL;
}
