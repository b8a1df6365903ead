// Opening a URL through the desktop's opener: the URL as one argument, no wait for the opener,
// no process left behind.
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Platform/Windows/Services/OpenURL.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class OpenURLTest : public ::testing::Test
{
protected:
    OpenURLTest() : m_Path("PATH", (m_Folder.Path() + ":" + std::getenv("PATH")).c_str())
    {
        EXPECT_EQ(mkfifo(Started().c_str(), 0600), 0);
        // Open without waiting for a writer; the opener's write then never blocks.
        m_Started = open(Started().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(m_Started, 0);
    }
    ~OpenURLTest() override { close(m_Started); }
    // A stand-in opener that records its process id, its argument count and its arguments, one
    // per line, says so through the test's pipe, then runs on as `then` (a command).
    void InstallOpener(const std::string& then)
    {
        const std::string opener = m_Folder / "xdg-open";
        TemporaryFolder::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$#\" \"$@\" > \"" + Record() +
                                               "\"\necho started > \"" + Started() + "\"\n" + then + "\n");
        chmod(opener.c_str(), 0755);
    }
    std::string Record() const { return m_Folder / "arguments.txt"; }
    std::string Started() const { return m_Folder / "started"; }
    // Waits for the opener's word; false when none came within a minute (a safety net only).
    bool WaitForOpener()
    {
        pollfd ready = {m_Started, POLLIN, 0};
        char line[16];
        return poll(&ready, 1, 60000) == 1 && read(m_Started, line, sizeof(line)) > 0;
    }

    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Path;
    int m_Started = -1; // the reading end of the opener's named pipe
};
}

TEST_F(OpenURLTest, HandsTheUrlOverAndReturnsWhileTheOpenerRuns)
{
    // An opener that stays (a browser it waited for would).
    InstallOpener("exec sleep 120");
    const std::string url = "https://example.com/a b?q=1;touch injected&x=$(touch injected2)'\"";
    ASSERT_TRUE(OpenURL(url.c_str()));
    ASSERT_TRUE(WaitForOpener());
    std::ifstream record(Record());
    pid_t opener = 0;
    std::string count, argument;
    record >> opener >> count;
    record.ignore(1);
    std::getline(record, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::ifstream("injected").good());
    EXPECT_FALSE(std::ifstream("injected2").good());

    // Still running, and no child of this process: nothing is left to reap here.
    ASSERT_GT(opener, 0);
    EXPECT_EQ(kill(opener, 0), 0);
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    kill(opener, SIGKILL);
}

TEST_F(OpenURLTest, ReportsOnlyAnOpenerThatCannotStart)
{
    ConsoleCapture log;
    EXPECT_FALSE(OpenURL("--help"));
    EXPECT_FALSE(OpenURL(""));

    // An opener that fails after starting is its own business.
    InstallOpener("exit 4");
    EXPECT_TRUE(OpenURL("mailto:someone@example.com"));
    ASSERT_TRUE(WaitForOpener());

    // One that cannot be executed, and none on the search path.
    TemporaryFolder::WriteFile(m_Folder / "xdg-open", "not a program");
    chmod((m_Folder / "xdg-open").c_str(), 0755);
    EXPECT_FALSE(OpenURL("https://example.com/"));
    {
        ScopedEnvironmentVariable emptyPath("PATH", m_Folder.Path().c_str());
        unlink((m_Folder / "xdg-open").c_str());
        EXPECT_FALSE(OpenURL("https://example.com/"));
    }
    EXPECT_EQ(log.Text(), "OpenURL refused \"--help\": not an address\nOpenURL refused \"\": not an address\n"
                          "OpenURL failed with error 8\nOpenURL failed with error 2\n");
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}
