#pragma once
// What the start-up configuration dialog shows and what the user chose in it: the resolutions,
// quality levels and monitors offered with the selected one of each, and the windowed and stereo
// choices. ConfigurationDialog.h prepares it and writes the choices to the preferences; the
// dialog's controls (Dialog/ConfigurationDialogControls.h) change it.
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Player/ScreenManager.h"

struct ConfigurationDialogData
{
    std::vector<Resolution> resolutions;
    std::vector<KavriStr> resolutionNames; // "%i x %i", plus " (rotated)" for portrait sizes
    int selectedResolution = -1;           // -1: none (an empty list)
    std::vector<KavriStr> qualityNames;
    int selectedQuality = 0;
    std::vector<KavriStr> monitorNames; // "Display %i", with " (Left)" and " (Right)"
    int selectedMonitor = -1;
    bool monitorChoiceEnabled = true;
    bool windowed = false;
    bool stereoShown = false;
    bool stereoChecked = false;
};
