#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
// Constant-initialised, so static initialisers of any unit may register before this unit's
// own dynamic initialisation has run.
constinit InitializeAndCleanupRegistry g_Registry;

// True when a tracer (a debugger) is attached to this process.
bool IsDebuggerAttached()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), status) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}
}

bool InitializeAndCleanupRegistry::Register(RuntimeInitializeCallback initialize, RuntimeCleanupCallback cleanup,
                                            int order)
{
    if (m_Count >= kMaxEntries)
        return false;
    m_Entries[m_Count] = Entry{initialize, cleanup, order, false};
    ++m_Count;
    return true;
}

void InitializeAndCleanupRegistry::RunInitializers()
{
    // Stable, so entries of equal order run in the order they were registered.
    std::stable_sort(m_Entries, m_Entries + m_Count, [](const Entry& a, const Entry& b) { return a.order < b.order; });

    // The count is re-read on every step: entries that an initialiser registers run in this
    // same pass, after the sorted ones. The flag is set before the call so that an
    // initialiser which starts another pass does not run itself twice.
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.hasRun)
            continue;
        entry.hasRun = true;
        if (entry.initialize != nullptr)
            entry.initialize();
    }
}

void InitializeAndCleanupRegistry::RunCleanups()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        Entry& entry = m_Entries[i];
        // Skip entries whose initialiser never ran (start-up failed or never began): their
        // clean-up would tear down state that does not exist.
        if (!entry.hasRun)
            continue;
        entry.hasRun = false;
        if (entry.cleanup != nullptr)
            entry.cleanup();
    }
}

void RegisterInitCleanupCallbacks(RuntimeInitializeCallback initialize, RuntimeCleanupCallback cleanup, int order)
{
    if (g_Registry.Register(initialize, cleanup, order))
        return;

    // Raised during static initialisation, before logging exists: standard error is all there is.
    std::fprintf(stderr,
                 "Fatal: the start-up/clean-up registry is full (%d entries); cannot register another "
                 "initialise/clean-up pair (order %d). Exiting.\n",
                 static_cast<int>(InitializeAndCleanupRegistry::kMaxEntries), order);
    std::fflush(stderr);
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
    // No atexit handlers or static destructors: the process is only partly initialised.
    _exit(-1);
}

void RunStaticInitializers() { g_Registry.RunInitializers(); }

void RunStaticCleanups() { g_Registry.RunCleanups(); }
