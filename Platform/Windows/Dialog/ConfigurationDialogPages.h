#pragma once
// The configuration dialog's tab control (id 1016) with its two pages, "Graphics" (template
// "#107") and "Input" ("#108"), kept by the tab-page service (TabPages.h). The dialog's window
// hands clicks on the tab strip to the control and its notifications back to the service; the
// page shown is the one the dialog paints and whose controls answer clicks.
#include "External/Win32/TabControl.h"
#include "Platform/Windows/Dialog/ConfigurationDialogControls.h"
#include "Platform/Windows/Dialog/TabPages.h"

enum
{
    kConfigurationTabControlId = 1016
};

// Makes the tab control and the pages in the dialog window, the Graphics page shown. Every page
// uses `procedure`. False when the tab control cannot be made.
bool CreateConfigurationDialogPages(HWND dialog, TabPages& pages, TabPageProcedure procedure);
// A click at a point of the dialog's client area: on the tab control it goes to the control
// (which may switch pages through WM_NOTIFY to the dialog) and true is answered; elsewhere false.
bool ClickConfigurationDialogTabs(HWND dialog, int x, int y);
// The dialog's WM_NOTIFY: the tab control's are the service's. Answers the service's answer and
// sets the state's page to the one shown.
int NotifyConfigurationDialogPages(const NMHDR* notification, ConfigurationDialogState& state);
// The tab items' rectangles in the dialog's client coordinates (for painting).
DialogRect ConfigurationDialogTabRect(const TabPages& pages, int index);
