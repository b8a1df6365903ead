/*
 * Samples processor time before and after a run of frames and prints the difference per frame.
 * Setup fills the shared state from the command line, where a count of 0 means measuring is off.
 * The call after each frame then takes the first sample once the warm-up is over and the second
 * when the counted frames have run. Setup has to come before the frames to be counted, since it
 * also resets that state.
 */
#include "Platform/Windows/Startup/FrameMeasurement.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Player/EngineInitialization.h"

namespace
{
struct ThreadTime
{
    std::string name;
    unsigned long long ticks = 0;
};

int s_Count = 0;
int s_WarmUp = 10;
bool s_Started = false;
bool s_Done = false;
double s_ProcessStart = 0;
std::map<long, ThreadTime> s_ThreadsAtStart;

// Processor time of all the process's threads together, not elapsed time, so several busy threads
// can add more than a second per second.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::map<long, ThreadTime> ReadThreadTimes()
{
    std::map<long, ThreadTime> threads;
    DIR* folder = opendir("/proc/self/task");
    if (folder == nullptr)
        return threads;
    while (const dirent* entry = readdir(folder))
    {
        const long id = std::strtol(entry->d_name, nullptr, 10);
        // "." and ".." read as 0 and are skipped here.
        if (id <= 0)
            continue;
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::stringstream text;
        text << file.rdbuf();
        ThreadTime time;
        // A thread that ended after it was listed gives no usable text and is left out.
        if (ParseThreadStat(text.str(), time.name, time.ticks))
            threads[id] = time;
    }
    closedir(folder);
    return threads;
}

void Report()
{
    // From seconds to microseconds per frame: 0.5 s over 100 frames is 0.5 * 10000 = 5000. The
    // count is at least 1 here, because OnFrameMeasured returns early at 0.
    const double perFrame = 1e6 / s_Count;
    printf_console("Frame CPU process: %.1f us per frame over %d frames\n",
                   (ProcessSeconds() - s_ProcessStart) * perFrame, s_Count);
    const double secondsPerTick = 1.0 / double(sysconf(_SC_CLK_TCK));
    for (const auto& [id, time] : ReadThreadTimes())
    {
        const auto before = s_ThreadsAtStart.find(id);
        const unsigned long long start = before != s_ThreadsAtStart.end() ? before->second.ticks : 0;
        printf_console("Frame CPU thread %ld %s: %.1f us per frame\n", id, time.name.c_str(),
                       double(time.ticks - start) * secondsPerTick * perFrame);
    }
}
} // namespace

bool ParseThreadStat(const std::string& text, std::string& name, unsigned long long& ticks)
{
    // "<id> (<name>) <state> ...": the name may hold spaces and parentheses, so it ends at the
    // last ')'. User and system time are the 14th and 15th fields.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    // The text after the name starts at the 3rd field, so the 14th and 15th are rest[11] and
    // rest[12].
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> rest;
    for (std::string field; fields >> field && rest.size() < 13;)
        rest.push_back(field);
    if (rest.size() < 13)
        return false;
    char* end = nullptr;
    const unsigned long long user = std::strtoull(rest[11].c_str(), &end, 10);
    if (*end != '\0')
        return false;
    const unsigned long long system = std::strtoull(rest[12].c_str(), &end, 10);
    if (*end != '\0')
        return false;
    // Written only after both numbers have parsed, so a refused text leaves the caller's values
    // alone.
    name = text.substr(open + 1, close - open - 1);
    ticks = user + system;
    return true;
}

bool SetupFrameMeasurement()
{
    s_Count = 0;
    s_WarmUp = 10;
    s_Started = false;
    s_Done = false;
    if (!HasARGV("measure-frames"))
        return true;
    const std::vector<KavriStr> values = GetValuesForARGV("measure-frames");
    if (values.empty())
    {
        // A negative count reads as the next option, so it ends here too.
        printf_console("-measure-frames: no number of frames above 0 follows; nothing is measured\n");
        return false;
    }
    s_Count = std::atoi(values[0].c_str());
    if (values.size() > 1)
        s_WarmUp = std::max(1, std::atoi(values[1].c_str()));
    if (s_Count < 1)
    {
        printf_console("-measure-frames: '%s' is not a number of frames above 0; nothing is measured\n",
                       values[0].c_str());
        // Keeps OnFrameMeasured idle after the refusal.
        s_Count = 0;
        return false;
    }
    return true;
}

void OnFrameMeasured(int framesRun)
{
    if (s_Count == 0 || s_Done)
        return;
    // With a warm-up of 10 and a count of 100, the samples fall after frames 10 and 110.
    if (!s_Started && framesRun >= s_WarmUp)
    {
        s_Started = true;
        s_ThreadsAtStart = ReadThreadTimes();
        // Read after the thread files here but before them in Report, so reading those files stays
        // out of the process figure.
        s_ProcessStart = ProcessSeconds();
        return;
    }
    if (s_Started && framesRun >= s_WarmUp + s_Count)
    {
        s_Done = true;
        Report();
        SetPlayerQuitRequested(true);
    }
}
