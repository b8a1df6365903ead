#include "Platform/Windows/Services/OpenURL.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

extern char** environ;

namespace
{
const char kOpener[] = "xdg-open";

// The opener's path from PATH (the system's default search path when unset), found here so
// that the forked processes only call what is safe after a fork. Empty when none is found.
std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;)
    {
        const size_t end = folders.find(':', start);
        std::string candidate = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (candidate.empty())
            candidate.push_back('.'); // an empty entry is the current folder
        candidate += '/';
        candidate += name;
        struct stat status;
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return std::string();
        start = end + 1;
    }
}

void ReportError(int reportFd, int error)
{
    [[maybe_unused]] const ssize_t written = write(reportFd, &error, sizeof(error));
}

// Waits for the intermediate process, which ends right after starting the opener.
void Reap(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace

bool OpenURL(const KavriStr& url)
{
    if (url.empty() || url[0] == '-')
    {
        printf_console("OpenURL refused \"%s\": not an address\n", url.c_str());
        return false;
    }
    const std::string program = FindOnPath(kOpener);
    if (program.empty())
    {
        printf_console("OpenURL failed with error %i\n", ENOENT);
        return false;
    }
    // The opener reports a failed exec through this pipe; a successful exec closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        printf_console("OpenURL failed with error %i\n", errno);
        return false;
    }
    KavriStr argument = url;
    char name[] = "xdg-open";
    char* arguments[] = {name, argument.data(), nullptr};
    const pid_t intermediate = fork();
    if (intermediate == 0)
    {
        close(report[0]);
        const pid_t opener = fork();
        if (opener == 0)
        {
            execve(program.c_str(), arguments, environ);
            ReportError(report[1], errno);
            _exit(127);
        }
        if (opener < 0)
            ReportError(report[1], errno);
        _exit(0);
    }
    const int forkError = intermediate < 0 ? errno : 0;
    close(report[1]);
    int error = forkError;
    if (intermediate > 0)
    {
        int reported = 0;
        ssize_t got;
        while ((got = read(report[0], &reported, sizeof(reported))) < 0 && errno == EINTR)
        {
        }
        if (got == static_cast<ssize_t>(sizeof(reported)))
            error = reported;
        Reap(intermediate);
    }
    close(report[0]);
    if (error != 0)
    {
        printf_console("OpenURL failed with error %i\n", error);
        return false;
    }
    return true;
}
