#pragma once
// The start-up/clean-up registry. Subsystems that need explicit set-up and tear-down enter an
// (initialise, clean-up, order) entry during static initialisation; the player runs every
// initialiser at start-up, sorted by ascending order, and every clean-up at shutdown in the
// reverse of that order.
//
// Typical use, at namespace scope in a .cpp file:
//
//     static void InitializeWidgets() { ... }
//     static void CleanupWidgets() { ... }
//     static RegisterRuntimeInitializeAndCleanup s_WidgetsCallbacks(InitializeWidgets, CleanupWidgets);

// Orders follow ownership: an entry whose state holds memory that another entry's state owns
// takes a higher order, so that it is set up after that entry and cleaned up before it. Entries
// of one order run in registration order, which follows the link order and nothing else.
enum RuntimeInitializeOrder
{
    // The storage others' objects live in: the static memory pools, the intern table, the
    // once-printed message set.
    kRuntimeInitializeOrderStorage = 0,
    // State that holds objects made from that storage (the renderer scene's intermediate
    // renderers come from the static pools).
    kRuntimeInitializeOrderPoolUsers = 1
};

typedef void (*RuntimeInitializeCallback)();
typedef void (*RuntimeCleanupCallback)();

// Adds one entry (either function may be null). The table holds 100 entries; one more ends
// the process with exit code -1 after a message on standard error.
void RegisterInitCleanupCallbacks(RuntimeInitializeCallback initialize, RuntimeCleanupCallback cleanup, int order = 0);

// Sorts the entries by order and runs each initialiser that has not run yet. Entries that an
// initialiser registers while this runs are run in the same pass, after the sorted ones.
void RunStaticInitializers();

// Runs the clean-ups from the last entry to the first, but only of entries that start-up
// reached, so a failed or partial start-up never tears down something that was never set up.
// Each entry is cleaned up at most once per start-up.
void RunStaticCleanups();

// Static registration from a .cpp file (see the example above).
struct RegisterRuntimeInitializeAndCleanup
{
    RegisterRuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeCleanupCallback cleanup,
                                        int order = 0)
    {
        RegisterInitCleanupCallbacks(initialize, cleanup, order);
    }
};

// The table behind the functions above. The process has one (filled during static
// initialisation, so it needs no constructor to run); tests make their own.
class InitializeAndCleanupRegistry
{
public:
    enum
    {
        kMaxEntries = 100
    };

    // False when the table is full; nothing is added then.
    bool Register(RuntimeInitializeCallback initialize, RuntimeCleanupCallback cleanup, int order);
    void RunInitializers();
    void RunCleanups();
    int GetCount() const { return m_Count; }

private:
    struct Entry // 24 bytes
    {
        RuntimeInitializeCallback initialize; // may be null
        RuntimeCleanupCallback cleanup;       // may be null
        int order;
        bool hasRun; // start-up reached this entry and its clean-up is due
    };
    Entry m_Entries[kMaxEntries] = {};
    int m_Count = 0;
};
