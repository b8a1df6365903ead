/*
 * Tests the Thread class through its whole life: naming, starting, quitting, joining, priorities,
 * sleeping and processor time. Entry functions run on the new thread and report through a struct
 * passed as user data, which the test reads after the join or after an atomic flag. That struct
 * has to outlive the thread, and its thread pointer must be filled in before Run. Errors logged
 * along the way are gathered by a capture object, so that tests can require a certain message or
 * none.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// What an entry function saw on its thread.
struct EntryRecord
{
    // Set by the test before Run, because the entry function reads it straight away.
    Thread* thread = nullptr;
    std::atomic<bool> ran{false};
    // This and the two flags below start as the opposite of what the tests expect, so an entry
    // that never filled them in cannot pass.
    bool wasRunning = false;
    bool onMainThread = true;
    bool sameIdAsCaller = true;
    // Room for the 15 bytes the kernel keeps plus the terminator.
    char name[16] = {};
};

void* RecordEntry(void* userData)
{
    EntryRecord* record = static_cast<EntryRecord*>(userData);
    record->wasRunning = record->thread->IsRunning();
    record->onMainThread = Thread::CurrentThreadIsMainThread();
    record->sameIdAsCaller = Thread::EqualsCurrentThreadIDForAssert(Thread::mainThreadId);
    pthread_getname_np(pthread_self(), record->name, sizeof(record->name));
    // Set last, after the other fields are filled in.
    record->ran = true;
    return nullptr;
}

// Ends only when quit is signalled, so a plain WaitForExit() on this entry would wait forever; its
// tests pass true.
void* SpinUntilQuit(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    while (!thread->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}

// Captures error messages from every thread while alive.
class ErrorCapture
{
public:
    ErrorCapture()
    {
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            // Messages are static and would otherwise carry over from an earlier capture; they are
            // cleared before the callback is installed so that no new message is lost.
            s_Messages.clear();
        }
        SetLogMessageCallback(&Record, true);
    }
    ~ErrorCapture() { SetLogMessageCallback(nullptr, false); }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Messages;
    }

private:
    // Static because it is installed as a plain function pointer. The storage is static for the
    // same reason, so two captures alive at once would share and clear each other's messages.
    static void Record(const KavriStr& message, const KavriStr&, int logType)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (logType == LogType_Error)
            s_Messages.emplace_back(message.c_str());
    }
    static std::mutex s_Mutex;
    static std::vector<std::string> s_Messages;
};
std::mutex ErrorCapture::s_Mutex;
std::vector<std::string> ErrorCapture::s_Messages;

// Linux keeps a nice value per thread, so passing the thread id gives the calling thread's own
// value and not that of the whole process.
int CurrentNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

int ExpectedNice(ThreadPriority priority)
{
    const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    // The offset is relative to the process, then limited to the kernel's range of -20 to 19. With
    // a process nice of 15, an offset of 10 would give 25 and is expected as 19.
    return std::min(19, std::max(-20, processNice + GetNiceValueOffsetForPriority(priority)));
}
}

struct ThreadStartCase
{
    const char* name;
    const char* expectedKernelName; // the kernel keeps 15 bytes
    size_t stackSize;
};

// Found by GoogleTest through the argument's type; without it a failing case would be shown as raw
// bytes.
void PrintTo(const ThreadStartCase& testCase, std::ostream* out)
{
    *out << testCase.name << " stack " << testCase.stackSize;
}

class ThreadStart : public testing::TestWithParam<ThreadStartCase>
{
};

TEST_P(ThreadStart, RunsTheEntryOnANamedThreadAndWaitForExitClearsRunning)
{
    const ThreadStartCase& testCase = GetParam();
    Thread thread;
    EntryRecord record;
    record.thread = &thread;
    // Named before Run, so that the entry function already finds the name when it asks the kernel
    // for it.
    thread.SetName(testCase.name);

    ASSERT_TRUE(thread.Run(&RecordEntry, &record, testCase.stackSize));
    // Joins without asking for quit. The plain fields of record may be read only after this.
    thread.WaitForExit();

    EXPECT_TRUE(record.ran);
    EXPECT_TRUE(record.wasRunning);
    EXPECT_FALSE(record.onMainThread);
    EXPECT_FALSE(record.sameIdAsCaller);
    EXPECT_STREQ(testCase.expectedKernelName, record.name);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
}

INSTANTIATE_TEST_SUITE_P(Thread, ThreadStart,
                         testing::Values(ThreadStartCase{"KavriWorker", "KavriWorker", 0},
                                         ThreadStartCase{"AsyncReadManager", "AsyncReadManage", 0},
                                         ThreadStartCase{"BatchDeleteObjects", "BatchDeleteObje",
                                                         1}, // raised to the minimum stack
                                         ThreadStartCase{"KavriPreload", "KavriPreload", 256 * 1024}));

TEST(Thread, WaitForExitWithQuitStopsAThreadThatPollsTheQuitFlag)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(&SpinUntilQuit, &thread));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());

    // Passing true signals quit before waiting; without that the spinning entry would not return.
    thread.WaitForExit(true);

    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());
}

TEST(Thread, WaitForExitOnAFinishedThreadReturnsAtOnceWithoutSignallingQuit)
{
    Thread thread;
    EntryRecord record;
    record.thread = &thread;
    ASSERT_TRUE(thread.Run(&RecordEntry, &record));
    // Waits for the entry to end by itself, so that the call below meets a thread that has
    // finished but has not been joined.
    while (thread.IsRunning())
        Thread::Sleep(0.001);

    thread.WaitForExit(true);

    EXPECT_FALSE(thread.IsRunning());
    // The argument asked for quit, but with the entry already finished the flag is left alone.
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(true); // nothing left to join
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, CanRunAgainAfterItWasJoined)
{
    Thread thread;
    for (int round = 0; round < 2; ++round)
    {
        EntryRecord record;
        record.thread = &thread;
        ASSERT_TRUE(thread.Run(&RecordEntry, &record));
        // Needed before the round ends, as record is a local that the thread writes to.
        thread.WaitForExit();
        EXPECT_TRUE(record.ran) << "round " << round;
    }
}

namespace
{
// Calls WaitForExit from the very thread it refers to, a join that could not complete if it were
// attempted.
void* JoinSelf(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    thread->WaitForExit();
    // The refused join must not have marked the thread finished.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(thread->IsRunning() ? 1 : 0));
}
}

TEST(Thread, JoiningItselfLogsAnErrorAndReturnsWithoutWaiting)
{
    ErrorCapture errors;
    Thread thread;
    thread.SetName("SelfJoiner");
    ASSERT_TRUE(thread.Run(&JoinSelf, &thread));
    // Polls instead of joining, so the self-join has been refused and the entry has returned
    // before the real join below.
    while (thread.IsRunning())
        Thread::Sleep(0.001);
    thread.WaitForExit();

    const std::vector<std::string> messages = errors.Messages();
    // Exactly one message: the self-join was reported once, and the later join from the test's
    // thread logged nothing.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("***Thread 'SelfJoiner' tried to join itself!***", messages[0]);
    EXPECT_FALSE(thread.IsRunning());
}

namespace
{
// Two-way handshake: the thread sets started after its first reading, and the test sets changed
// after altering the priority, so each reading falls on a known side of the change.
struct PriorityProbe
{
    std::atomic<int> niceAtStart{0};
    std::atomic<bool> started{false};
    std::atomic<bool> changed{false};
    std::atomic<int> niceAfterChange{0};
};

void* ObservePriority(void* userData)
{
    PriorityProbe* probe = static_cast<PriorityProbe*>(userData);
    probe->niceAtStart = CurrentNice();
    probe->started = true;
    while (!probe->changed)
        Thread::Sleep(0.001);
    probe->niceAfterChange = CurrentNice();
    return nullptr;
}
}

TEST(Thread, PriorityIsAppliedWhenTheThreadStartsAndWhenItChangesWhileRunning)
{
    // Lowering priorities needs no privilege, so both steps take effect everywhere.
    Thread thread;
    PriorityProbe probe;
    thread.SetPriority(kBelowNormalPriority);
    ASSERT_TRUE(thread.Run(&ObservePriority, &probe));
    while (!probe.started)
        Thread::Sleep(0.001);
    // Called from the test's thread while the other is running, so it must act on that thread and
    // not on the caller.
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(kLowPriority, thread.GetPriority());
    probe.changed = true;
    thread.WaitForExit();

    EXPECT_EQ(ExpectedNice(kBelowNormalPriority), probe.niceAtStart.load());
    EXPECT_EQ(ExpectedNice(kLowPriority), probe.niceAfterChange.load());
}

TEST(Thread, RaisingThePriorityWithoutPrivilegeIsIgnoredQuietly)
{
    ErrorCapture errors;
    Thread thread;
    thread.SetPriority(kHighPriority);
    ASSERT_TRUE(thread.Run(&SpinUntilQuit, &thread));
    thread.WaitForExit(true);
    // Holds whether or not the process may raise priorities: the outcome of the change is not
    // checked, only that no error was logged.
    EXPECT_TRUE(errors.Messages().empty());
}

TEST(Thread, SleepLastsAtLeastTheWholeMillisecondsAsked)
{
    const TimeTicks start = GetHighResolutionTicks();
    Thread::Sleep(0.0209); // 20 ms after truncation
    // 0.0209 s is 20.9 ms, cut to 20 whole milliseconds, hence the lower bound of 20000000 ns.
    // There is no upper bound, because a busy machine may wake the thread late.
    EXPECT_GE(TicksToNanoseconds(ElapsedHighResolutionTicks(start)), 20000000u);

    // Nothing to wait for: returns (a negative time must not become an endless sleep).
    Thread::Sleep(-1.0);
    Thread::Sleep(0.0);
}

TEST(Thread, SleepPreciselyLastsAtLeastTheSubMillisecondTimeAskedAndReportsIt)
{
    // Below a millisecond the sleep still waits (no yield in its place) and reports what passed.
    for (const double seconds : {0.0003, 0.0012})
    {
        const TimeTicks start = GetHighResolutionTicks();
        const double slept = Thread::SleepPrecisely(seconds);
        // Taken around the call, so it includes the sleep and the cost of calling it. The reported
        // time may therefore not exceed it, apart from a microsecond allowed for differences in
        // rounding and clock reading.
        const double measured = static_cast<double>(TicksToNanoseconds(ElapsedHighResolutionTicks(start))) * 1e-9;
        EXPECT_GE(slept, seconds) << seconds;
        EXPECT_GE(measured, seconds - 0.000001) << seconds;
        EXPECT_LE(slept, measured + 0.000001) << seconds;
    }
    // Nothing to wait for: returns at once with 0 (no endless sleep from a negative time).
    for (const double seconds : {-1.0, 0.0, std::nan("")})
        EXPECT_EQ(0.0, Thread::SleepPrecisely(seconds)) << seconds;
}

TEST(Thread, RunningTimeCountsTheProcessorTimeOfTheThread)
{
    const ThreadId self = Thread::GetCurrentThreadID();
    const double before = Thread::GetThreadRunningTime(self);
    // Volatile keeps the compiler from removing the loop, which has to burn real processor time.
    volatile uint64_t sink = 0;
    // Works until the reading moves instead of for a fixed time, so a coarse clock only makes the
    // test run longer. Sleeping here would not do, as it uses almost no processor time.
    while (Thread::GetThreadRunningTime(self) <= before)
    {
        for (int i = 0; i < 100000; ++i)
            sink = sink + i;
    }
    EXPECT_GT(Thread::GetThreadRunningTime(self), 0.0);
}
