#pragma once
// Running the real player (or any program) as a child process for the end-to-end tests and the
// start-up benchmark: started without a shell, its standard output and error gathered through
// one pipe, waited for with a bound so a hung child never hangs the caller.
//
// Also lays out a game the way a player is shipped: a copy (hard link when possible) of the
// player executable named after the game, beside the game's "<name>_Data" folder.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class PlayerProcess
{
public:
    PlayerProcess() = default;
    ~PlayerProcess(); // kills a child still running
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Starts program with the arguments (argv[0] is program). False (and Output() says why) when
    // it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);

    // Reads output until it contains text, the child exits, or the bound passes; true when the
    // text appeared.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds bound);
    // Sends a signal to the running child.
    void Signal(int signalNumber);
    // Reads the rest of the output and waits for the exit. Returns the exit code, 128 + the signal
    // for a child killed by one, or -1 when it did not end within the bound (it is then killed).
    int WaitForExit(std::chrono::milliseconds bound);

    const std::string& Output() const { return m_Output; }
    bool IsRunning() const { return m_Child > 0; }
    // The running child's process ID; -1 when none runs.
    pid_t ProcessID() const { return m_Child; }

private:
    // Reads what is available within the time left; false once the pipe has closed.
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    pid_t m_Child = -1;
    int m_Pipe = -1;
    std::string m_Output;
};

// Processor seconds (user and system) the running threads of a process have used, to the
// nanosecond (the scheduler's own count per thread; the process's tick count moves in 10 ms
// steps). Threads that already ended are not counted. Negative when unreadable.
double ProcessCpuSeconds(pid_t process);

// Lays out a game in folder: "<folder>/<name>" (the player executable) and returns the path of
// that executable; the data folder is then "<folder>/<name>_Data". Empty on failure.
std::string InstallPlayerAs(const std::string& playerExecutable, const std::string& folder, const std::string& name);

// Runs kavri-game-builder on a description into dataFolder; false with the tool's output in
// output when it fails.
bool BuildGameData(const std::string& gameBuilder, const std::string& description, const std::string& dataFolder,
                   std::string& output);
