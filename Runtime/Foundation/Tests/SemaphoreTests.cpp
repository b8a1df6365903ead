/*
 * Checks the semaphore's counting on one thread and its blocking across several. The parameterised
 * cases apply a list of signals and then drain the semaphore to see what was really counted, while
 * the other tests use waiting threads and timeouts.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Threads/Semaphore.h"

namespace
{
// Uses the non-waiting call, so it ends at the first refusal and leaves the count at zero.
int TakeAll(Semaphore& semaphore)
{
    int taken = 0;
    while (semaphore.TryWaitForSignal())
        ++taken;
    return taken;
}
}

struct SemaphoreCountCase
{
    int initial;
    int maximum;
    std::vector<int> signals;
    // Expected result of the signal at the same index, so both lists must have equal length.
    std::vector<bool> accepted;
    int available; // what can be taken afterwards
};

// googletest finds this overload by argument lookup and uses it to describe a failing case.
void PrintTo(const SemaphoreCountCase& testCase, std::ostream* out)
{
    *out << "initial " << testCase.initial << " maximum " << testCase.maximum << " signals";
    for (int signal : testCase.signals)
        *out << ' ' << signal;
}

class SemaphoreCount : public testing::TestWithParam<SemaphoreCountCase>
{
};

TEST_P(SemaphoreCount, NeverCountsPastItsMaximum)
{
    const SemaphoreCountCase& testCase = GetParam();
    Semaphore semaphore(testCase.initial, testCase.maximum);
    for (size_t i = 0; i < testCase.signals.size(); ++i)
        EXPECT_EQ(testCase.accepted[i], semaphore.Signal(testCase.signals[i])) << "signal " << i;
    EXPECT_EQ(testCase.available, TakeAll(semaphore));
}

// In the first case 2 is accepted, another 2 would make 4 and is refused whole, 1 fills up to 3,
// and the last 1 is refused, leaving 3 to take. Zero and negative signals are refused without
// changing the count.
INSTANTIATE_TEST_SUITE_P(Semaphore, SemaphoreCount,
                         testing::Values(SemaphoreCountCase{0, 3, {2, 2, 1, 1}, {true, false, true, false}, 3},
                                         SemaphoreCountCase{0, 256, {256, 1}, {true, false}, 256},
                                         SemaphoreCountCase{1, 2, {0, -1, 1}, {false, false, true}, 2},
                                         SemaphoreCountCase{5, 2, {}, {}, 2}, // initial count clamped to the maximum
                                         SemaphoreCountCase{-1, 0, {1, 1}, {true, false}, 1})); // maximum at least 1

TEST(Semaphore, AWaiterSleepsUntilSignalledAndEachSignalWakesOneWaiter)
{
    Semaphore semaphore;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
    {
        waiters.emplace_back([&] {
            semaphore.WaitForSignal();
            woken.fetch_add(1);
        });
    }
    // Gives the waiters time to block. If they start late, the check below still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, woken.load());

    EXPECT_TRUE(semaphore.Signal(2));
    while (woken.load() < 2)
        std::this_thread::yield();
    // Needed before joining: two signals for three waiters would leave one join waiting forever.
    EXPECT_TRUE(semaphore.Signal(1));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(3, woken.load());
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}

TEST(Semaphore, TimedWaitGivesUpWithoutASignalAndTakesOneWhenThereIs)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.WaitForSignal(10));
    // A negative timeout gives up as well; it does not mean waiting without limit.
    EXPECT_FALSE(semaphore.WaitForSignal(-5));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(10));
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}
