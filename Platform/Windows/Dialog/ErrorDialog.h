#pragma once
// The start-up error dialog: a modal window captioned "Error" (dialog 105, 256 x 121 dialog
// units) with the error icon, the message, "Details:" over a read-only box that lists the
// collected error text, and a default "OK" button. It is centred on its owner, or on the desktop
// without one. OK (a click on the button, Return or Space) ends it with 1, Cancel (Escape or the
// window's close box) with 2. Painted with rectangles and the dialog font, like the player's
// other dialogs. Main thread only.
#include <string>
#include "External/Win32/WindowMessages.h"

// One control's place in the dialog's client area, in pixels.
struct ErrorDialogBox
{
    int x, y, width, height;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The dialog's size and its controls' places: dialog units of the 8-point dialog font, whose
// character cell is 6 x 13 pixels (a horizontal unit is a quarter cell, a vertical one an eighth).
struct ErrorDialogLayout
{
    int width, height;
    ErrorDialogBox icon, message, detailsLabel, details, ok;
};
ErrorDialogLayout GetErrorDialogLayout();

enum
{
    kErrorDialogOK = 1,
    kErrorDialogCancel = 2
};

// Shows the dialog until it ends; answers kErrorDialogOK or kErrorDialogCancel, or 0 when no
// window could be shown (no window system, or one that puts no windows on screen).
int ShowErrorDialogWindow(HWND owner, const std::string& message, const std::string& details);
