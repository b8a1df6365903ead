#pragma once
// The player's message loop: drains the thread's messages and, whenever none is waiting, runs
// one frame. It polls while the main window is active, while the player runs in the background
// and is not quitting, and while a pause is pending; otherwise (paused, or quitting in the
// background) it blocks until a message comes, so a paused player costs no processor time.
// It ends with WM_QUIT.
#include "External/Win32/WindowMessages.h"

// Returns WM_QUIT's wParam. Logs "First frame completed" once, after the run's first frame.
int PlayerMainLoop();

// Asks for a screenshot of the run's frame-th frame (1 the first; below 1 is taken as 1) into
// path; the loop logs "Screenshot of frame <n> taken" once the frame has been captured.
void SetPlayerScreenshotFrame(const char* path, int frame);
// Logs that the asked-for frame was never run (the player stopped first), once the loop is over.
void ReportScreenshotFrameNotReached();

// Mouse input the system synthesised from pen or touch input (the input layer has it already).
bool IsTouchSynthesizedMouseMessage(const MSG& message);
