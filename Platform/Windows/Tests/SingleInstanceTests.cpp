// Single-instance activation between two real processes.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include "External/Win32/MessageQueue.h"
#include "External/Win32/Window.h"
#include "Platform/Windows/Startup/SingleInstance.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Forks second copies of the player and learns from their exit codes what they found out about the
// first. The parent process holds a SingleInstance, and its window procedure offers messages to it
// through g_Guard, which must therefore be set before the window exists. The fixture gives the
// processes a runtime folder and a display number of their own, so that the player's name and the
// display decide who sees whom. Pipes and waits fix the order in which the processes act.
SingleInstance* g_Guard = nullptr;

LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero answer means the guard took the message; zero hands it to the default procedure.
    if (const LRESULT answer = g_Guard->AnswerIdentityMessage(window, message, wParam, lParam))
        return answer;
    return DefWindowProc(window, message, wParam, lParam);
}

// Runs in a child: a second copy. Exit code: 10 + whether it found the first copy, + 20 when it
// could also bring it to the front.
[[noreturn]] void RunSecondCopy(const char* name, bool activate)
{
    SingleInstance second(name);
    const bool found = second.IsAnotherInstanceRunning();
    const bool activated = activate && second.ActivateOtherInstance();
    // _exit skips destructors, so the child does not clean up the temporary folder it inherited
    // from the parent. The codes are 10 for nothing found, 11 for found and 31 for found and
    // activated.
    _exit(10 + (found ? 1 : 0) + (activated ? 20 : 0));
}

int WaitForExitCode(pid_t child)
{
    int status = 0;
    // Waits again when a signal interrupts the call.
    while (waitpid(child, &status, 0) < 0)
    {
    }
    // A child ended by a signal has no exit code; -1 cannot be mistaken for one, as those run from
    // 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    // The folder is declared first because the runtime variable needs its path; it is also
    // destroyed last.
    SingleInstanceTest() : m_Runtime("XDG_RUNTIME_DIR", m_Folder.Path().c_str()), m_Display("DISPLAY", ":7") {}
    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Runtime;
    ScopedEnvironmentVariable m_Display;
};
}

TEST(SingleInstanceName, KeepsTheLastThirtyCharactersAsLettersDigitsAndDashes)
{
    // The last thirty characters begin inside "user". Slash, space, dot and underscore become one
    // dash apiece.
    EXPECT_EQ(SingleInstance::MakeBaseName("/home/user/Games/My Game 2/Game.x86_64"), "er-Games-My-Game-2-Game-x86-64");
    // Neighbouring replaced characters are not merged: the colon and the backslash give two
    // dashes.
    EXPECT_EQ(SingleInstance::MakeBaseName("C:\\a.b"), "C--a-b");
    EXPECT_EQ(SingleInstance::MakeBaseName("/opt/game").size(), 9u);
}

TEST_F(SingleInstanceTest, ASecondProcessFindsTheFirstAndBringsItToTheFront)
{
    const char* name = "SingleInstanceTestPlayer";
    SingleInstance first(name);
    g_Guard = &first;
    ASSERT_FALSE(first.IsAnotherInstanceRunning());

    // Before its main window exists the first copy does not answer: the second runs on.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        RunSecondCopy(name, false);
    EXPECT_EQ(WaitForExitCode(child), 10);

    WNDCLASS windowClass;
    windowClass.procedure = MainWindowProcedure;
    windowClass.className = "SingleInstanceTestWindow";
    ASSERT_NE(RegisterClass(windowClass), 0);
    HWND window = CreateWindowEx(0, "SingleInstanceTestWindow", "", 0, 0, 0, 320, 240, nullptr, nullptr);
    // Minimised so that the restoring can be observed below.
    ShowWindow(window, SW_MINIMIZE);
    first.SetMainWindow(window);

    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        RunSecondCopy(name, true);
    // 10 + 1 + 20. This process sits in waitpid meanwhile, so being found cannot depend on its
    // message loop running.
    EXPECT_EQ(WaitForExitCode(child), 31);

    // The activation request arrives through this thread's queue and restores the window.
    MSG message;
    ASSERT_TRUE(GetMessage(message, nullptr, 0, 0));
    EXPECT_EQ(message.message, first.GetIdentityMessage());
    // The guard's own answer comes back, which shows that the default procedure did not handle the
    // request.
    EXPECT_EQ(DispatchMessage(message), LRESULT(first.GetIdentityMessage()));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(GetForegroundWindow(), window);

    // Another program's name on the same desktop is another player; a player on another
    // display does not see this one.
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        RunSecondCopy("SomeOtherPlayer", false);
    EXPECT_EQ(WaitForExitCode(child), 10);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Changes the child's environment alone. Name and runtime folder stay the same, so the
        // display is the one difference.
        setenv("DISPLAY", ":8", 1);
        RunSecondCopy(name, false);
    }
    EXPECT_EQ(WaitForExitCode(child), 10);

    DestroyWindow(window);
    UnregisterClass("SingleInstanceTestWindow");
    g_Guard = nullptr;
}

TEST_F(SingleInstanceTest, AHolderWithoutAWindowIsNotReportedAndDyingFreesThePlace)
{
    const char* name = "SingleInstanceReleasePlayer";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        SingleInstance first(name);
        const char answer = first.IsAnotherInstanceRunning() ? 'y' : 'n';
        // Tells the parent that the place is taken; without this the parent could look too early.
        [[maybe_unused]] ssize_t written = write(ready[1], &answer, 1);
        // Keeps the holder alive, and with it the place, until it is killed.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n');
    {
        SingleInstance second(name);
        EXPECT_FALSE(second.IsAnotherInstanceRunning()); // held, but no window answers
        EXPECT_FALSE(second.ActivateOtherInstance());
    }
    // SIGKILL runs no destructor, so the place has to come free through the end of the process
    // itself.
    kill(holder, SIGKILL);
    // Reaped before the next attempt, so the holder is certainly gone by then.
    WaitForExitCode(holder);
    close(ready[0]);
    close(ready[1]);

    SingleInstance next(name);
    EXPECT_FALSE(next.IsAnotherInstanceRunning());
}
