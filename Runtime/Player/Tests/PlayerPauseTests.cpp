// The pause state and the application messages: which changes are refused, what each change
// sends and in which order, the focus messages of old content, and running in the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Player/Tests/PlayerTestSupport.h"

using namespace PlayerTests;

namespace
{
void AudioSetPaused(bool paused)
{
    Trace().push_back(paused ? "audio paused" : "audio resumed");
}
void SetIsFocused(bool focused)
{
    Trace().push_back(focused ? "screen focused" : "screen unfocused");
}
void ResetInputAxes()
{
    Trace().push_back("reset axes");
}

class PlayerPauseTest : public ::testing::Test
{
protected:
    PlayerPauseTest()
    {
        PlayerHooks& hooks = GetPlayerHooks();
        hooks.audioSetPaused = &AudioSetPaused;
        hooks.setIsFocused = &SetIsFocused;
        hooks.resetInputAxes = &ResetInputAxes;
    }

    PlayerWorld m_World;
    MessageScene m_Scene;
};
} // namespace

TEST_F(PlayerPauseTest, EachTransitionSendsItsMessagesInOrder)
{
    struct Step
    {
        int request;
        int stateAfter;
        std::vector<std::string> trace;
    };
    const Step steps[] = {
        {kPlayerRunning, kPlayerRunning, {}},               // no change, nothing sent
        {kPlayerPausing, kPlayerPausing, {"audio paused"}}, // requested: no message yet
        {kPlayerPaused, kPlayerPaused, {"audio paused", "screen unfocused", "pause true"}},
        {kPlayerPausing, kPlayerPaused, {}}, // a request while paused is ignored
        {kPlayerPaused, kPlayerPaused, {}},
        {kPlayerRunning, kPlayerRunning, {"audio resumed", "reset axes", "pause false"}},
        {kPlayerPaused, kPlayerPaused, {"audio paused", "screen unfocused", "pause true"}},
    };
    for (const Step& step : steps)
    {
        Trace().clear();
        SetPlayerPause(step.request);
        EXPECT_EQ(step.stateAfter, GetPlayerPauseState()) << "request " << step.request;
        EXPECT_EQ(step.trace, Trace()) << "request " << step.request;
    }
}

TEST_F(PlayerPauseTest, NothingChangesBeforeTheBuildSettingsExist)
{
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    SetPlayerPause(kPlayerPaused);
    SendApplicationFocus(false);
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_TRUE(Trace().empty());
}

TEST_F(PlayerPauseTest, ResumingMakesTheNextFrameAFixedShortStep)
{
    m_World.time->Update();
    m_World.time->Update();
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerRunning);
    ClockSeconds() += 30.0; // half a minute away
    const double before = m_World.time->GetFrameTime();
    m_World.time->Update();
    EXPECT_NEAR(0.02, m_World.time->GetFrameTime() - before, 1e-6);
}

TEST_F(PlayerPauseTest, FocusMessagesReachOnlyContentNewerThan261f3)
{
    struct Case
    {
        const char* version;
        bool sent;
    };
    const Case cases[] = {{"2.6.1f3", false}, {"2.6.0", false}, {"1.6.0", false}, {"2.6.1f4", true}, {"3.0.0", true}, {"5.0.0f4", true}};
    for (const Case& c : cases)
    {
        m_World.buildSettings->m_Version = c.version;
        m_World.buildSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        ResetPlayerPauseState();
        Trace().clear();
        SendApplicationFocus(false);
        const std::vector<std::string> expected =
            c.sent ? std::vector<std::string>{"reset axes", "focus false"} : std::vector<std::string>{"reset axes"};
        EXPECT_EQ(expected, Trace()) << c.version;
    }
}

TEST_F(PlayerPauseTest, RunningInTheBackgroundResumesAPausedPlayerAtOnce)
{
    SetPlayerPause(kPlayerPaused);
    Trace().clear();
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_EQ((std::vector<std::string>{"audio resumed", "reset axes", "pause false"}), Trace());

    // Turning it off, or setting the same value again, changes no state.
    Trace().clear();
    SetRunInBackground(true);
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_TRUE(Trace().empty());
}

namespace
{
bool ReportedUnfocused()
{
    return false;
}
} // namespace

TEST_F(PlayerPauseTest, TheInitialMessagesTellThePauseStateThenTheReportedFocus)
{
    GetPlayerHooks().getReportedFocus = &ReportedUnfocused;
    SendInitialPauseAndFocus();
    EXPECT_EQ((std::vector<std::string>{"pause false", "reset axes", "focus false"}), Trace());
}
