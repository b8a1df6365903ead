#pragma once
// Start-up error messages: every subsystem that meets a fatal or important problem while the
// player starts adds a line to one process-wide error text (and prints it to the log); the
// start-up code then shows the problem and may end the process.
//
// Showing means: the message and the collected lines go to standard error always; a message
// box appears only when a window system is up, never in batch mode or when dialogs are
// suppressed ("no-dialogs", "silent-crashes").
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
// box when one may be shown: "Error" with the details when error text exists, else
// "Fatal error" with the message alone. Answers whether a box was shown.
bool ShowErrorDialog(const char* message);
// ShowErrorDialog, then exit(1): exit handlers and static destructors run. Never returns.
[[noreturn]] void FatalError(const char* message);

// Registers a window class with the procedure and style. On failure prints "Failed to register
// window class %s: %s\n" and answers 0.
uint16_t RegisterWindowClass(const char* className, WNDPROC procedure, UINT style);

// With the command-line option "dbgbreak", stops in the debugger (SIGTRAP; without a debugger
// the process ends as on a crash).
void BreakIntoDebuggerIfRequested();
