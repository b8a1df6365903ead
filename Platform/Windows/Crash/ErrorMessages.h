#pragma once
// Start-up error messages: every subsystem that meets a fatal or important problem while the
// player starts adds a line to one process-wide error text (and prints it to the log); the
// start-up code then shows the problem and may end the process.
//
// Showing means: the message and the collected lines go to standard error always; a dialog
// appears only when a window system is up, never in batch mode or when dialogs are suppressed
// ("no-dialogs", "silent-crashes").
#include "External/Win32/WindowMessages.h"
#include "Runtime/Foundation/Containers/KavriString.h"

enum
{
    kErrorMessageBufferSize = 2048
}; // a longer message is cut to 2047 bytes

// Formats printf-style, prints "%s\n" through the console, and appends the message to the
// error text (lines separated by CR LF).
void AddErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
KavriStr GetAccumulatedErrorText();
void ClearAccumulatedErrorText();

void SetDialogsSuppressed(bool suppressed);
bool AreDialogsSuppressed();

// Writes the message (and the error text, when there is any) to standard error, then shows a
// dialog when one may be shown: with error text, the error dialog (ErrorDialog.h: the message
// over the collected lines; an "Error" message box with both where the window system shows
// message boxes but not our windows); without, a "Fatal error" message box with the message.
// Answers whether one was shown.
bool ShowErrorDialog(const char* message);
// ShowErrorDialog, then exit(1): exit handlers and static destructors run. Never returns.
[[noreturn]] void FatalError(const char* message);

// Declares the process DPI aware (its windows are made at the display's own pixel density).
void EnableDpiAwareness();

// Registers a window class with the procedure and style. On failure prints "Failed to register
// window class %s: %s\n" and answers 0.
uint16_t RegisterWindowClass(const char* className, WNDPROC procedure, UINT style);

// With the command-line option "dbgbreak", stops in the debugger (SIGTRAP; without a debugger
// the process ends as on a crash).
void BreakIntoDebuggerIfRequested();
