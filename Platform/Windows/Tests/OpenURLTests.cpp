// Opening a URL through the desktop's opener, with the URL as one argument.
#include <gtest/gtest.h>
#include <fstream>
#include <sys/stat.h>
#include "Platform/Windows/Services/OpenURL.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class OpenURLTest : public ::testing::Test
{
protected:
    OpenURLTest() : m_Path("PATH", (m_Folder.Path() + ":" + std::getenv("PATH")).c_str()) {}
    // A stand-in opener that records its arguments, one per line, and exits with `status`.
    void InstallOpener(int status)
    {
        const std::string opener = m_Folder / "xdg-open";
        TemporaryFolder::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + Record() + "\"\nexit " +
                                               std::to_string(status) + "\n");
        chmod(opener.c_str(), 0755);
    }
    std::string Record() const { return m_Folder / "arguments.txt"; }

    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Path;
};
}

TEST_F(OpenURLTest, HandsTheUrlOverAsOneArgumentUntouched)
{
    InstallOpener(0);
    const std::string url = "https://example.com/a b?q=1;touch injected&x=$(touch injected2)";
    ASSERT_TRUE(OpenURL(url.c_str()));
    EXPECT_EQ(TemporaryFolder::ReadFile(Record()), "1\n" + url + "\n");
    EXPECT_FALSE(std::ifstream("injected").good());
    EXPECT_FALSE(std::ifstream("injected2").good());
}

TEST_F(OpenURLTest, RefusesOptionLikeUrlsAndReportsAFailingOpener)
{
    InstallOpener(4);
    ConsoleCapture log;
    EXPECT_FALSE(OpenURL("--help"));
    EXPECT_FALSE(OpenURL(""));
    EXPECT_FALSE(std::ifstream(Record()).good()); // the opener never ran

    EXPECT_FALSE(OpenURL("mailto:someone@example.com"));
    EXPECT_EQ(log.Text(), "OpenURL refused \"--help\": not an address\nOpenURL refused \"\": not an address\n"
                          "OpenURL failed with error 4\n");
}
