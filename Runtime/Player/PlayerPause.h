#pragma once
// The player's pause state and the application messages scripts learn it from.
//
// 0 running; 1 pause requested (the window lost the focus; the main loop's next idle turn
// completes the pause); 2 paused (no frames run, the main loop blocks). The quit path also holds
// 2 while it runs. Scripts receive "OnApplicationPause" (true on entering 2, false on returning to
// 0) and "OnApplicationFocus"; content built with 2.6.1f3 or older never receives the latter.
// Read by the input devices and the audio module. Main thread only.

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2
};

int GetPlayerPauseState();
// The only writer besides the quit path. Nothing changes for the same state, for 1 while paused,
// or before the build settings are loaded.
void SetPlayerPause(int state);
// The quit path's own writes: 2 while it runs, 0 when a script cancels it. No messages.
void SetPlayerPauseStateForQuit(int state);

// "OnApplicationFocus" (the input axes are to be reset first when the focus is lost, once there
// is an input manager).
void SendApplicationFocus(bool focused);
// The player settings' runInBackground; turning it on while paused resumes at once.
void SetRunInBackground(bool run);
bool GetRunInBackground();
// Once after the first scene: "OnApplicationPause" (paused?) then "OnApplicationFocus" with the
// focus the screen manager reports.
void SendInitialPauseAndFocus();

// Whether the loaded content is newer than 2.6.1f3 (decided on the first question after the
// build settings are loaded).
bool AreFocusMessagesEnabled();
// Forgets the state (running, focus decision open); for a new start and for tests.
void ResetPlayerPauseState();
