// The window and message core of the Win32-shaped layer: window procedures, the per-thread
// queue, blocking waits woken by other threads and by SIGTERM.
#include <gtest/gtest.h>
#include <csignal>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>
#include <thread>
#include <vector>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"

namespace
{
struct Received
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local std::vector<Received> t_Received;
thread_local bool t_RefuseCreation = false;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    t_Received.push_back(Received{message, wParam, lParam});
    if (message == WM_CREATE && t_RefuseCreation)
        return -1;
    return DefWindowProc(window, message, wParam, lParam);
}

class WindowMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t_Received.clear();
        t_RefuseCreation = false;
        WNDCLASS windowClass;
        windowClass.procedure = RecordingProcedure;
        windowClass.className = "WindowMessagesTestClass";
        ASSERT_NE(RegisterClass(windowClass), 0);
    }
    void TearDown() override
    {
        // Leave no window, message or quit flag to the next test.
        MSG message;
        for (HWND window : m_Windows)
            DestroyWindow(window);
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        EXPECT_TRUE(UnregisterClass("WindowMessagesTestClass"));
    }
    HWND Create()
    {
        HWND window = CreateWindowEx(0, "WindowMessagesTestClass", "title", 0, CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                                     nullptr, nullptr);
        m_Windows.push_back(window);
        return window;
    }
    std::vector<HWND> m_Windows;
};
}

TEST_F(WindowMessages, CreationSendsCreateAndARefusalLeavesNoWindow)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(t_Received.empty());
    EXPECT_EQ(t_Received[0].message, UINT(WM_CREATE));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowText(window), "title");

    t_RefuseCreation = true;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr), nullptr);
    // A class with living windows cannot go away.
    EXPECT_FALSE(UnregisterClass("WindowMessagesTestClass"));
}

TEST_F(WindowMessages, DefaultCloseDestroysAndAStaleHandleIsUnknown)
{
    HWND window = Create();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(t_Received.back().message, UINT(WM_DESTROY));
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowMessages, PostedMessagesAreDispatchedInOrderAndQuitComesLast)
{
    HWND window = Create();
    t_Received.clear();
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 11, 12));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessage(window, WM_USER + 2, 21, 22));

    MSG message;
    ASSERT_TRUE(PeekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, UINT(WM_USER + 1)); // still queued
    // A filter passes over what it does not match.
    ASSERT_TRUE(PeekMessage(message, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM(21));

    ASSERT_TRUE(GetMessage(message, nullptr, 0, 0));
    DispatchMessage(message);
    ASSERT_EQ(t_Received.size(), 1u);
    EXPECT_EQ(t_Received[0].message, UINT(WM_USER + 1));
    EXPECT_EQ(t_Received[0].lParam, LPARAM(12));

    EXPECT_FALSE(GetMessage(message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(3));
    EXPECT_FALSE(PeekMessage(message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, ABlockingGetWakesForAPostFromAnotherThread)
{
    HWND window = Create();
    std::thread poster([window]() { PostMessage(window, WM_USER + 5, 55, 0); });
    MSG message;
    ASSERT_TRUE(GetMessage(message, nullptr, 0, 0));
    poster.join();
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, UINT(WM_USER + 5));

    const uint64_t self = GetCurrentThreadQueueId();
    std::thread threadPoster([self]() { PostThreadMessage(self, WM_APP, 1, 2); });
    ASSERT_TRUE(GetMessage(message, nullptr, 0, 0));
    threadPoster.join();
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.message, UINT(WM_APP));
}

TEST_F(WindowMessages, SigtermWakesABlockingGetWithACloseRequest)
{
    HWND window = Create();
    ASSERT_TRUE(InstallCloseSignalHandlers());
    SetCloseRequestWindow(window);
    std::thread signaller([]() { kill(getpid(), SIGTERM); });
    MSG message;
    ASSERT_TRUE(GetMessage(message, nullptr, 0, 0));
    signaller.join();
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, UINT(WM_CLOSE));
    DispatchMessage(message);
    EXPECT_FALSE(IsWindow(window));

    // Without a window the request ends the loop.
    SetCloseRequestWindow(nullptr);
    std::thread interrupter([]() { kill(getpid(), SIGINT); });
    EXPECT_FALSE(GetMessage(message, nullptr, 0, 0));
    interrupter.join();
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    UninstallCloseSignalHandlers();
}

TEST_F(WindowMessages, ACloseRequestSetsADeadlineThatUninstallingLifts)
{
    ASSERT_TRUE(InstallCloseSignalHandlers());
    itimerval deadline = {};
    ASSERT_EQ(0, getitimer(ITIMER_REAL, &deadline));
    EXPECT_EQ(0, deadline.it_value.tv_sec);
    raise(SIGTERM);
    ASSERT_EQ(0, getitimer(ITIMER_REAL, &deadline));
    EXPECT_GT(deadline.it_value.tv_sec + deadline.it_value.tv_usec, 0);
    EXPECT_LE(deadline.it_value.tv_sec, 10);
    MSG message;
    EXPECT_FALSE(GetMessage(message, nullptr, 0, 0)); // the request, taken
    UninstallCloseSignalHandlers();
    ASSERT_EQ(0, getitimer(ITIMER_REAL, &deadline));
    EXPECT_EQ(0, deadline.it_value.tv_sec + deadline.it_value.tv_usec);
}

// A process that cannot take a close request (stuck in a frame) still ends: at once on a second
// request, or when the first one's deadline passes; with a message and 128 + the signal number.
TEST(CloseRequestDeathTest, AnUntakenRequestEndsTheProcess)
{
    EXPECT_EXIT(
        {
            InstallCloseSignalHandlers();
            raise(SIGTERM);
            raise(SIGINT);
            _exit(0);
        },
        testing::ExitedWithCode(128 + SIGTERM), "The close request was not answered in time");
    EXPECT_EXIT(
        {
            InstallCloseSignalHandlers();
            raise(SIGINT);
            alarm(1); // the deadline, brought forward
            for (;;)
                pause();
        },
        testing::ExitedWithCode(128 + SIGINT), "The close request was not answered in time");
}

// A supervisor that signals the process and then its process group delivers one request twice
// before the process could take it; that is still one request, and the deadline holds. The same
// signal once the repeat window has passed is a second request.
TEST(CloseRequestDeathTest, TheSameRequestDeliveredTwiceIsOneRequest)
{
    EXPECT_EXIT(
        {
            InstallCloseSignalHandlers();
            raise(SIGTERM);
            raise(SIGTERM);
            MSG message;
            _exit(GetMessage(message, nullptr, 0, 0) ? 1 : 7); // the one request, taken
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EXIT(
        {
            InstallCloseSignalHandlers();
            raise(SIGINT);
            timespec pause; // past the repeat window
            pause.tv_sec = 1;
            pause.tv_nsec = 200 * 1000 * 1000;
            while (nanosleep(&pause, &pause) != 0)
            {
            }
            raise(SIGINT);
            _exit(0);
        },
        testing::ExitedWithCode(128 + SIGINT), "The close request was not answered in time");
}

// A request sent while the process starts up is held back, not the end of the process, and is
// taken once the handlers are installed.
TEST(CloseRequestDeathTest, ARequestDuringStartUpWaitsForTheHandlers)
{
    EXPECT_EXIT(
        {
            HoldCloseSignals();
            raise(SIGTERM);
            InstallCloseSignalHandlers();
            MSG message;
            _exit(GetMessage(message, nullptr, 0, 0) ? 1 : 7); // the request, taken
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(WindowMessages, ForegroundChangesSendActivationAndRestoreAMinimisedWindow)
{
    HWND first = Create();
    HWND second = Create();
    ASSERT_TRUE(SetForegroundWindow(first));
    t_Received.clear();
    ASSERT_TRUE(SetForegroundWindow(second));
    ASSERT_EQ(t_Received.size(), 2u);
    EXPECT_EQ(t_Received[0].message, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(t_Received[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(t_Received[1].wParam), WA_ACTIVE);
    EXPECT_EQ(GetForegroundWindow(), second);

    ShowWindow(second, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(second));
    ShowWindow(second, SW_RESTORE);
    EXPECT_FALSE(IsIconic(second));
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(RegisterWindowMessage("Some message"), RegisterWindowMessage("Some message"));
    EXPECT_NE(RegisterWindowMessage("Some message"), RegisterWindowMessage("Other message"));
    EXPECT_GE(RegisterWindowMessage("Other message"), 0xC000u);
}
