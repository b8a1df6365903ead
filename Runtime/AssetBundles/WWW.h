#pragma once
// WWW: one download, shared by reference count between the script object that started it and
// the objects made from its bytes (audio clips and movies that play while bytes still arrive).
// The transport fills the received bytes on its own thread; readers take the partial-data lock
// around every read of the partial data, because the buffer may move when it grows.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStream;

// Request headers by name, in byte-wise name order.
typedef std::map<std::string, std::string> WWWHeaders;

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // Starts a request at once and gives the caller its one reference. A URL beginning with
    // "http" carries the engine's version header. postData null with postLength -1 is a GET;
    // otherwise postLength bytes of postData are posted. The cache flag, version hash and
    // expected checksum travel with the download for the content streams it may feed.
    // A header whose name is empty or whose name or value holds a carriage return, a line feed or
    // a NUL would put lines of its own on the wire: such a request is refused at once (done, with
    // an error naming the header). Response bodies arrive as the server sent them: the request
    // asks for no content encoding ("Accept-Encoding: identity" unless the headers name one) and
    // none is decoded.
    static WWW* Create(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers,
                       bool cache = false, uint64_t versionHashLow = 0, uint64_t versionHashHigh = 0,
                       uint32_t expectedCRC = 0);

    // The most bytes one download keeps: 512 MiB unless set, at most kMaxSizeLimit (so sizes fit
    // the managed API's 32-bit counts). A larger announced size is refused before anything
    // arrives, and a body that grows past the limit ends the download with an error. A download
    // takes the limit in force when it is created.
    static constexpr uint64_t kDefaultSizeLimit = uint64_t(512) << 20;
    static constexpr uint64_t kMaxSizeLimit = 0x7FFFFFFF;
    static void SetSizeLimit(uint64_t bytes);
    static uint64_t GetSizeLimit();
    // Cancels every transfer still running and waits for their ends; each stops within a few
    // milliseconds however stalled its server (run by the engine's clean-up at quit).
    static void CancelAll();

    typedef void DoneCallback(Object* object, void* userData);
    typedef void DoneCleanup(void* userData);
    // Calls callback(object, userData) in the first frame after this one in which the download
    // is done, holding a reference of the download meanwhile; cleanup(userData) runs when the call
    // goes (after the callback, or with the object). Main thread only.
    static void CallWhenDone(WWW* download, DoneCallback* callback, Object* object, void* userData,
                             DoneCleanup* cleanup);

    // One more holder; each holder gives its reference back with Release.
    void Retain();
    // Drops one reference; the last one destroys the download.
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // The whole response, waiting for the request to end.
    virtual const uint8_t* GetData() { return GetPartialData(); }
    virtual uint32_t GetSize() { return GetPartialSize(); }
    // The bytes received so far (without waiting for more), valid under the partial-data lock.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual uint32_t GetPartialSize() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Ends the transfer with the error "WWW request was cancelled".
    virtual void Cancel() {}
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const { return 1.0f; }
    // Estimated seconds left: 0 once done, +infinity before the first progress report.
    virtual double GetETA() const = 0;
    virtual const char* GetUrl() const = 0;
    // The error text, or null when there is none.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    // Each response header line as received, each followed by "\r\n".
    virtual std::string GetResponseHeaders();
    // Waits for the request's end (and the content stream's, when it feeds one).
    virtual void BlockUntilDone() {}
    // 1: access allowed.
    virtual int GetSecurityPolicy() const { return 1; }
    // 0 for a plain download.
    virtual int GetType() const { return 0; }
    // With a content stream: whether its files go into the download cache; else the cache flag.
    virtual bool IsCached() const;
    virtual void SetThreadPriority(int priority) { m_ThreadPriority = priority; }
    int GetThreadPriority() const { return m_ThreadPriority; }
    // The request's transfer has ended.
    virtual bool IsRequestDone() const = 0;

    // The content stream this download feeds: null until its first bytes are recognised as one
    // ("KavriWeb" or "KavriRaw"), and for every other response. The download holds a reference.
    WebStream* GetWebStream() const { return m_WebStream.load(std::memory_order_acquire); }

    // The download has ended: the request's transfer has ended and, with a content stream, the
    // stream is done (unpacked, or failed, a failed transfer included).
    bool IsDone() const;
    // True when the results may be read: the download is done without an error, or reads a
    // local file ("file://"). Otherwise logs why not and answers false.
    virtual bool HasDownloadedOrMayBlock();

protected:
    WWW(bool cache = false, uint64_t versionHashLow = 0, uint64_t versionHashHigh = 0, uint32_t expectedCRC = 0);
    virtual ~WWW();

    std::string m_Error;
    std::string m_ResponseHeaders;
    bool m_Cache;
    uint64_t m_VersionHash[2];
    uint32_t m_ExpectedCRC;
    std::atomic<int> m_ThreadPriority;
    std::atomic<WebStream*> m_WebStream{nullptr};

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
