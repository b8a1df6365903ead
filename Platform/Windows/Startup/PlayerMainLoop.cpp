#include "Platform/Windows/Startup/PlayerMainLoop.h"

#include "External/Win32/MessageQueue.h"
#include "Platform/Windows/Startup/PlayerMainWindow.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
bool s_FirstFrameLogged = false;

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
    if (GetPlayerPauseState() == kPlayerPausing)
        SetPlayerPause(kPlayerPaused);
    if (GetPlayerPauseState() == kPlayerPaused || !GetFrameMayRun())
        return;
    PlayerLoop(IsBatchModeFlag());
    if (!s_FirstFrameLogged)
    {
        s_FirstFrameLogged = true;
        printf_console("First frame completed\n");
    }
}
} // namespace

bool IsTouchSynthesizedMouseMessage(const MSG& message)
{
    const bool mouse = message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSEWHEEL;
    return mouse && (message.extraInfo & 0xFFFFFF00u) == 0xFF515700u;
}

int PlayerMainLoop()
{
    MSG message;
    // Makes sure the thread has its queue before anything is posted to it.
    PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE);
    for (;;)
    {
        bool taken;
        if (ShouldPoll())
            taken = PeekMessage(message, nullptr, 0, 0, PM_REMOVE);
        else
            taken = GetMessage(message, nullptr, 0, 0) || message.message == WM_QUIT;
        if (taken)
        {
            if (message.message == WM_QUIT)
                break;
            if (!IsTouchSynthesizedMouseMessage(message))
            {
                TranslateMessage(message);
                DispatchMessage(message);
            }
            continue;
        }
        RunIdleTurn();
    }
    return static_cast<int>(message.wParam);
}
