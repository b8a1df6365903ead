/*
 * Keeps the pause state and carries its changes to audio, clock, cursor and input, then to the
 * active game objects as messages. SetPlayerPause and SetRunInBackground store the new state
 * before sending, so a handler that asks for it reads the new value. The focus messages depend on
 * the content's build version, which is looked up once and then remembered until
 * ResetPlayerPauseState.
 */
#include "Runtime/Player/PlayerPause.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
int s_PauseState = kPlayerRunning;
// -1 undecided, else 0 or 1: content built with 2.6.1f3 or older never receives the focus message.
int s_FocusMessagesEnabled = -1;

void SendBoolToEveryActiveGameObject(MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetBool(value);
    SendMessageToEveryActiveGameObject(message, data);
}

// The audio and clock side of leaving or entering a pause.
void ResumeOrPauseSubsystems(bool paused)
{
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(paused);
    // The time away must not become one huge frame step.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetResumedFromPause(true);
}
} // namespace

int GetPlayerPauseState() { return s_PauseState; }

void SetPlayerPauseStateForQuit(int state) { s_PauseState = state; }

void SetPlayerPause(int state)
{
    if (state == s_PauseState || (s_PauseState == kPlayerPaused && state == kPlayerPausing))
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;

    // States 1 and 2 both pause the audio, so 0 to 1 to 2 passes true twice.
    ResumeOrPauseSubsystems(state != kPlayerRunning);
    if (state == kPlayerPaused)
    {
        ScreenManager& screen = GetScreenManager();
        screen.SetCursorInsideWindow(false);
        screen.SetIsFocused(false);
    }
    // Compares with the old state, so it has to run before the assignment below.
    if (state == kPlayerRunning && s_PauseState != kPlayerRunning)
        ResetInputAxes();
    s_PauseState = state;
    // State 1 sends nothing; going 0 to 1 to 0 therefore sends a single false.
    if (state != kPlayerPausing)
        SendBoolToEveryActiveGameObject(kPlayerPause, state == kPlayerPaused);
}

bool AreFocusMessagesEnabled()
{
    if (s_FocusMessagesEnabled < 0)
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        // Leaves the decision at -1, so a later call asks again once the settings exist.
        if (settings == nullptr)
            return false;
        const uint32_t built = static_cast<uint32_t>(settings->GetNumericVersion());
        s_FocusMessagesEnabled = built > GetNumericVersion("2.6.1f3") ? 1 : 0;
    }
    return s_FocusMessagesEnabled == 1;
}

void SendApplicationFocus(bool focused)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // The axes are reset even for content that gets no focus message.
    if (!focused)
        ResetInputAxes();
    if (AreFocusMessagesEnabled())
        SendBoolToEveryActiveGameObject(kPlayerFocus, focused);
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetRunInBackground();
}

void SetRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->GetRunInBackground() == run)
        return;
    settings->SetRunInBackground(run);
    // A merely requested pause (1) is cancelled here too, before the main loop completes it.
    if (run && s_PauseState != kPlayerRunning && GetBuildSettingsPtr() != nullptr)
    {
        ResumeOrPauseSubsystems(false);
        ResetInputAxes();
        s_PauseState = kPlayerRunning;
        SendBoolToEveryActiveGameObject(kPlayerPause, false);
    }
}

void SendInitialPauseAndFocus()
{
    // Only state 2 reports true; a requested pause still counts as running.
    SendBoolToEveryActiveGameObject(kPlayerPause, s_PauseState == kPlayerPaused);
    SendApplicationFocus(GetScreenManager().GetReportedFocus());
}

void ResetPlayerPauseState()
{
    s_PauseState = kPlayerRunning;
    s_FocusMessagesEnabled = -1;
}
