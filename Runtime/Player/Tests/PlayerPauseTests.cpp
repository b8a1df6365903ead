// The pause state and the application messages: which changes are refused, what each change
// sends and asks of the screen, in which order, the focus messages of old content, and running
// in the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Player/Tests/PlayerTestSupport.h"

using namespace PlayerTests;

namespace
{
class PlayerPauseTest : public ::testing::Test
{
protected:
    PlayerWorld m_World;
    MessageScene m_Scene;
    TracingScreen m_Screen;
};
} // namespace

TEST_F(PlayerPauseTest, EachTransitionSendsItsMessagesInOrder)
{
    struct Step
    {
        int request;
        int stateAfter;
        std::vector<std::string> trace;
        bool focusedAfter;
    };
    // Pausing takes the cursor out of the window, then the focus (which unlocks the cursor).
    const Step steps[] = {
        {kPlayerRunning, kPlayerRunning, {}, true}, // no change, nothing sent
        {kPlayerPausing, kPlayerPausing, {}, true}, // requested: no message yet
        {kPlayerPaused, kPlayerPaused, {"cursor outside", "cursor lock 0", "pause true"}, false},
        {kPlayerPausing, kPlayerPaused, {}, false}, // a request while paused is ignored
        {kPlayerPaused, kPlayerPaused, {}, false},
        {kPlayerRunning, kPlayerRunning, {"pause false"}, false}, // the focus comes back with the window
        {kPlayerPaused, kPlayerPaused, {"cursor outside", "cursor lock 0", "pause true"}, false},
    };
    for (const Step& step : steps)
    {
        Trace().clear();
        SetPlayerPause(step.request);
        EXPECT_EQ(step.stateAfter, GetPlayerPauseState()) << "request " << step.request;
        EXPECT_EQ(step.trace, Trace()) << "request " << step.request;
        EXPECT_EQ(step.focusedAfter, GetScreenManager().IsFocused()) << "request " << step.request;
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
    const Case cases[] = {{"2.6.1f3", false}, {"2.6.0", false}, {"1.6.0", false},
                          {"2.6.1f4", true},  {"3.0.0", true},  {"5.0.0f4", true}};
    for (const Case& c : cases)
    {
        m_World.buildSettings->m_Version = c.version;
        m_World.buildSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
        ResetPlayerPauseState();
        Trace().clear();
        SendApplicationFocus(false);
        const std::vector<std::string> expected =
            c.sent ? std::vector<std::string>{"focus false"} : std::vector<std::string>{};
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
    EXPECT_EQ((std::vector<std::string>{"pause false"}), Trace());

    // Turning it off, or setting the same value again, changes no state.
    Trace().clear();
    SetRunInBackground(true);
    SetRunInBackground(false);
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_TRUE(Trace().empty());
}

TEST_F(PlayerPauseTest, TheInitialMessagesTellThePauseStateThenTheReportedFocus)
{
    m_Screen.Screen().reportedFocus = false;
    SendInitialPauseAndFocus();
    EXPECT_EQ((std::vector<std::string>{"pause false", "focus false"}), Trace());
}
