#pragma once
// A ping of an address that a script holds (KavriEngine.Ping): the address, the measured round
// trip in milliseconds (-1 until measured) and a done flag, under a lock of its own, and a
// reference count shared by its holders (the script's object and the network manager's ping
// thread while it measures).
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

    // Sets the outcome of a measurement (time -1 and not done before one).
    void SetResult(int time, bool done)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Time = time;
        m_Done = done;
    }

private:
    ~NetworkPing() = default;

    mutable std::mutex m_Mutex;
    std::string m_Address;
    int m_Time = -1;
    bool m_Done = false;
    std::atomic<int> m_References{1};
};

// Sends one ICMP echo (56 bytes of 'X') to the ping's address and waits at most `timeoutMs` for
// the reply: the round trip lands in the ping, or a failure is logged and it stays not done.
// Uses an unprivileged ICMP datagram socket where the system allows one, else a raw socket.
void MeasurePing(NetworkPing& ping, int timeoutMs = 1000);
