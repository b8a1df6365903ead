// Messages printed only once: a set of (message, mode, instance ID) already seen.
#include "Runtime/Foundation/Logging/PrintedOnceMessages.h"

#include <mutex>
#include <set>
#include <string>
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemUtilityId, 16>> UtilityString;

struct PrintedOnceKey
{
    UtilityString text;
    int mode;
    int instanceID;
};

// By instance ID, then mode, then text.
struct PrintedOnceKeyLess
{
    bool operator()(const PrintedOnceKey& a, const PrintedOnceKey& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.text < b.text;
    }
};

typedef std::set<PrintedOnceKey, PrintedOnceKeyLess, stl_allocator<PrintedOnceKey, kMemUtilityId, 16>> PrintedOnceSet;

// Any thread may log once, so the set is guarded. Constant-initialised: usable from static
// initialisers of other units.
constinit std::mutex g_PrintedOnceMutex;
PrintedOnceSet* g_PrintedOnce = nullptr; // exists from start-up to shutdown

RegisterRuntimeInitializeAndCleanup s_PrintedOnceRegistration(InitializePrintedOnceMessages, CleanupPrintedOnceMessages,
                                                              0);
}

void InitializePrintedOnceMessages()
{
    std::lock_guard<std::mutex> lock(g_PrintedOnceMutex);
    if (g_PrintedOnce == nullptr)
        g_PrintedOnce = KAVRI_NEW(PrintedOnceSet, kMemUtility)();
}

void CleanupPrintedOnceMessages()
{
    std::lock_guard<std::mutex> lock(g_PrintedOnceMutex);
    KAVRI_DELETE(g_PrintedOnce, kMemUtility);
    g_PrintedOnce = nullptr;
}

void ClearPrintedOnceMessages()
{
    std::lock_guard<std::mutex> lock(g_PrintedOnceMutex);
    if (g_PrintedOnce != nullptr)
        g_PrintedOnce->clear();
}

void DebugStringToFileOnce(const char* message, int mode, int instanceID)
{
    if (message == nullptr)
        message = "";
    {
        std::lock_guard<std::mutex> lock(g_PrintedOnceMutex);
        if (g_PrintedOnce != nullptr &&
            !g_PrintedOnce->insert(PrintedOnceKey{UtilityString(message), mode, instanceID}).second)
            return;
    }
    // Printed outside the lock: the message may lead to further logging.
    DebugStringToFile(message, 0, "", 0, mode, instanceID, 0, nullptr);
}
