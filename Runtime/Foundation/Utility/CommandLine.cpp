/*
 * Keeps the process's arguments in one list and answers option queries by scanning it from the
 * front. SetupArgv fills the list and then derives the two flags from it through HasARGV, so the
 * session queries need only atomic loads and no scan. The list has no lock, so it must be filled
 * before other threads query it. Until then lookups find nothing and both flags read false.
 */
#include "Runtime/Foundation/Utility/CommandLine.h"

#include <atomic>
#include "Runtime/Foundation/Strings/WordUtilities.h"

namespace
{
// Written once at start-up, before other threads exist; read from any thread afterwards.
std::vector<KavriStr>* g_Arguments = nullptr;
std::atomic<bool> g_BatchMode{false};
std::atomic<bool> g_Automated{false};

// Index of the first argument that is "-" + name (ASCII case ignored), or -1.
int FindOption(const char* name)
{
    if (g_Arguments == nullptr)
        return -1;
    // The first match wins: when an option is repeated, the values after its later occurrences are
    // not returned.
    for (size_t i = 0; i < g_Arguments->size(); ++i)
    {
        const KavriStr& argument = (*g_Arguments)[i];
        if (!argument.empty() && argument[0] == '-' && CompareCaseInsensitiveASCII(argument.c_str() + 1, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
}

void SetupArgv(int argc, const char* const* argv)
{
    if (g_Arguments == nullptr)
        g_Arguments = new std::vector<KavriStr>();
    // A repeated call replaces the earlier arguments instead of adding to them.
    g_Arguments->clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
        g_Arguments->push_back(KavriStr(argv[i] != nullptr ? argv[i] : ""));
    g_BatchMode.store(HasARGV("batchmode"), std::memory_order_release);
    g_Automated.store(HasARGV("automated"), std::memory_order_release);
}

bool HasARGV(const char* name) { return FindOption(name) >= 0; }

std::vector<KavriStr> GetValuesForARGV(const char* name)
{
    std::vector<KavriStr> values;
    int option = FindOption(name);
    if (option < 0)
        return values;
    for (size_t i = static_cast<size_t>(option) + 1; i < g_Arguments->size(); ++i)
    {
        const KavriStr& argument = (*g_Arguments)[i];
        // For "-size 640 480 -log", the option "size" yields 640 and 480. An empty argument counts
        // as a value, while a negative number such as "-5" ends the list.
        if (!argument.empty() && argument[0] == '-')
            break;
        values.push_back(argument);
    }
    return values;
}

KavriStr GetFirstValueForARGV(const char* name)
{
    std::vector<KavriStr> values = GetValuesForARGV(name);
    return values.empty() ? KavriStr() : values.front();
}

std::vector<KavriStr> GetARGVOptions()
{
    std::vector<KavriStr> options;
    if (g_Arguments == nullptr)
        return options;
    // argv[0] is the program, never an option.
    for (size_t i = 1; i < g_Arguments->size(); ++i)
    {
        const KavriStr& argument = (*g_Arguments)[i];
        if (!argument.empty() && argument[0] == '-')
            options.push_back(argument);
    }
    return options;
}

bool IsBatchModeFlag() { return g_BatchMode.load(std::memory_order_acquire); }

bool IsInteractiveSession()
{
    return !g_BatchMode.load(std::memory_order_acquire) && !g_Automated.load(std::memory_order_acquire);
}
