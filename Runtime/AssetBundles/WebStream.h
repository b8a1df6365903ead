#pragma once
// A content stream being received: its producer (a download's request thread, or the main
// thread for bytes in memory) feeds the bytes as they arrive; the stream's own thread,
// "WebStreamDecompression", parses the signature header (which must lie in the first 128 KiB
// chunk), makes the writer the header asks for and feeds it the payload, which becomes the named
// files. The main thread follows the levels each frame (UpdateAllWebStreams) and reads the
// result once the stream is done.
//
// Invariants:
// - Every failure ends as one error text and the error flag; the stream is then done and its
//   thread ends. A stream whose producer stopped without a final feed (a failed transfer) is
//   ended by MarkFailed, never left waiting.
// - The stream is in the global list from construction until all its levels are complete or it
//   is destroyed; one process-wide recursive mutex guards that list, every reference count and
//   the creation and deletion of writers.
// - The writer, and with it the files it wrote, lives until the last Release.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include "Runtime/AssetBundles/WebStreamChunkPool.h"
#include "Runtime/AssetBundles/WebStreamHeader.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Foundation/Threads/Thread.h"

class WebStreamFileWriter;

class WebStream
{
public:
    // Starts the decompression thread; the creator then takes the first reference. An expected
    // CRC-32 of 0 means no check.
    explicit WebStream(uint32_t expectedCRC);
    // A stream whose files go into the download cache as the entry of the URL and version (an
    // empty URL: into memory). Should the cache refuse the files on the first chunk, they go into
    // memory and the stream no longer counts as cached.
    WebStream(const KavriStr& cacheURL, const Hash128& versionHash, uint32_t expectedCRC);
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    // The last release unlinks the stream, stops its thread and destroys it with its writer.
    void Release();

    // Queues received bytes (one producer at a time); `isFinal` marks the end of the input.
    void FeedData(const uint8_t* bytes, size_t size, bool isFinal);
    // Ends a stream whose input will never be complete (its transfer failed) with `errorText`.
    void MarkFailed(const char* errorText);

    // Failed, or ready with every file written and its CRC compared.
    bool IsDone() const;
    // Advances the complete levels from the writer's progress (the main thread, each frame).
    void UpdateLevels();
    // Joins the thread, then UpdateLevels.
    void WaitUntilDone();
    // The payload's progress through one level (0..1); an index out of range logs an error and
    // gives 0.
    float GetProgressForLevel(int index) const;
    // 0 until the header is parsed, then the progress of the last level needed.
    float GetProgress() const;
    void StopThread();

    // Readers of a done stream.
    const WebStreamHeader& GetHeader() const { return header; }
    bool HasError() const { return account.failed.load(std::memory_order_acquire); }
    KavriStr GetErrorText() const;
    bool IsReady() const { return ready.load(std::memory_order_acquire); }
    bool IsFinished() const { return finished.load(std::memory_order_acquire); }
    int GetCompleteLevels() const { return completeLevels.load(std::memory_order_acquire); }
    // Null until the header is known.
    WebStreamFileWriter* GetWriter() const { return writer.load(std::memory_order_acquire); }
    // The files go into the download cache.
    bool IsCached() const { return cached.load(std::memory_order_acquire); }
    int GetAssetBundleInstanceID() const { return assetBundleInstanceID; }
    void SetAssetBundleInstanceID(int instanceID) { assetBundleInstanceID = instanceID; }

private:
    ~WebStream();
    static void* DecompressionThread(void* self);
    void RunDecompression();
    bool ProcessChunk(const uint8_t* bytes, size_t size);
    void WaitForData();
    bool ParseHeader(const uint8_t*& bytes, size_t& size);
    void CreateWriter();
    // Feeds the first bytes a writer sees; a cache writer that fails on them gives way to a
    // memory writer fed the same bytes.
    void FeedNewWriter(const uint8_t* bytes, size_t size);
    bool CheckLength();
    void Fail(const KavriStr& text);
    void Unlink();

    WebStreamChunkAccount account; // its failed flag is the stream's error flag
    int referenceCount = 0;
    std::atomic<int> completeLevels{0};
    std::atomic<uint32_t> payloadProcessed{0};
    int assetBundleInstanceID = 0;
    uint32_t expectedCRC;
    KavriStr cacheURL; // read and cleared by the stream's thread only
    Hash128 versionHash;
    std::atomic<bool> cached{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> headerParsed{false}; // the header is written before this is set
    std::atomic<bool> quitRequested{false};
    std::atomic<bool> inputComplete{false};
    std::atomic<bool> finished{false};
    KavriStr errorText; // the first failure's, under its mutex
    mutable std::mutex errorMutex;
    WebStreamHeader header;
    Thread thread;
    std::atomic<WebStreamFileWriter*> writer{nullptr};
    std::deque<WebStreamChunk> queue;
    std::mutex queueMutex;
    std::condition_variable dataArrived; // a full chunk, the end of the input or a quit, under queueMutex
};

// Advances every listed stream's levels; the frame calls it once per frame in its preparation.
void UpdateAllWebStreams();
// Stops every listed stream's thread and empties the list (the shutdown's clean-up).
void StopAllWebStreams();
