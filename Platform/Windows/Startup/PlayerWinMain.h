#pragma once
// The player's whole life in one fixed order: early process set-up, the command line, the data
// folder, the log file, crash reporting, the scripting runtime, the engine without graphics, the
// single-instance test, the window (the hidden batch-mode window in batch mode), the engine with
// graphics, the start-up screen settings, the first scene, the main loop, and the shutdown.
//
// Exit codes: 0 after a normal quit, a cancelled configuration dialog, or a second copy stopped
// by "single-instance"; 1 after a fatal start-up error (FatalError ends the process from
// inside) and when the player settings demand a single instance and another copy runs.
#include "Runtime/Foundation/Containers/KavriString.h"

int PlayerWinMain(int argc, const char* const* argv);

// The first and the last steps, each run once: the main thread, its allocators, the file
// system and the registered initialisers; and their clean-ups in reverse.
void PlayerStartupOnce(int argc, const char* const* argv);
void PlayerCleanupOnce();

// The crash reporter for this run ("Kavri Player", the engine's version, the executable's
// folder), with the log file attached when there is one.
void SetupCrashReporting(const KavriStr& logPath);
// The reporter's callback: releases the cursor and copies the log into the crash folder.
void OnPlayerCrash(const char* crashFolder);

// The start-up switch of the screen to the resolution from the preferences (or the player
// settings' defaults); false when the switch fails.
bool PlayerSwitchToStartupResolution();
