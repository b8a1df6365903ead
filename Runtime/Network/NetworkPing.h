#pragma once
// A ping of an address that a script holds (KavriEngine.Ping): the address, the measured round
// trip in milliseconds (-1 until measured) and a done flag, under a lock of its own, and a
// reference count shared by its holders. Nothing measures it yet: the ping thread of the
// network utilities is still to come, so a ping stays not done.
#include <atomic>
#include <mutex>
#include <string>

class NetworkPing
{
public:
    explicit NetworkPing(std::string address) : m_Address(std::move(address)) {}

    void Retain() { m_References.fetch_add(1); }
    // Frees the ping when the last holder lets go.
    void Release()
    {
        if (m_References.fetch_sub(1) == 1)
            delete this;
    }

    bool IsDone() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Done;
    }
    int GetTime() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Time;
    }
    std::string GetAddress() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Address;
    }

private:
    ~NetworkPing() = default;

    mutable std::mutex m_Mutex;
    std::string m_Address;
    int m_Time = -1;
    bool m_Done = false;
    std::atomic<int> m_References{1};
};
