// The main window and the message loop: pause and focus order on deactivation and activation,
// frames while running in the background, a quit request that a script cancels, the batch-mode
// window's close (also from SIGTERM), the messages the window procedure answers itself, and the
// screen following the main window's resizes and a script's request at the end of a frame.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Startup/BatchModeWindow.h"
#include "Platform/Windows/Startup/PlayerMainLoop.h"
#include "Platform/Windows/Startup/PlayerMainWindow.h"
#include "External/Win32/Display.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Screen/Displays.h"
#include "Platform/Windows/Startup/WindowsPlatformServices.h"
#include "Platform/Windows/Screen/WindowsScreenManager.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"

using namespace PlayerTests;

namespace
{
// Drives the window procedure and the message loop with sent and posted messages and judges them
// by the order of entries in Trace(), a list shared by the frame callbacks here and the message
// scene's pause, focus and quit records. PlayerMainLoop blocks until a quit message arrives, so a
// test arranges its end beforehand: QuitAfter reacts to a recorded message, QuitAfterFrames counts
// frames, and the batch-mode test raises a signal. Window state, callbacks and displays are
// process-wide, so the fixture and the tests set them up and put much of them back.
void RecordFrame() { Trace().push_back("frame"); }

// Set by a test just before it enters the loop. It must be at least 1 there, since the countdown
// is compared with zero after the decrement.
int s_FramesBeforeQuit = 0;
void QuitAfterFrames()
{
    Trace().push_back("frame");
    // The frame is recorded before the count drops, so the quitting frame is in the trace too: a
    // start of 3 goes 2, 1, 0 and leaves three "frame" entries.
    if (--s_FramesBeforeQuit == 0)
        PostQuitMessage(0);
}

void QuitAfter(const std::string& entry)
{
    // These are the last entries of the two sequences: "focus false" then "pause true" on
    // deactivation, "pause false" then "focus true" on activation. Quitting on an earlier entry
    // could end the loop before the rest is recorded.
    if (entry == "pause true" || entry == "focus true")
        PostQuitMessage(0);
}

class PlayerMainLoopTest : public ::testing::Test
{
protected:
    PlayerMainLoopTest()
    {
        InstallPlatformServices(&m_Platform);
        CreateScreenManager();
        // The class must exist before CreateWindowEx can name it. The destructor goes the other
        // way round, because a class cannot be unregistered while a window of it exists.
        RegisterClass(WNDCLASS{0, &PlayerMainWndProc, kPlayerWindowClassName});
        m_Window = CreateWindowEx(0, kPlayerWindowClassName, "", 0, 0, 0, 320, 240, nullptr, nullptr);
        GetPlayerWindowState().mainWindow = m_Window;
        GetPlayerWindowState().active = true;
        SetFrameMayRun(true);
        gPlayerLoopCallbacks.frameStartFirst = &RecordFrame;
    }
    ~PlayerMainLoopTest() override
    {
        SetFrameMayRun(false);
        // Cleared before DestroyWindow, so the messages sent during destruction no longer find
        // this window registered as the main one.
        GetPlayerWindowState().mainWindow = nullptr;
        DestroyWindow(m_Window);
        UnregisterClass(kPlayerWindowClassName);
        DestroyScreenManager();
        InstallPlatformServices(nullptr);
        // Drops what is still queued for this thread, so a leftover message cannot reach the next
        // test's loop.
        DestroyCurrentThreadQueue();
        GetPlayerWindowState().active = true;
    }

    // The members are built before the constructor's body and destroyed after the destructor's, so
    // the platform services outlive the time they are installed.
    WindowsPlatformServices m_Platform;
    PlayerWorld m_World;
    MessageScene m_Scene;
    HWND m_Window = nullptr;
};
} // namespace

TEST_F(PlayerMainLoopTest, DeactivationSendsFocusAtOnceAndPauseAtTheNextIdleTurnThenNoFrameRuns)
{
    MessageScene::afterRecord = &QuitAfter;
    // Posted, not sent, so the loop itself fetches it and then reaches the idle turn that sends
    // the pause. RecordFrame is installed, so a frame run while paused would show up in the trace.
    PostMessage(m_Window, WM_ACTIVATE, WA_INACTIVE, 0);
    PlayerMainLoop();
    EXPECT_EQ((std::vector<std::string>{"focus false", "pause true"}), Trace());
    EXPECT_EQ(kPlayerPaused, GetPlayerPauseState());
    EXPECT_FALSE(GetPlayerWindowState().active);

    // A second deactivation while paused changes nothing.
    Trace().clear();
    // SendMessage calls the procedure directly without a turn of the loop, so what is recorded
    // here comes from the procedure alone.
    SendMessage(m_Window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ((std::vector<std::string>{"focus false"}), Trace());
    EXPECT_EQ(kPlayerPaused, GetPlayerPauseState());

    // Activation: the pause ends first, then the focus comes back.
    Trace().clear();
    PostMessage(m_Window, WM_ACTIVATE, WA_ACTIVE, 0);
    PlayerMainLoop();
    EXPECT_EQ((std::vector<std::string>{"pause false", "focus true"}), Trace());
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_TRUE(GetPlayerWindowState().active);
}

TEST_F(PlayerMainLoopTest, APlayerRunningInTheBackgroundKeepsRunningFrames)
{
    // Set before the deactivation, which then leaves the player running. The trace is cleared
    // afterwards to drop the entries of the deactivation itself.
    SetRunInBackground(true);
    SendMessage(m_Window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    Trace().clear();
    s_FramesBeforeQuit = 3;
    gPlayerLoopCallbacks.frameStartFirst = &QuitAfterFrames;
    PlayerMainLoop();
    EXPECT_EQ((std::vector<std::string>{"frame", "frame", "frame"}), Trace());
}

namespace
{
// Plays the script that refuses to quit: it withdraws the request while the quit message is being
// delivered, and the sender has to look at the flag again afterwards.
void CancelEveryQuit() { SetPlayerQuitRequested(false); }
} // namespace

TEST_F(PlayerMainLoopTest, AQuitRequestThatAScriptCancelsLetsFramesRunOn)
{
    MessageScene::onQuit = &CancelEveryQuit;
    SetPlayerQuitRequested(true);
    s_FramesBeforeQuit = 2;
    gPlayerLoopCallbacks.frameStartFirst = &QuitAfterFrames;
    PlayerMainLoop();
    EXPECT_EQ((std::vector<std::string>{"quit", "frame", "frame"}), Trace());
    EXPECT_FALSE(IsPlayerQuitDone());
    EXPECT_TRUE(GetFrameMayRun());
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
}

TEST_F(PlayerMainLoopTest, ACancelledCloseKeepsTheWindow)
{
    MessageScene::onQuit = &CancelEveryQuit;
    // The answer 0 has to come from the player's own procedure: the default handling of WM_CLOSE
    // destroys the window.
    EXPECT_EQ(0, SendMessage(m_Window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(IsWindow(m_Window));
    EXPECT_EQ((std::vector<std::string>{"quit"}), Trace());
}

TEST_F(PlayerMainLoopTest, TheProcedureAnswersSystemCommandsAndBackgroundErasingItself)
{
    struct Case
    {
        UINT message;
        WPARAM wParam;
        LRESULT expected;
    };
    // Windows uses the low four bits of a WM_SYSCOMMAND value internally, so SC_SCREENSAVE | 0x3
    // must be recognised as SC_SCREENSAVE. The 1 for WM_ERASEBKGND tells the system that the
    // background needs no further erasing.
    const Case cases[] = {
        {WM_SYSCOMMAND, SC_KEYMENU, 0},      {WM_SYSCOMMAND, SC_SCREENSAVE | 0x3, 0},
        {WM_SYSCOMMAND, SC_MONITORPOWER, 0}, {WM_ERASEBKGND, 0, 1},
        {WM_WINDOWPOSCHANGING, 0, 0},        {WM_PAINT, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SendMessage(m_Window, c.message, c.wParam, 0)) << std::hex << c.message;
    EXPECT_TRUE(IsWindow(m_Window));
}

TEST_F(PlayerMainLoopTest, TheScreenFollowsResizesOfTheMainWindowAndRequestsAtTheEndOfAFrame)
{
    TemporaryFolder preferences;
    ScopedEnvironmentVariable config("XDG_CONFIG_HOME", preferences.Path().c_str());
    // One 1920 x 1080 monitor, under a screen manager made after it.
    const MonitorRecord monitor = MakeMonitorRecord("\\\\.\\DISPLAY1", 0, 0, 1920, 1080, true);
    const DisplayModeRecord modes[] = {{800, 600, 60, 32}, {1920, 1080, 60, 32}};
    SetHeadlessDisplays(&monitor, 1, modes, 2);
    EnumerateDisplays();
    DestroyScreenManager();
    CreateScreenManager();
    SetGfxDevice(CreateNullGfxDevice());
    WindowsScreenManager& screen = GetWindowsScreenManager();
    screen.SetWindow(m_Window);
    screen.SetResolutionImmediate(800, 600, false, 0);

    struct Case
    {
        const char* name;
        bool mainWindow;
        WPARAM kind;
        int width, height;
        int expectedWidth;
    };
    // The rows run in order on one screen: the first sets the width to 700, and the other two must
    // leave it there.
    const Case cases[] = {
        {"restored", true, SIZE_RESTORED, 700, 500, 700},
        {"minimised", true, SIZE_MINIMIZED, 0, 0, 700},
        {"another window", false, SIZE_RESTORED, 640, 480, 700},
    };
    HWND other = CreateWindowEx(0, kPlayerWindowClassName, "", 0, 0, 0, 320, 240, nullptr, nullptr);
    for (const Case& c : cases)
    {
        // WM_SIZE packs the width into the low 16 bits and the height into the next 16: 700 by 500
        // gives 500 * 65536 + 700 = 32768700.
        const LPARAM size = static_cast<LPARAM>((c.height << 16) | c.width);
        SendMessage(c.mainWindow ? m_Window : other, WM_SIZE, c.kind, size);
        EXPECT_EQ(screen.GetWidth(), c.expectedWidth) << c.name;
        EXPECT_FALSE(screen.GetSetup().userResizeInProgress) << c.name;
    }
    DestroyWindow(other);

    // A script's request is seen by nothing until the frame's end applies it.
    screen.RequestResolution(1024, 768, false, 0);
    EXPECT_EQ(screen.GetWidth(), 700);
    m_World.Frame(0.02);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
    // The headless displays are process-wide; removing them and enumerating again keeps this
    // monitor out of later tests.
    SetHeadlessDisplays(nullptr, 0, nullptr, 0);
    EnumerateDisplays();
}

TEST(PlayerMainLoop, TouchSynthesisedMouseInputIsRecognisedByItsMark)
{
    struct Case
    {
        UINT message;
        uintptr_t extraInfo;
        bool dropped;
    };
    // The lowest byte of the mark is free: endings 00, AB and 01 are all dropped. 0xFF515600
    // differs in the byte above and is kept, as is a key message that carries the full mark.
    const Case cases[] = {
        {WM_LBUTTONDOWN, 0xFF515700, true},  {WM_MOUSEMOVE, 0xFF5157AB, true}, {WM_MOUSEWHEEL, 0xFF515701, true},
        {WM_LBUTTONDOWN, 0xFF515600, false}, {WM_LBUTTONDOWN, 0, false},       {WM_KEYDOWN, 0xFF515700, false},
    };
    for (const Case& c : cases)
    {
        MSG message;
        message.message = c.message;
        message.extraInfo = c.extraInfo;
        EXPECT_EQ(c.dropped, IsTouchSynthesizedMouseMessage(message)) << std::hex << c.message << " " << c.extraInfo;
    }
}

TEST(BatchModeWindow, TwoWindowsShareOneClassRegistration)
{
    BatchModeWindow* first = CreateBatchModeWindow("first");
    BatchModeWindow* second = CreateBatchModeWindow("second");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The count follows the windows alive, not the registrations made: it goes 2, 1, 0 as they are
    // destroyed.
    EXPECT_EQ(2, GetBatchModeWindowClassCount());
    EXPECT_EQ("second", GetWindowText(second->window));
    EXPECT_FALSE(IsWindowVisible(second->window));
    DestroyBatchModeWindow(first);
    EXPECT_EQ(1, GetBatchModeWindowClassCount());
    DestroyBatchModeWindow(second);
    EXPECT_EQ(0, GetBatchModeWindowClassCount());
    // The last window took the class with it.
    EXPECT_FALSE(UnregisterClass("Kavri.BatchModeWindow"));
    DestroyCurrentThreadQueue();
}

namespace
{
// A close request from outside: SIGTERM becomes WM_CLOSE to the batch-mode window, which quits
// even though a script cancels, and the loop ends through WM_DESTROY and WM_QUIT.
void RunBatchModeUntilSigterm()
{
    // Neither object is deleted: this runs in a death test's child process, which ends in
    // std::_Exit without running destructors.
    new PlayerWorld();
    new MessageScene(1);
    MessageScene::onQuit = &CancelEveryQuit;
    BatchModeWindow* window = CreateBatchModeWindow("game");
    CHILD_EXPECT(window != nullptr);
    // The target window is set before the handlers are installed, so a signal that arrives early
    // already has a window to close.
    SetCloseRequestWindow(window->window);
    CHILD_EXPECT(InstallCloseSignalHandlers());
    SetFrameMayRun(true);
    s_FramesBeforeQuit = 0;
    gPlayerLoopCallbacks.frameStartFirst = &RecordFrame;
    // Raises the signal while the trace holds exactly two frames, so "quit" is expected as the
    // third entry, index 2. Once it is recorded the size is past 2 and the signal is not raised
    // again.
    gPlayerLoopCallbacks.giUpdate = []() {
        if (Trace().size() == 2)
            raise(SIGTERM);
    };
    const int result = PlayerMainLoop();
    CHILD_EXPECT(result == 0);
    CHILD_EXPECT(IsPlayerQuitDone());
    // Closing destroys the system window and clears the handle, but the BatchModeWindow object
    // remains until DestroyBatchModeWindow below, which also lowers the class count.
    CHILD_EXPECT(window->window == nullptr);
    CHILD_EXPECT(Trace().size() >= 3 && Trace()[2] == "quit");
    UninstallCloseSignalHandlers();
    ShutdownPlayer();
    DestroyBatchModeWindow(window);
    CHILD_EXPECT(GetBatchModeWindowClassCount() == 0);
    std::_Exit(0);
}
} // namespace

TEST(BatchModeWindowDeathTest, SigtermClosesTheWindowAndQuitsEvenWhenAScriptCancels)
{
    // The threadsafe style starts the test program afresh for the child, so it does not inherit
    // the windows and state of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunBatchModeUntilSigterm(), ::testing::ExitedWithCode(0), "");
}
