/*
 * Pumps the thread's window messages and turns each moment with an empty queue into one game
 * frame. PlayerMainLoop dispatches messages one at a time and calls RunIdleTurn only when a poll
 * finds nothing, so input and window changes reach the game before the next frame. The idle turn
 * settles quit and pause first, then replays and polls input, runs the player loop and does the
 * bookkeeping. A frame counter shared by these functions decides when the requested screenshot is
 * due and whether it was reached.
 */
#include "Platform/Windows/Startup/PlayerMainLoop.h"

#include <string>
#include "External/Win32/MessageQueue.h"
#include "Platform/Windows/Input/InputDevices.h"
#include "Platform/Windows/Input/InputReplay.h"
#include "Platform/Windows/Screen/Screenshot.h"
#include "Platform/Windows/Startup/FrameMeasurement.h"
#include "Platform/Windows/Startup/PlayerMainWindow.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
bool s_FirstFrameLogged = false;
int s_FramesRun = 0;
// The frame a screenshot was asked for (0: none) and its file.
int s_ScreenshotFrame = 0;
std::string s_ScreenshotPath;

// Decides between PeekMessage, which returns at once so that frames can run, and GetMessage, which
// sleeps. A pending pause must poll, because only an idle turn can complete it.
bool ShouldPoll()
{
    return GetPlayerWindowState().active || (!IsPlayerQuitDone() && GetRunInBackground()) ||
           GetPlayerPauseState() == kPlayerPausing;
}

// One idle turn: the quit request, the pause, then a frame.
void RunIdleTurn()
{
    if (IsPlayerQuitDone())
        return;
    // A granted quit posts WM_QUIT; a cancelled one lets the frame run on.
    if (IsPlayerQuitRequested() && RequestPlayerQuit(true))
        return;
    // A pause asked for by the window procedure takes effect here, between frames; the check below
    // then skips this turn's frame.
    if (GetPlayerPauseState() == kPlayerPausing)
        SetPlayerPause(kPlayerPaused);
    if (GetPlayerPauseState() == kPlayerPaused || !GetFrameMayRun())
        return;
    // Replayed input is fed in before the poll, so it belongs to the same frame as the devices'
    // state.
    if (IsInputReplayLoaded())
        PumpInputReplay(InputDevicesWindow(), GetLoadedLevelIndex(),
                        static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad()));
    InputDevicesPoll(false);
    // Counted before the comparison, so the first frame is 1 and a screenshot frame of 0 never
    // matches.
    ++s_FramesRun;
    const bool screenshot = s_FramesRun == s_ScreenshotFrame;
    const int capturedBefore = GetCapturedScreenshotCount();
    if (screenshot)
        RequestScreenshot(s_ScreenshotPath.c_str(), 1);
    PlayerLoop(IsBatchModeFlag());
    AdvanceTouchFrame();
    OnFrameMeasured(s_FramesRun);
    // A failed capture has logged why; only a captured frame is reported as taken.
    if (screenshot && GetCapturedScreenshotCount() != capturedBefore)
        printf_console("Screenshot of frame %d taken\n", s_FramesRun);
    if (!s_FirstFrameLogged)
    {
        s_FirstFrameLogged = true;
        printf_console("First frame completed\n");
    }
}
} // namespace

void SetPlayerScreenshotFrame(const char* path, int frame)
{
    s_ScreenshotPath = path;
    s_ScreenshotFrame = frame < 1 ? 1 : frame;
}

void ReportScreenshotFrameNotReached()
{
    // For example, frame 10 asked for and 4 run gives 10 > 4, and the line is logged. With no
    // request the frame is 0 and nothing is logged.
    if (s_ScreenshotFrame > s_FramesRun)
        printf_console("-screenshot: the player stopped after %d frame(s), before frame %d; '%s' was not written\n",
                       s_FramesRun, s_ScreenshotFrame, s_ScreenshotPath.c_str());
}

bool IsTouchSynthesizedMouseMessage(const MSG& message)
{
    const bool mouse = message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSEWHEEL;
    // The low byte is masked off before comparing, so marks that differ only there all match.
    return mouse && (message.extraInfo & 0xFFFFFF00u) == kTouchSynthesizedMouseMark;
}

int PlayerMainLoop()
{
    MSG message;
    // Makes sure the thread has its queue before anything is posted to it.
    PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE);
    for (;;)
    {
        bool taken;
        // GetMessage returns zero for WM_QUIT, so the blocking branch also looks at the message
        // itself; otherwise the quit would count as an idle turn and be lost.
        if (ShouldPoll())
            taken = PeekMessage(message, nullptr, 0, 0, PM_REMOVE);
        else
            taken = GetMessage(message, nullptr, 0, 0) || message.message == WM_QUIT;
        if (taken)
        {
            if (message.message == WM_QUIT)
                break;
            // A synthesised mouse message is taken off the queue but not dispatched, so the window
            // procedure does not see the same touch again as a mouse.
            if (!IsTouchSynthesizedMouseMessage(message))
            {
                TranslateMessage(message);
                DispatchMessage(message);
            }
            // Back to the queue without running a frame: a frame waits until a poll finds no
            // message.
            continue;
        }
        RunIdleTurn();
    }
    return static_cast<int>(message.wParam);
}
