#pragma once
// The configuration dialog's window: a modal window of its own, painted with rectangles and the
// dialog font, that shows the controls of ConfigurationDialogControls.h and runs its own message
// loop until "Play!" or "Quit".
#include "External/Win32/WindowMessages.h"
#include "Platform/Windows/Dialog/ConfigurationDialogControls.h"

// Shows the dialog captioned `caption` with the banner image file (none when it cannot be read)
// and answers IDOK ("Play!", the choices left in state.data) or IDCANCEL ("Quit", the close box,
// Escape, or a quit request); -1 when no window can be shown.
int RunConfigurationDialog(ConfigurationDialogState& state, const char* caption, const char* bannerPath);
