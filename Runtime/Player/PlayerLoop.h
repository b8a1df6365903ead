#pragma once
// One frame of the player. The main loop calls PlayerLoop on every idle turn while the player
// runs; it drives every subsystem in a fixed order: the frame-rate limit and the time step,
// preparation, the delayed calls, the fixed-step loop of physics and "FixedUpdate", "Update"
// and "LateUpdate", animation, particles, audio, renderer updates, rendering and presentation.
// Optional modules join through gPlayerLoopCallbacks (PlayerLoopCallbacks.h); the screen
// through GetScreenManager (ScreenManager.h) and the platform's screenshots through
// GetPlatformServices. The places of the subsystems not built yet (input, audio, the
// immediate-mode GUI, rendering, networking) are marked in the frame's code. Main thread only.
//
// A device without a render thread presents frame N at the start of frame N + 1, after the
// frame-rate wait, so the wait overlaps the GPU's work; a threaded device presents at the end of
// each frame. The very first frame, and the first after a resolution change, present at once.

// batchMode: no presentation, no cursor test and no camera rendering.
void PlayerLoop(bool batchMode);

// The frame-rate limit and the frame's time step.
void ApplyTargetFrameRate();

// What the frame-rate limit decides: the rate the time manager waits for, and whether it waits
// at all (not when the device applies the vertical sync itself).
struct FrameRateLimit
{
    float rate;       // frames per second, in (0, 1000]
    bool waitForRate; // the time manager sleeps until the next frame is due
};
// targetFrameRate: the scripts' value (-1 none); vSyncCount: the quality level's vertical-sync
// count; refreshRate: the screen's (0 or less counts as 60); deviceVSyncLimit: the most intervals
// the device applies itself; windowedD3D9: such a device applies at most one interval.
FrameRateLimit ComputeFrameRateLimit(int targetFrameRate, int vSyncCount, int refreshRate, int deviceVSyncLimit,
                                     bool windowedD3D9);
// The limit of the coming frame from the scripts' target, the quality level's vertical-sync count
// (GetPresentVSyncCount; none on the null device, which presents nothing), the device's
// maxVSyncInterval and the screen's refresh rate.
FrameRateLimit CurrentFrameRateLimit();

// Application.targetFrameRate: any value is stored; -1 (the default) means no limit of its own.
int GetTargetFrameRate();
void SetTargetFrameRate(int rate);

// Rendering and presentation steps of the frame (also used when painting while paused).
void PlayerRenderFrame(bool present);
// Presents the pending frame unless the window is invisible (then it stays pending).
bool PlayerPresentFrame();
void PresentIfDue(bool threaded);
// True when the device is valid or its invalid-state handling brings it back.
bool EnsureDeviceValidForRendering();
void PlayerEndRendering(bool present);
// With a stereoscopic screen, what the frame draws over the cameras (the GUI's repaint and the
// software cursor) is drawn for the left eye, then for the right eye; the left eye is selected
// again afterwards.
void RenderStereoEyes();

// Frame state, for the main loop and tests.
bool IsInsidePlayerLoop();
bool IsFramePendingPresent();
// Forgets the frame state (pending frame, present-at-once, target frame rate).
void ResetPlayerLoopState();
