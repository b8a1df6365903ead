#pragma once
// A download over libcurl, run on a thread of its own from construction on. The response bytes,
// the response header text and the sizes are written by that thread under the data mutex;
// progress, the estimate and the abort flag are single words read without it. The transfer waits
// on a multi handle that an abort wakes, so a cancel or the download's end stops it at once even
// while its server sends nothing. Every live download is listed for CancelAll.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct curl_slist;

class WWWThreadedDownload final : public WWW
{
public:
    WWWThreadedDownload(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cache,
                        uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC);

    const uint8_t* GetData() override;
    uint32_t GetSize() override;
    const uint8_t* GetPartialData() const override { return m_Data; }
    // At most the size limit, which fits 32 bits.
    uint32_t GetPartialSize() const override { return uint32_t(m_ReceivedSize); }
    void LockPartialData() override { m_DataMutex.Lock(); }
    void UnlockPartialData() override { m_DataMutex.Unlock(); }
    void Cancel() override;
    float GetProgress() const override { return m_Progress.load(); }
    float GetUploadProgress() const override { return m_UploadProgress.load(); }
    double GetETA() const override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    const char* GetError() override;
    void SetError(const std::string& error) override;
    std::string GetResponseHeaders() override;
    void BlockUntilDone() override;
    void SetThreadPriority(int priority) override;
    bool IsRequestDone() const override { return m_RequestDone.load(); }
    // libcurl's result (0 success, -1 refused at creation).
    int GetResult() const { return m_Result.load(); }

private:
    ~WWWThreadedDownload() override;
    friend void WWW::CancelAll();

    // Refuses the request at once: done, with the error.
    void Refuse(const std::string& error);
    // Sets the abort flag and wakes the transfer's wait.
    void RequestAbort();
    static void* ThreadMain(void* self);
    int Perform();
    curl_slist* BuildHeaderList();
    // Runs the transfer on a multi handle that RequestAbort wakes; libcurl's result.
    int Transfer(void* easy);
    size_t AppendData(const char* bytes, size_t size);
    // Ends the transfer with the size-limit error.
    void RefuseSize(uint64_t size);
    void CheckStatusLine(const std::string& line);
    // Recognises a content stream in the bytes received so far and feeds it what it has not had.
    void FeedWebStream(bool final);
    void SetupProxy(void* handle);

    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* bytes, size_t size, size_t count, void* self);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* self);
    static int ProgressCallback(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);

    uint64_t m_Capacity = 0;
    uint64_t m_SizeLimit = 0;
    std::mutex m_WakeMutex;  // guards m_Multi for the threads that wake the transfer
    void* m_Multi = nullptr; // the transfer's multi handle while it runs
    curl_slist* m_HeaderList = nullptr;
    mutable EngineMutex m_DataMutex;
    uint64_t m_ReceivedSize = 0;
    uint8_t* m_Data = nullptr;
    std::atomic<bool> m_Abort{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<float> m_UploadProgress{0.0f};
    uint64_t m_ExpectedSize = 0;
    std::atomic<double> m_ETA;
    double m_StartTime;
    uint8_t* m_PostData = nullptr;
    int m_PostLength = -1;
    uint32_t m_PostPosition = 0;
    WWWHeaders m_Headers;
    Thread m_Thread;
    std::string m_Url;
    std::atomic<int> m_Result{0};
    std::atomic<bool> m_RequestDone{false};
    bool m_ThreadStarted = false;
    bool m_StreamHeaderHandled = false; // request thread only
    uint64_t m_BytesFed = 0;            // bytes given to the content stream, under m_DataMutex
    std::string m_ErrorRead;            // the copy GetError hands out
    // libcurl writes its messages here (kept apart from the error text, which the main thread
    // may replace while the transfer runs).
    char m_CurlError[256] = {};
};
