/*
 * Starts a child with posix_spawnp, reads its standard output and error from one shared pipe until
 * end of file, then collects its exit status. Reading comes before waiting because a child that
 * fills the pipe blocks until someone reads, and the wait would not end.
 */
#include "Tools/GameBuilder/ProgramRunner.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool RunProgram(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        output = std::string("cannot create a pipe: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read would wait on after the child has
    // exited.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        output = "cannot run '" + arguments[0] + "': " + strerror(spawned);
        return false;
    }

    char buffer[4096];
    for (;;)
    {
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count > 0)
            output.append(buffer, size_t(count));
        else if (count == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child ended by a signal fails WIFEXITED, so it counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
