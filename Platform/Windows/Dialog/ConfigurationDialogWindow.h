#pragma once
// The configuration dialog's window: a modal window of its own, painted with rectangles and the
// dialog font, that shows the controls of ConfigurationDialogControls.h and runs its own message
// loop until "Play!" or "Quit".
#include "External/Win32/WindowMessages.h"
#include "Platform/Windows/Dialog/ConfigurationDialogControls.h"

// Centres the window on the parent, or on the desktop (the primary screen) without one; the
// size stays, offsets truncate toward zero.
void CenterWindowOnParent(HWND window, HWND parent);

// Shows the dialog captioned `caption` with the banner image file (none when it cannot be read)
// and answers IDOK ("Play!", the choices left in state.data) or IDCANCEL ("Quit", the close box,
// Escape, or a quit request); -1 when no window can be shown.
int RunConfigurationDialog(ConfigurationDialogState& state, const char* caption, const char* bannerPath);
