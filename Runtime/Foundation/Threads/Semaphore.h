#pragma once
// A counting semaphore with a maximum count, over a mutex and a condition variable. A release
// that would pass the maximum fails and leaves the count as it was, so a semaphore released
// once per queued item never counts more than its maximum.
#include <condition_variable>
#include <mutex>

class Semaphore
{
public:
    enum
    {
        kDefaultMaximumCount = 256
    };

    // The initial count is clamped to [0, maximum]; the maximum is at least 1.
    explicit Semaphore(int initialCount = 0, int maximumCount = kDefaultMaximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds count (at least 1) and wakes as many waiters. False, with the count unchanged, when
    // count is not positive or the result would pass the maximum.
    bool Signal(int count = 1);
    // Blocks until the count is positive, then takes one.
    void WaitForSignal();
    // Takes one when the count is positive; never blocks.
    bool TryWaitForSignal();
    // Like WaitForSignal, but gives up after the time-out; true when one was taken.
    bool WaitForSignal(int timeoutMilliseconds);

    int GetMaximumCount() const { return m_MaximumCount; }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Count; // 0 .. m_MaximumCount
    const int m_MaximumCount;
};
