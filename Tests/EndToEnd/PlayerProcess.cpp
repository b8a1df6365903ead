/*
 * Runs a child program with its output and errors joined in one pipe, and builds the game set-up
 * helpers on top of that. Start fills the child's ID and the pipe's read end; the waiting methods
 * then pump the pipe through ReadSome into the gathered output, against a single deadline per
 * call. A closed pipe or a reaped child is marked by -1, which later calls and the destructor
 * check. BuildGameData goes through the same start, wait and read sequence.
 */
#include "Tests/EndToEnd/PlayerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

PlayerProcess::~PlayerProcess()
{
    if (m_Child > 0)
    {
        kill(m_Child, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie until this process ends.
        waitpid(m_Child, nullptr, 0);
    }
    if (m_Pipe >= 0)
        close(m_Pipe);
}

namespace
{
// The environment of a started program. Under the address sanitizer its reports go unsymbolized
// (modules and offsets; KAVRI_PLAYER_SYMBOLIZE=1 keeps the symbols): the leak check at its exit
// would otherwise symbolize every frame of the managed runtime's and the drivers' allocations to
// match them against suppressions by module, which is a third of a short run's processor time.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> variables;
    const bool symbolize = getenv("KAVRI_PLAYER_SYMBOLIZE") != nullptr;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        variables.emplace_back(*variable);
        // Matches only at the start of the entry. A variable that is not set is not added.
        if (!symbolize && variables.back().rfind("ASAN_OPTIONS=", 0) == 0)
            variables.back() += ":symbolize=0";
    }
    return variables;
}
} // namespace

bool PlayerProcess::Start(const std::string& program, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    // Close-on-exec keeps both original ends out of spawned programs; the copies made by dup2
    // below lack the flag and survive. A stray write end held elsewhere would delay the end of
    // file.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    {
        m_Output = std::string("pipe: ") + strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Owns the text the pointers below refer to, so it has to outlive the spawn call.
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    const int spawned = posix_spawn(&m_Child, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading would never reach the end of file.
    close(pipeEnds[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        m_Child = -1;
        m_Output = "cannot start " + program + ": " + strerror(spawned);
        return false;
    }
    m_Pipe = pipeEnds[0];
    return true;
}

bool PlayerProcess::ReadSome(std::chrono::steady_clock::time_point deadline)
{
    if (m_Pipe < 0)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry = {m_Pipe, POLLIN, 0};
    // Clamped at 0 because a negative timeout makes poll wait without limit.
    const int ready = poll(&entry, 1, int(std::max<int64_t>(0, left.count())));
    // A timeout or an interrupting signal counts as true: the pipe is still open and the caller
    // checks its own deadline.
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    char buffer[4096];
    const ssize_t count = read(m_Pipe, buffer, sizeof(buffer));
    if (count > 0)
    {
        m_Output.append(buffer, size_t(count));
        return true;
    }
    if (count < 0 && errno == EINTR)
        return true;
    close(m_Pipe);
    m_Pipe = -1;
    return false;
}

bool PlayerProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Searches all output gathered since the start, so text printed before the call counts, as
    // does text split between two reads.
    while (m_Output.find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() >= deadline || !ReadSome(deadline))
            return m_Output.find(text) != std::string::npos;
    }
    return true;
}

void PlayerProcess::Signal(int signalNumber)
{
    // The guard matters: kill with -1 would signal every process this one may signal.
    if (m_Child > 0)
        kill(m_Child, signalNumber);
}

int PlayerProcess::WaitForExit(std::chrono::milliseconds bound)
{
    // One deadline covers both draining and reaping. Draining comes first, since a child blocked
    // on a full pipe could not exit.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The pipe closes when the child (and anything it started) is gone.
    while (std::chrono::steady_clock::now() < deadline && ReadSome(deadline))
    {
    }
    if (m_Child <= 0)
        return -1;
    int status = 0;
    pid_t done = 0;
    // Asks at least once even when the deadline has passed, so a child that already ended still
    // yields its status.
    while ((done = waitpid(m_Child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(10 * 1000);
    if (done != m_Child)
    {
        kill(m_Child, SIGKILL);
        waitpid(m_Child, nullptr, 0);
        m_Child = -1;
        return -1;
    }
    // A reaped ID may be reused by the system, so it is forgotten before anything can signal it.
    m_Child = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

double ProcessCpuSeconds(pid_t process)
{
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    double seconds = 0.0;
    bool read = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        // The first field of schedstat: nanoseconds on a processor.
        std::ifstream in(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        // A thread that ends between the listing and this read adds nothing and is no failure.
        if (in >> nanoseconds)
        {
            seconds += static_cast<double>(nanoseconds) * 1e-9;
            read = true;
        }
    }
    return read && !error ? seconds : -1.0;
}

std::string InstallPlayerAs(const std::string& playerExecutable, const std::string& folder, const std::string& name)
{
    std::error_code failure;
    fs::create_directories(folder, failure);
    const fs::path target = fs::path(folder) / name;
    // Making a hard link fails when the target exists, so one from an earlier run goes first.
    fs::remove(target, failure);
    // A hard link keeps the executable's own path inside the folder (a symbolic link would
    // resolve back to the build folder); a copy serves where links cannot be made.
    fs::create_hard_link(playerExecutable, target, failure);
    if (failure)
    {
        failure.clear();
        fs::copy_file(playerExecutable, target, fs::copy_options::overwrite_existing, failure);
    }
    return failure ? std::string() : target.string();
}

bool BuildGameData(const std::string& gameBuilder, const std::string& description, const std::string& dataFolder,
                   std::string& output)
{
    PlayerProcess builder;
    if (!builder.Start(gameBuilder, {description, dataFolder}))
    {
        output = builder.Output();
        return false;
    }
    // A timeout gives -1, so it is reported as a failed build.
    const int exitCode = builder.WaitForExit(std::chrono::minutes(2));
    output = builder.Output();
    return exitCode == 0;
}
