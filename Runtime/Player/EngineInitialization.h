#pragma once
// Starting and stopping the engine around the player's window.
//
// Start: PlayerInitEngineNoGraphics (classes, persistent manager, the platform's screen manager,
// settings managers from "mainData"), then the window, then PlayerInitEngineGraphics (device, job queue, all global
// managers), then PlayerLoadFirstScene. Stop: the quit path asks the scripts ("OnApplicationQuit";
// a script may cancel by clearing the quit request) and tears the engine down in a fixed order,
// so that no engine thread outlives it: the preload thread first, then the render thread is
// drained before any object goes, the object-deletion thread after the objects, the job
// workers last. ShutdownPlayer destroys the device; it runs the quit path first, forced, when
// nothing else has, so the engine is always cleaned up before the scripting runtime goes.
//
// Engine states in order: nothing, settings loaded, graphics up, first scene, running, quitting
// (pause state 2, frames stopped), quit done (device alive), shut down. Main thread only.
#include "Runtime/Foundation/Containers/KavriString.h"

// Both folders are the data folder. False after "No mainData file was found, quitting player!"
// or after a settings load error (also added to the start-up error text).
bool PlayerInitEngineNoGraphics(const KavriStr& dataFolder, const KavriStr& resourceFolder);
// The flag has no effect. False after "InitializeEngineGraphics failed" or a global manager
// load error.
bool PlayerInitEngineGraphics(bool flag);
// Prints the engine version, creates the device and the job queue, runs the callbacks waiting
// for graphics. A second call returns true at once.
bool InitializeEngineGraphics();
// Loads scene 0 ("mainData") at once, then runs the run-on-load methods.
void PlayerLoadFirstScene();

// The engine's version line: "5.0.0f4 (<twelve hex digits of the build's revision>)".
KavriStr GetEngineVersionText();
// The crash reporter's version text: "Kavri 5.0.0f4_<the same twelve hex digits>".
KavriStr GetCrashReporterVersionText();

// The quit path. PlayerPrepareQuit sends "OnApplicationQuit" and stops audio, networking, the
// cursor and loading; false when a script cancelled (only without force). PlayerQuit runs the
// whole teardown after a granted quit; false when cancelled (the player then runs on).
bool PlayerPrepareQuit(bool force);
bool PlayerQuit(bool force);
// The window procedures' entry: true when the quit is done (now or before); posts WM_QUIT after
// a granted quit when asked.
bool RequestPlayerQuit(bool postQuitMessage);
// The batch-mode window's close: the quit path with force unless a quit is already done.
void ForcePlayerQuit();
// The last engine step before the scripting runtime is unloaded: a forced quit path when none
// has run, then the device is destroyed. Runs once.
void ShutdownPlayer();
void CleanupEngine();
void DestroyAllObjectsAtExit();

// Application.Quit sets the request, Application.CancelQuit clears it; the main loop tests it on
// every idle turn.
void SetPlayerQuitRequested(bool requested);
bool IsPlayerQuitRequested();

// Frames run only between the end of start-up and the start of the quit path.
bool GetFrameMayRun();
void SetFrameMayRun(bool mayRun);
bool IsEngineShutDown();
