#include "Runtime/Foundation/Threads/PlatformThread.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// The kernel keeps at most 15 bytes of a thread name (16 with the terminator).
const size_t kMaxThreadNameLength = 15;

int ClampNiceValue(int value) { return std::min(19, std::max(-20, value)); }

// Nice values are per thread on Linux. A priority is a distance from the nice value of the
// process's main thread, so a player started with "nice" keeps its relative ordering.
void ApplyPriority(pid_t kernelThreadId, int priority)
{
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (processNice == -1 && errno != 0)
        processNice = 0;
    const int nice = ClampNiceValue(processNice + GetNiceValueOffsetForPriority(priority));
    // EACCES/EPERM: raising a priority needs CAP_SYS_NICE; the thread keeps its current one.
    setpriority(PRIO_PROCESS, static_cast<id_t>(kernelThreadId), nice);
}
}

int GetNiceValueOffsetForPriority(int priority)
{
    switch (priority)
    {
        case kLowPriority: return 10;
        case kBelowNormalPriority: return 5;
        case kHighPriority: return -5;
        default: return 0;
    }
}

bool PlatformThread::Create(StartFunction start, void* argument, size_t stackSize, int processor)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (stackSize != 0)
    {
        const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        stackSize = std::max(stackSize, static_cast<size_t>(PTHREAD_STACK_MIN));
        stackSize = (stackSize + pageSize - 1) / pageSize * pageSize;
        pthread_attr_setstacksize(&attributes, stackSize);
    }
    pthread_t handle;
    const int result = pthread_create(&handle, &attributes, start, argument);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return false;
    m_Thread = handle;
    return true;
}

void PlatformThread::Enter(const char* name)
{
    m_KernelThreadId.store(gettid());
    if (m_Priority.load() != kNormalPriority)
        UpdatePriority();

    // Naming the thread makes it show up by name in debuggers, "top -H" and crash reports.
    if (name != nullptr)
    {
        char shortName[kMaxThreadNameLength + 1];
        strncpy(shortName, name, kMaxThreadNameLength);
        shortName[kMaxThreadNameLength] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
}

void PlatformThread::Leave() { m_KernelThreadId.store(0); }

bool PlatformThread::Join(const char* name)
{
    // Checked first: the handle is the owner's field, which the thread itself never reads.
    if (m_KernelThreadId.load() == gettid())
    {
        char message[256];
        snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", name ? name : "");
        DebugStringToFile(message, 0, __FILE__, __LINE__, kError);
        return false;
    }
    if (!HasPlatformThread())
        return true;
    // Waits for the true end of the thread even when its running flag is already clear: the
    // start wrapper still touches the Thread object after the entry function returns, so the
    // owner must not be let go of it before then. A finished thread is joined at once.
    pthread_join(m_Thread, nullptr);
    m_Thread = ThreadId();
    return true;
}

void PlatformThread::UpdatePriority() const
{
    // Until the thread has recorded its kernel identifier, Enter applies the stored priority.
    const pid_t kernelThreadId = m_KernelThreadId.load();
    if (kernelThreadId != 0)
        ApplyPriority(kernelThreadId, m_Priority.load());
}
