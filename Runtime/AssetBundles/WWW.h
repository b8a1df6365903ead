#pragma once
// WWW: one download, shared by reference count between the script object that started it and
// the objects made from its bytes (audio clips and movies that play while bytes still arrive).
// The transport fills the received bytes on its own thread; readers take the partial-data lock
// around every read of the partial data, because the buffer may move when it grows.
#include <atomic>
#include <cstdint>

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // One more holder; each holder gives its reference back with Release.
    void Retain();
    // Drops one reference; the last one destroys the download.
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // The bytes received so far (without waiting for more), valid under the partial-data lock.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual uint32_t GetPartialSize() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    // Estimated seconds left: 0 once done, +infinity before the first progress report.
    virtual double GetETA() const = 0;
    virtual bool IsDone() const = 0;
    virtual const char* GetUrl() const = 0;

protected:
    WWW() = default; // with one reference, the creator's
    virtual ~WWW();

private:
    std::atomic<int> m_RefCount{1};
};

// Holds a download's partial-data lock for a scope.
class WWWPartialDataLock
{
public:
    explicit WWWPartialDataLock(WWW& download) : m_Download(download) { m_Download.LockPartialData(); }
    ~WWWPartialDataLock() { m_Download.UnlockPartialData(); }
    WWWPartialDataLock(const WWWPartialDataLock&) = delete;
    WWWPartialDataLock& operator=(const WWWPartialDataLock&) = delete;

private:
    WWW& m_Download;
};
