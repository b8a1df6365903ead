// A content stream: its queue, its decompression thread, its levels and the global list.
#include "Runtime/AssetBundles/WebStream.h"

#include <chrono>
#include <algorithm>
#include <vector>
#include "Runtime/AssetBundles/CacheFileWriters.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
// The living streams that still have levels to complete. The mutex also guards every stream's
// reference count and the creation and deletion of writers; it is recursive because
// UpdateAllWebStreams holds it while a stream's UpdateLevels may unlink itself.
std::recursive_mutex g_StreamListMutex;
std::vector<WebStream*> g_StreamList;

RegisterRuntimeInitializeAndCleanup s_StreamListCallbacks(nullptr, StopAllWebStreams, kRuntimeInitializeOrderStorage);

const double kPollSeconds = 0.05;
}

WebStream::WebStream(uint32_t crc) : WebStream(KavriStr(), Hash128(), crc) {}

WebStream::WebStream(const KavriStr& url, const Hash128& hash, uint32_t crc)
    : expectedCRC(crc), cacheURL(url), versionHash(hash), cached(!url.empty())
{
    {
        // Listed before the thread starts, so that UpdateAllWebStreams and StopAllWebStreams can
        // reach the stream from the outset.
        std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
        g_StreamList.push_back(this);
    }
    thread.SetName("WebStreamDecompression");
    if (!thread.Run(DecompressionThread, this))
        Fail("Invalid Kavri Web File (Can't parse header).");
}

// Unlinking first keeps UpdateAllWebStreams away, and stopping the thread ends the last user of
// the writer and the queue. Only then can the writer be deleted and the queued chunks be given
// back to the pool.
WebStream::~WebStream()
{
    Unlink();
    StopThread();
    {
        std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
        delete writer.exchange(nullptr);
    }
    std::lock_guard<std::mutex> lock(queueMutex);
    for (WebStreamChunk& chunk : queue)
        WebStreamChunkPool::ReleaseChunk(account, chunk.bytes);
    queue.clear();
}

void WebStream::Retain()
{
    std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
    ++referenceCount;
}

void WebStream::Release()
{
    {
        std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
        if (--referenceCount > 0)
            return;
    }
    // Runs with the lock dropped, because the destructor waits for the decompression thread, and
    // that thread takes the same mutex in CreateWriter.
    delete this;
}

void WebStream::Unlink()
{
    std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
    g_StreamList.erase(std::remove(g_StreamList.begin(), g_StreamList.end(), this), g_StreamList.end());
}

KavriStr WebStream::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return errorText;
}

// The first error wins; later ones leave the text as it is. The text is stored before the flag, so
// whoever sees the flag finds it. The wake lets a producer that waits for a chunk notice the
// failure.
void WebStream::Fail(const KavriStr& text)
{
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (errorText.empty())
            errorText = text;
    }
    account.failed.store(true, std::memory_order_release);
    account.WakeProducer();
}

void WebStream::MarkFailed(const char* text)
{
    Fail(text != nullptr && text[0] != '\0' ? KavriStr(text) : KavriStr("The transfer failed."));
    // Nothing is notified here, so a waiting thread notices the request when its wait runs out,
    // after kPollSeconds at most.
    quitRequested.store(true, std::memory_order_release);
}

// Copies the bytes into pooled chunks, topping up the last queued chunk before taking a new one.
// If that chunk has room for 10 bytes and 25 come in, 10 go into it and 15 into a fresh one. Call
// it from one thread at a time and not after the final call, or the order of the bytes is lost.
void WebStream::FeedData(const uint8_t* bytes, size_t size, bool isFinal)
{
    while (size > 0)
    {
        WebStreamChunk chunk{nullptr, 0};
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (!queue.empty() && queue.back().filled < WebStreamChunk::kCapacity)
            {
                // Out of the queue the chunk belongs to this thread alone, so the copy below needs
                // no lock.
                chunk = queue.back();
                queue.pop_back();
            }
        }
        if (chunk.bytes == nullptr)
        {
            // Called without queueMutex, so the decompression thread can go on taking chunks and
            // giving them back meanwhile.
            chunk.bytes = WebStreamChunkPool::Acquire(account);
            if (chunk.bytes == nullptr)
                break; // the stream failed: the rest is dropped
        }
        const size_t piece = std::min<size_t>(WebStreamChunk::kCapacity - chunk.filled, size);
        std::copy(bytes, bytes + piece, chunk.bytes + chunk.filled);
        chunk.filled += uint32_t(piece);
        bytes += piece;
        size -= piece;
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(chunk);
        // A chunk that is only partly full wakes nobody, since the thread leaves it in the queue
        // until the input ends.
        if (chunk.filled == WebStreamChunk::kCapacity)
            dataArrived.notify_one();
    }
    if (isFinal)
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Set under the mutex so that the change cannot fall between the waiting thread's check
        // and its sleep.
        inputComplete.store(true, std::memory_order_release);
        dataArrived.notify_one();
    }
}

void* WebStream::DecompressionThread(void* self)
{
    static_cast<WebStream*>(self)->RunDecompression();
    return nullptr;
}

// Takes chunks off the queue until the input ends, the writer fails or a quit is requested. At the
// end of the input it checks the length, finishes the writer and sets finished; after a quit it
// aborts the writer.
void WebStream::RunDecompression()
{
    while (!quitRequested.load(std::memory_order_acquire))
    {
        // Read before the queue is drained. If it is already set, every byte is queued and an
        // empty queue is the true end; read afterwards, it could hide a last chunk that came in
        // between.
        const bool inputWasComplete = inputComplete.load(std::memory_order_acquire);
        for (;;)
        {
            WebStreamChunk chunk;
            {
                std::lock_guard<std::mutex> lock(queueMutex);
                // Before the end of the input a partly full chunk is left for FeedData to top up;
                // after it, the last chunk is taken as it is.
                if (queue.empty() || (!inputWasComplete && queue.front().filled < WebStreamChunk::kCapacity))
                    break;
                chunk = queue.front();
                queue.pop_front();
            }
            const bool processed = ProcessChunk(chunk.bytes, chunk.filled);
            WebStreamChunkPool::ReleaseChunk(account, chunk.bytes);
            if (!processed)
                return;
        }
        if (inputWasComplete)
        {
            WebStreamFileWriter* target = GetWriter();
            if (target == nullptr)
            {
                // The input ended before a header could be read.
                if (!HasError())
                    Fail("Invalid Kavri Web File (Can't parse header).");
                return;
            }
            if (!CheckLength())
                return;
            target->Finish();
            if (target->HasError())
                Fail(target->GetErrorText());
            finished.store(true, std::memory_order_release);
            return;
        }
        WaitForData();
    }
    if (WebStreamFileWriter* target = GetWriter())
        target->Abort();
}

// At most kPollSeconds, woken early by a full chunk, the end of the input or a quit request.
void WebStream::WaitForData()
{
    std::unique_lock<std::mutex> lock(queueMutex);
    dataArrived.wait_for(lock, std::chrono::duration<double>(kPollSeconds), [this] {
        return (!queue.empty() && queue.front().filled == WebStreamChunk::kCapacity) ||
               inputComplete.load(std::memory_order_acquire) || quitRequested.load(std::memory_order_acquire);
    });
}

// The whole header has to lie in the bytes given, as a partial one fails the stream. On success
// both arguments move past it: 1000 bytes with a 60-byte header leave 940 of payload. The release
// store lets other threads read the header once they see headerParsed.
bool WebStream::ParseHeader(const uint8_t*& bytes, size_t& size)
{
    if (ParseWebStreamHeader(header, bytes, bytes + size) != kWebStreamHeaderComplete)
    {
        Fail("Invalid Kavri Web File (Can't parse header).");
        quitRequested.store(true, std::memory_order_release);
        size = 0;
        return false;
    }
    headerParsed.store(true, std::memory_order_release);
    bytes += header.headerSize;
    size -= header.headerSize;
    return true;
}

bool WebStream::ProcessChunk(const uint8_t* bytes, size_t size)
{
    if (!headerParsed.load(std::memory_order_relaxed) && !ParseHeader(bytes, size))
        return true; // the quit request ends the thread
    bool fed = false;
    // Made even if no payload follows the header in this chunk, so that the end of the input finds
    // a writer.
    if (GetWriter() == nullptr)
    {
        CreateWriter();
        FeedNewWriter(bytes, size);
        fed = true;
    }
    WebStreamFileWriter& target = *GetWriter();
    if (size > 0)
    {
        // FeedNewWriter has already given these bytes to a new writer; feeding them again would
        // double them.
        if (!fed)
            target.Feed(bytes, size);
        if (target.HasError())
        {
            Fail(target.GetErrorText());
            target.Abort();
            return false;
        }
    }
    // Counts payload as received, still compressed if the file is, because the level progress is
    // measured against compressed ends.
    payloadProcessed.fetch_add(uint32_t(size), std::memory_order_acq_rel);
    return true;
}

// Picks one of four writers by compression and by whether cacheURL is set, so clearing that URL
// and calling again gives a memory writer. A raw file of 1000 bytes with a 60-byte header gets a
// total of 940.
void WebStream::CreateWriter()
{
    std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
    const bool toCache = !cacheURL.empty();
    if (header.compressed)
    {
        if (toCache)
            writer.store(new LzmaCacheFileWriter(cacheURL, versionHash, expectedCRC), std::memory_order_release);
        else
            writer.store(new LzmaMemoryFileWriter(expectedCRC), std::memory_order_release);
        return;
    }
    // A header size past the complete file size leaves no payload, not a wrapped one.
    const uint32_t total =
        header.completeFileSize > header.headerSize ? header.completeFileSize - header.headerSize : 0;
    if (toCache)
        writer.store(new RawCacheFileWriter(cacheURL, versionHash, total, expectedCRC), std::memory_order_release);
    else
        writer.store(new RawMemoryFileWriter(total, expectedCRC), std::memory_order_release);
}

// Only the first payload can fall back from the cache to memory, because its bytes are still at
// hand to be fed again. A writer that fails later ends the stream.
void WebStream::FeedNewWriter(const uint8_t* bytes, size_t size)
{
    if (size == 0 || cacheURL.empty())
    {
        if (size > 0)
            GetWriter()->Feed(bytes, size);
        return;
    }
    GetWriter()->Feed(bytes, size);
    if (!GetWriter()->HasError())
        return;
    // The cache refused the files (no space, no folder): they go into memory instead.
    {
        // UpdateAllWebStreams holds this mutex while it reads writers, so the old one cannot be
        // deleted under it.
        std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
        WebStreamFileWriter* abandoned = writer.exchange(nullptr);
        abandoned->Abort();
        delete abandoned;
    }
    cacheURL.clear();
    cached.store(false, std::memory_order_release);
    CreateWriter();
    GetWriter()->Feed(bytes, size);
}

bool WebStream::CheckLength()
{
    WebStreamFileWriter& target = *GetWriter();
    // With an error already set the length is not judged, and the earlier error stands.
    if (target.GetProcessedSize() == target.GetTotalSize() || HasError())
        return true;
    Fail("Bad file length.");
    finished.store(true, std::memory_order_release);
    target.Abort();
    return false;
}

// Without an expected CRC it is enough that the needed levels are ready. With one, the stream is
// done only when the writer has finished as well.
bool WebStream::IsDone() const { return HasError() || (IsReady() && (expectedCRC == 0 || IsFinished())); }

void WebStream::UpdateLevels()
{
    WebStreamFileWriter* target = GetWriter();
    if (HasError() || target == nullptr)
        return;
    const int levelCount = int(header.levels.size());
    int level = GetCompleteLevels();
    if (level >= levelCount)
        return;
    const uint32_t processed = target->GetProcessedSize();
    // With levels ending at 100, 300 and 600 bytes and 350 processed, two levels are complete.
    while (level < levelCount && processed >= header.levels[size_t(level)].uncompressedEnd)
        ++level;
    if (level == GetCompleteLevels())
        return;
    // A cache writer's files are usable only once they have moved into the cache.
    const WebStreamWriterKind kind = target->GetKind();
    // Returns without storing the new count, so a later call finds the same levels again and
    // publishes them once the writer is finished.
    if ((kind == kLzmaToCache || kind == kRawToCache) && !IsFinished())
        return;
    completeLevels.store(level, std::memory_order_release);
    if (uint32_t(level) >= header.levelsNeeded)
        ready.store(true, std::memory_order_release);
    // With every level complete there is nothing left to update, so the stream leaves the global
    // list.
    if (level == levelCount)
        Unlink();
}

void WebStream::WaitUntilDone()
{
    thread.WaitForExit();
    // Brings the levels up to date here, so that the caller need not wait for the next
    // UpdateAllWebStreams.
    UpdateLevels();
}

float WebStream::GetProgressForLevel(int index) const
{
    // The level table is only read once the thread has parsed it.
    const int levelCount = headerParsed.load(std::memory_order_acquire) ? int(header.levels.size()) : 0;
    if (index < 0 || index >= levelCount)
    {
        ErrorString("GetProgressForLevel level index is out of range");
        return 0.0f;
    }
    if (index < GetCompleteLevels())
        return 1.0f;
    // A level that ends before any payload byte is complete (not 0/0).
    const uint32_t end = header.levels[size_t(index)].compressedEnd;
    if (end == 0)
        return 1.0f;
    const float progress = float(payloadProcessed.load(std::memory_order_acquire)) / float(end);
    // With an end of 400, 100 bytes processed give 0.25. The count runs on past this level's end
    // into later ones, hence the clamp.
    return std::clamp(progress, 0.0f, 1.0f);
}

float WebStream::GetProgress() const
{
    if (!headerParsed.load(std::memory_order_acquire))
        return 0.0f;
    // levelsNeeded is a count and the index starts at 0, so 3 needed levels ask for index 2.
    return GetProgressForLevel(int(header.levelsNeeded) - 1);
}

void WebStream::StopThread()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Set under queueMutex, so a thread about to sleep in WaitForData either sees the request
        // or gets the notification.
        quitRequested.store(true, std::memory_order_release);
        dataArrived.notify_one();
    }
    thread.WaitForExit();
}

void UpdateAllWebStreams()
{
    // Held for the whole pass. A stream released meanwhile stops at Unlink in its destructor, so
    // the pointers in the copy stay valid.
    std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
    // A stream may unlink itself while it is updated.
    const std::vector<WebStream*> streams = g_StreamList;
    for (WebStream* stream : streams)
        stream->UpdateLevels();
}

void StopAllWebStreams()
{
    std::lock_guard<std::recursive_mutex> lock(g_StreamListMutex);
    for (WebStream* stream : g_StreamList)
        stream->StopThread();
    // No stream is deleted here. Its holders still release it, and Unlink then finds nothing to
    // erase.
    g_StreamList.clear();
    g_StreamList.shrink_to_fit();
}
