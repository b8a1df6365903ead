#include "Runtime/Foundation/Threads/Semaphore.h"
#include <algorithm>
#include <chrono>

Semaphore::Semaphore(int initialCount, int maximumCount) : m_Count(0), m_MaximumCount(std::max(1, maximumCount))
{
    m_Count = std::min(m_MaximumCount, std::max(0, initialCount));
}

bool Semaphore::Signal(int count)
{
    if (count <= 0)
        return false;
    // Notify while holding the lock: a waiter may destroy the semaphore as soon as its wait
    // returns, so nothing may touch it after the lock is released.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (count > m_MaximumCount - m_Count)
        return false;
    m_Count += count;
    if (count == 1)
        m_Condition.notify_one();
    else
        m_Condition.notify_all();
    return true;
}

void Semaphore::WaitForSignal()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return m_Count > 0; });
    --m_Count;
}

bool Semaphore::TryWaitForSignal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Count == 0)
        return false;
    --m_Count;
    return true;
}

bool Semaphore::WaitForSignal(int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Condition.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMilliseconds)),
                              [this] { return m_Count > 0; }))
        return false;
    --m_Count;
    return true;
}
