#pragma once
// The back-end behind windows, message boxes and the clipboard. The headless back-end is the
// default (tests, batch mode, no display): windows are records only, message boxes are not
// shown, and the clipboard is a store inside the process. A display back-end installs its
// table at start-up, once it has a window system; its functions then serve these calls.
#include <cstdint>
#include <string>
#include "External/Win32/WindowMessages.h"

struct WindowSystemBackend
{
    const char* name;   // "headless", ...
    // Shows a modal message box; answers the button pressed (IDOK, ...), 0 when none was shown.
    int (*showMessageBox)(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
    bool (*setClipboardText)(const std::u16string& text);
    // False when the clipboard holds no text.
    bool (*getClipboardText)(std::u16string& text);
};

// Message box types and answers (the Win32 numbers).
enum : UINT { MB_OK = 0x0, MB_ICONERROR = 0x10 };
enum : int { IDOK = 1, IDCANCEL = 2 };

// Null puts the headless back-end back. The table is not copied: it must outlive its use.
void SetWindowSystemBackend(const WindowSystemBackend* backend);
const WindowSystemBackend& GetWindowSystemBackend();
// Whether a window system is up (any back-end but the headless one).
bool IsWindowSystemAvailable();

// 0 on the headless back-end: nothing can be shown.
int MessageBox(HWND owner, const char* utf8Text, const char* utf8Caption, UINT type);
bool SetClipboardUnicodeText(const std::u16string& text);
// False when the clipboard holds no text; the text is then emptied.
bool GetClipboardUnicodeText(std::u16string& text);
// Puts something other than text on the clipboard (as an image would be): text reads fail.
void SetClipboardNonText();
