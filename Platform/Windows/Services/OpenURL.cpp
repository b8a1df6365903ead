#include "Platform/Windows/Services/OpenURL.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

extern char** environ;

bool OpenURL(const KavriStr& url)
{
    if (url.empty() || url[0] == '-')
    {
        printf_console("OpenURL refused \"%s\": not an address\n", url.c_str());
        return false;
    }
    KavriStr argument = url;
    char program[] = "xdg-open";
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = -1;
    const int spawnError = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
    if (spawnError != 0)
    {
        printf_console("OpenURL failed with error %i\n", spawnError);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result != 0)
    {
        printf_console("OpenURL failed with error %i\n", result);
        return false;
    }
    return true;
}
