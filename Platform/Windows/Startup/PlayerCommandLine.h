#pragma once
// The player's start-up values, each written once from the command line by
// ParsePlayerCommandLine and read by later start-up steps and the display layer.
//
// Options are matched without their leading dash; a value is the next argument. Numbers that do
// not parse, or that fall outside the accepted range, are ignored (the value stays unset).
#include <cstdio>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "External/Win32/WindowMessages.h"

class SingleInstance;

struct PlayerStartupValues
{
    bool batchMode = false;
    int screenWidthOverride = -1;      // "screen-width", 300 or more
    int screenHeightOverride = -1;     // "screen-height", 200 or more
    int screenQualityOverride = -1;    // "screen-quality", 1 or more
    int screenFullscreenOverride = -1; // "screen-fullscreen", any number
    int adapterIndexD3D9 = 0;          // "adapter"
    int adapterIndexD3D11 = 0;
    int monitorIndex = 0;               // "monitor" (1-based on the command line)
    bool multiDisplayRequested = false; // "multidisplay"
    bool popupWindowRequested = false;  // "popupwindow"
    bool noDialogs = false;             // "silent-crashes" or "no-dialogs"
    FILE* cleanedLogFile = nullptr;     // "cleanedLogFile", open while the player runs
};

PlayerStartupValues& GetPlayerStartupValues();

// Reads the options in their fixed order (after "dbgbreak" and batch mode) and applies them:
// the graphics device switches go to the device layer (batch mode forces the null device), the
// dialog suppression to the start-up errors, the cleaned log to the log, "webcam-test-source"
// to the capture layer. False when the player should quit at once: "help" was given (the options
// are printed on standard output) or "single-instance" was given and another copy runs.
bool ParsePlayerCommandLine();
// Writes every option the player reads, with its value and what it does ("-help").
void PrintPlayerOptions(FILE* stream);
// The options of the command line that no part of the player reads, as given, in order.
// Unknown options are allowed; ParsePlayerCommandLine names them once on standard error.
std::vector<KavriStr> FindUnknownPlayerOptions();
// Closes the cleaned log file, if one was opened.
void CloseCleanedLogFile();

// The single-instance guard, named after the application's path; made on the first call.
SingleInstance& GetSingleInstanceGuard();
// The guard when it exists (the main window procedure asks it first), else null.
SingleInstance* GetSingleInstanceGuardPtr();
// What the guard answers a window message asking for the first copy's identity; 0 when there
// is no guard or the message is another one. The player's window procedures ask it first.
LRESULT AnswerSingleInstanceMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
