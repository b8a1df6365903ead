#pragma once
// The start-up configuration dialog: which resolutions, quality levels and monitors it offers
// (ConfigurationDialogData.h), what it selects at first, and the preferences its "Play!" button
// writes, which the start-up switch and the quality settings then read. ShowConfigurationDialog
// decides, prepares the data and shows it in the dialog's window
// (Dialog/ConfigurationDialogWindow.h); without a window system start-up goes on with the stored
// choices.
#include "Platform/Windows/Startup/ConfigurationDialogData.h"

// Whether Shift, Ctrl or Alt is held now (on the keyboard itself where the window system can
// tell, so a key held down while the player starts counts).
bool IsConfigurationModifierKeyHeld();
// 1 always; 2 only with Shift, Ctrl or Alt held or "show-screen-selector" given.
bool ShouldShowConfigurationDialog(int displayResolutionDialog, bool modifierKeyHeld, bool showScreenSelector);
// Creates the resolution, full-screen, quality and monitor preferences that do not exist yet
// from the player settings' defaults, the current quality level and the primary display.
void CreateMissingConfigurationPreferences();
// What the dialog shows at first. Forgets the command-line monitor, so the dialog's choice
// rules from then on.
ConfigurationDialogData PrepareConfigurationDialog();
// "Play!": the choices go to the preferences.
void WriteConfigurationChoices(const ConfigurationDialogData& data);
// Makes the level stored under "KavriGraphicsQuality" (by the dialog or "-screen-quality") the
// quality settings' current level, clamped into their list, and reports it; nothing when none
// is stored.
void ApplyStoredQualityLevel();
// False when the user quit; true otherwise (also when no dialog is shown).
bool ShowConfigurationDialog(bool modifierKeyHeld);
