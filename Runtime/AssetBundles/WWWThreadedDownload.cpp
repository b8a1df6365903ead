// Downloads over libcurl: the request thread, its callbacks and the reads the main thread makes.
#include "Runtime/AssetBundles/WWWThreadedDownload.h"

#include <curl/curl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <strings.h>
#include <thread>
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
// Sent as the X-Kavri-Version request header. The user agent string in Perform spells the same
// version out on its own, so a change here needs one there too.
const char* const kEngineVersion = "5.0.0f4";

// Seconds left at the rate so far (at least a tenth of a second counts as elapsed).
double EstimateSecondsLeft(double downloaded, double total, double startTime)
{
    // A body that outgrows its announced total counts as 0 left, not as a negative time. With 25
    // of 100 bytes after 5 seconds the rate is 5 bytes a second, and the 75 left take 15 seconds.
    // Before the first byte the rate is 0 and the result infinity.
    const double remaining = std::max(0.0, total - downloaded);
    const double elapsed = std::max(0.1, GetTimeSinceStartup() - startTime);
    return remaining / (downloaded / elapsed);
}

// Each request thread calls this before it touches libcurl, and several may start together. The
// once flag lets one of them run the global set-up while the others wait for it to finish.
void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// The error for a header that would put lines of its own on the wire, or "" for none.
std::string RefusedHeader(const WWWHeaders& headers)
{
    for (const auto& [name, value] : headers)
    {
        if (name.empty())
            return "Error when creating request. A header name is empty.";
        // The explicit length of 3 keeps the NUL in the searched set; built from the bare literal,
        // the string would end before it. A line break inside a name or value would start a
        // further header line in the request.
        if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "Error when creating request. A header name holds a line break or NUL character.";
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "Error when creating request. The value of header '" + name +
                   "' holds a line break or NUL character.";
    }
    return "";
}

// HTTP header names ignore case, so a caller's "accept-encoding" must count as "Accept-Encoding".
bool NamesHeader(const WWWHeaders& headers, const char* wanted)
{
    for (const auto& entry : headers)
        if (strcasecmp(entry.first.c_str(), wanted) == 0)
            return true;
    return false;
}

// Every download alive, for CancelAll.
std::mutex s_LiveMutex;
// Holds plain pointers without owning them: the constructor inserts, the destructor erases, both
// under s_LiveMutex.
std::set<WWWThreadedDownload*> s_Live;

void CancelAllAtQuit() { WWW::CancelAll(); }
RegisterRuntimeInitializeAndCleanup s_CancelDownloadsAtQuit(nullptr, &CancelAllAtQuit, 0);
} // namespace

// Aborts every unfinished download first and waits in a second pass, so the transfers wind down
// side by side instead of one after another. The lock is held throughout: a destructor has to take
// it before anything else, so no listed download can go away during either pass.
void WWW::CancelAll()
{
    std::lock_guard<std::mutex> lock(s_LiveMutex);
    for (WWWThreadedDownload* download : s_Live)
        if (!download->IsRequestDone())
            download->Cancel();
    for (WWWThreadedDownload* download : s_Live)
        while (download->m_ThreadStarted && !download->IsRequestDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WWW* WWW::Create(const char* url, const uint8_t* postData, int postLength, const WWWHeaders& headers, bool cache,
                 uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC)
{
    WWWHeaders requestHeaders = headers;
    // Matches "http" and "https" URLs alike; other schemes, such as "file", go without the version
    // header. The url must not be null.
    if (strlen(url) > 3 && strncmp(url, "http", 4) == 0)
        requestHeaders["X-Kavri-Version"] = kEngineVersion;
    return new WWWThreadedDownload(url, postData, postLength, requestHeaders, cache, versionHashLow, versionHashHigh,
                                   expectedCRC);
}

// Checks the request, copies what the thread will need and starts the thread last. A refused
// request never starts one: it is done at once, with its error, and m_ThreadStarted stays false so
// that nobody waits for a thread.
WWWThreadedDownload::WWWThreadedDownload(const char* url, const uint8_t* postData, int postLength,
                                         const WWWHeaders& headers, bool cache, uint64_t versionHashLow,
                                         uint64_t versionHashHigh, uint32_t expectedCRC)
    : WWW(cache, versionHashLow, versionHashHigh, expectedCRC), m_ETA(std::numeric_limits<double>::infinity()),
      m_StartTime(GetTimeSinceStartup()), m_Url(url)
{
    m_Thread.SetName("WWW");
    m_SizeLimit = GetSizeLimit();
    {
        std::lock_guard<std::mutex> lock(s_LiveMutex);
        s_Live.insert(this);
    }
    // A null pointer with length 0 is a plain GET and goes on to the header check. A null pointer
    // with length 5, or a buffer with length 0, is refused here.
    const std::string refusal =
        postData == nullptr && postLength >= 1
            ? "Internal error when creating request. Post data is NULL but length is larger than 0"
        : postData != nullptr && postLength == 0
            ? "Error when creating request. POST request with a zero-sized post buffer is not supported."
            : RefusedHeader(headers);
    if (!refusal.empty())
    {
        Refuse(refusal);
        return;
    }
    m_Headers = headers;
    // Perform switches off libcurl's content decoding, so the server is asked for an unencoded
    // body unless the caller chose an encoding and will decode it.
    if (!NamesHeader(m_Headers, "Accept-Encoding"))
        m_Headers["Accept-Encoding"] = "identity";
    if (postData != nullptr && postLength > 0)
    {
        // The thread reads the body after this constructor has returned, so it works on a copy of
        // its own, freed in the destructor.
        m_PostData = static_cast<uint8_t*>(malloc(size_t(postLength)));
        memcpy(m_PostData, postData, size_t(postLength));
        m_PostLength = postLength;
    }
    // From here on the request thread uses the members set above, so everything it reads has to be
    // in place before this call.
    m_ThreadStarted = m_Thread.Run(&WWWThreadedDownload::ThreadMain, this);
    if (!m_ThreadStarted)
        Refuse("Could not start the download's thread");
}

void WWWThreadedDownload::Refuse(const std::string& error)
{
    m_Error = error;
    m_Result = -1;
    m_Progress = 1.0f;
    // Set last, so that whoever sees the request done also finds its error and result.
    m_RequestDone = true;
}

// The order matters. Leaving the list first puts the object out of CancelAll's reach; the abort
// then cuts the transfer's wait short, and the join makes sure that no callback still writes to
// the buffers. The stream is stopped after the thread that feeds it, and only then is the memory
// freed.
WWWThreadedDownload::~WWWThreadedDownload()
{
    {
        std::lock_guard<std::mutex> lock(s_LiveMutex);
        s_Live.erase(this);
    }
    RequestAbort();
    if (m_ThreadStarted)
        m_Thread.WaitForExit();
    if (WebStream* stream = GetWebStream())
        stream->StopThread();
    free(m_Data);
    free(m_PostData);
    curl_slist_free_all(m_HeaderList);
}

// Runs the transfer, then settles the stream: success hands it the last bytes, and anything else
// marks it failed. The thread still uses the object after m_RequestDone is set, so only a join,
// not that flag, allows the object to be deleted.
void* WWWThreadedDownload::ThreadMain(void* self)
{
    WWWThreadedDownload& download = *static_cast<WWWThreadedDownload*>(self);
    download.m_Result = download.Perform();
    // A transfer that failed never gives its stream the final bytes; the stream is ended with
    // the download's error instead, so that whoever waits for it sees the failure.
    const bool transferred = !download.m_Abort && download.m_Result == 0 && download.GetError() == nullptr;
    // Comes before m_RequestDone, so a finished request has already handed its stream everything
    // it received.
    if (transferred)
        download.FeedWebStream(true);
    download.m_RequestDone.store(true, std::memory_order_release);
    if (WebStream* stream = download.GetWebStream(); stream != nullptr && !transferred)
    {
        // Asked again because GetError takes up libcurl's message only once m_RequestDone is set,
        // which was not yet so for the check above.
        const char* error = download.GetError();
        stream->MarkFailed(error != nullptr ? error : "WWW request was cancelled");
    }
    return nullptr;
}

// Sets up one easy handle, runs it through Transfer and cleans it up. Progress ends at 1 and the
// estimate at 0 on failure too, so success has to be read from the result and the error, not from
// the progress.
int WWWThreadedDownload::Perform()
{
    InitializeCurlOnce();
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
    {
        m_Progress = 1.0f;
        m_UploadProgress = 1.0f;
        m_ETA = 0.0;
        // Any value but 0 makes ThreadMain treat the transfer as failed.
        return 1;
    }
    curl_easy_setopt(handle, CURLOPT_URL, m_Url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WWWThreadedDownload::WriteCallback);
    // Certificates are verified: a download that cannot prove its server fails with libcurl's
    // message rather than handing a script bytes from anyone on the way.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // Keeps libcurl from using signals for its timeouts, which do not work safely in a program
    // with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The body arrives as sent: a compressed body a server sends unasked stays small.
    curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (m_PostData != nullptr && m_PostLength >= 0)
    {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // No body pointer is given to libcurl, only the size, so it fetches the bytes through
        // ReadCallback.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(m_PostLength));
        curl_easy_setopt(handle, CURLOPT_READDATA, this);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, &WWWThreadedDownload::ReadCallback);
        m_PostPosition = 0;
        // Has to be set before BuildHeaderList below turns m_Headers into the list that is sent.
        m_Headers["Content-Length"] = std::to_string(m_PostLength);
    }
    if (curl_slist* headers = BuildHeaderList())
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // libcurl calls the progress callback only with this option at 0.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &WWWThreadedDownload::ProgressCallback);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // libcurl keeps this pointer until the handle is cleaned up, so the buffer is a member and not
    // a local.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, m_CurlError);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "KavriPlayer/5.0.0f4 (kavri.invalid)");
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &WWWThreadedDownload::HeaderCallback);
    SetupProxy(handle);
    const int result = Transfer(handle);
    curl_easy_cleanup(handle);
    m_Progress = 1.0f;
    m_UploadProgress = 1.0f;
    m_ETA = 0.0;
    return int(result);
}

// Drives the easy handle until it finishes or m_Abort is set. The multi handle is there for its
// poll, which another thread can interrupt. Both handles are used on this thread alone, except for
// the wakeup in RequestAbort.
int WWWThreadedDownload::Transfer(void* easy)
{
    CURL* handle = static_cast<CURL*>(easy);
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, handle);
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        // An abort that came before this point found no handle to wake, but it had set m_Abort
        // first, so the loop below ends before its first step.
        m_Multi = multi;
    }
    // Stands when the loop ends without a completion message, as after an abort, so a cut-off
    // transfer never reads as success.
    int result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running > 0 && !m_Abort)
    {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        // Waits up to a second for network activity. A wakeup ends the wait early, and one sent
        // just before the poll makes it return at once, so it is not lost.
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    {
        std::lock_guard<std::mutex> lock(m_WakeMutex);
        // Cleared under the mutex before the handle is destroyed, so RequestAbort either wakes a
        // live handle or finds null.
        m_Multi = nullptr;
    }
    curl_multi_remove_handle(multi, handle);
    curl_multi_cleanup(multi);
    return result;
}

void WWWThreadedDownload::RequestAbort()
{
    // The flag goes up before the mutex is taken. In the other order, a transfer that starts in
    // between could miss both the flag and the wakeup.
    m_Abort = true;
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    if (m_Multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
}

// libcurl does not copy the list, so it stays in m_HeaderList until the destructor, after the easy
// handle is gone. Each line's text is copied by the append, so the temporary string may go.
curl_slist* WWWThreadedDownload::BuildHeaderList()
{
    curl_slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
    for (const auto& [name, value] : m_Headers)
        m_HeaderList = curl_slist_append(m_HeaderList, (name + ": " + value).c_str());
    return m_HeaderList;
}

void WWWThreadedDownload::SetupProxy(void* handle)
{
    // The proxy comes from the environment; there are no per-user Internet settings to ask here.
    if (const char* proxy = getenv("KAVRI_PROXYSERVER"))
    {
        printf_console("Setting up proxyserver from KAVRI_PROXYSERVER environment variable. Setting to: %s\n", proxy);
        curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_PROXY, proxy);
    }
}

size_t WWWThreadedDownload::WriteCallback(char* bytes, size_t size, size_t count, void* self)
{
    WWWThreadedDownload& download = *static_cast<WWWThreadedDownload*>(self);
    if (download.m_Abort)
        return CURL_WRITEFUNC_ERROR;
    // A refused append gives 0, which is fewer bytes than libcurl offered, and libcurl then ends
    // the transfer as failed.
    const size_t appended = download.AppendData(bytes, size * count);
    download.FeedWebStream(false);
    return appended;
}

// Looks for a stream header at the front of the body until it can decide, and decides once. If the
// bytes are no stream, or the body ends inside the header, no stream is made and later calls
// return early.
void WWWThreadedDownload::FeedWebStream(bool final)
{
    if (!m_StreamHeaderHandled)
    {
        WebStreamHeader header;
        WebStreamHeaderResult result;
        {
            EngineMutex::AutoLock lock(m_DataMutex);
            result = ParseWebStreamHeader(header, m_Data, m_Data + m_ReceivedSize);
        }
        if (result == kWebStreamHeaderNeedsMoreBytes && !final)
            return;
        m_StreamHeaderHandled = true;
        if (result != kWebStreamHeaderComplete)
            return;
        WebStream* stream = m_Cache
                                ? new WebStream(GetUrl(), Hash128(m_VersionHash[0], m_VersionHash[1]), m_ExpectedCRC)
                                : new WebStream(m_ExpectedCRC);
        stream->Retain();
        m_WebStream.store(stream, std::memory_order_release);
    }
    WebStream* stream = GetWebStream();
    if (stream == nullptr)
        return;
    EngineMutex::AutoLock lock(m_DataMutex);
    // The first feed starts at byte 0 and includes the header, which the stream parses again for
    // itself. If 300 bytes were fed and 500 have arrived, this passes on the 200 new ones.
    stream->FeedData(m_Data + m_BytesFed, size_t(m_ReceivedSize - m_BytesFed), final);
    m_BytesFed = m_ReceivedSize;
}

// Only records the text; the transfer ends because the callers return 0 to libcurl. That text then
// takes precedence over libcurl's own message in GetError.
void WWWThreadedDownload::RefuseSize(uint64_t size)
{
    SetError("WWW: the download's size (" + std::to_string(size) + " bytes or more) exceeds its limit of " +
             std::to_string(m_SizeLimit) + " bytes");
}

size_t WWWThreadedDownload::AppendData(const char* bytes, size_t size)
{
    if (m_ReceivedSize + size > m_SizeLimit)
    {
        RefuseSize(m_ReceivedSize + size);
        return 0;
    }
    EngineMutex::AutoLock lock(m_DataMutex);
    if (m_ReceivedSize + size > m_Capacity)
    {
        const uint64_t hint = m_ExpectedSize;
        // Uses the announced size if it has room, or else grows by half plus the new piece, up to
        // the limit. A full buffer of 1000 bytes with no hint and 200 more coming grows to 1700.
        // The check above has made sure that the limit itself has room for the piece.
        const uint64_t capacity = m_Capacity + size <= hint
                                      ? hint
                                      : std::min<uint64_t>(uint64_t(double(m_Capacity) * 1.5) + size, m_SizeLimit);
        uint8_t* grown = static_cast<uint8_t*>(realloc(m_Data, size_t(capacity)));
        // A failed realloc leaves the old block valid and still owned by m_Data, so the bytes so
        // far are kept and freed later.
        if (grown == nullptr)
        {
            ErrorString("WWW: out of memory");
            return 0;
        }
        m_Data = grown;
        m_Capacity = capacity;
    }
    memcpy(m_Data + m_ReceivedSize, bytes, size);
    m_ReceivedSize += size;
    return size;
}

size_t WWWThreadedDownload::HeaderCallback(char* bytes, size_t size, size_t count, void* self)
{
    WWWThreadedDownload& download = *static_cast<WWWThreadedDownload*>(self);
    if (download.m_Abort)
        return CURL_WRITEFUNC_ERROR;
    const std::string line(bytes, size * count);
    unsigned long long length = 0;
    if (sscanf(line.c_str(), "Content-Length:%llu", &length) == 1 && length > download.m_Capacity)
    {
        // Grown to the announced size in one step. A size past the limit is refused before
        // anything arrives.
        if (length > download.m_SizeLimit)
        {
            download.RefuseSize(length);
            return 0;
        }
        EngineMutex::AutoLock lock(download.m_DataMutex);
        uint8_t* grown = static_cast<uint8_t*>(realloc(download.m_Data, size_t(length)));
        if (grown == nullptr)
        {
            ErrorString("WWW: out of memory");
            return 0;
        }
        download.m_Data = grown;
        download.m_Capacity = length;
        download.m_ExpectedSize = length;
    }
    {
        EngineMutex::AutoLock lock(download.m_DataMutex);
        download.m_ResponseHeaders += line;
        download.m_ResponseHeaders += "\r\n";
    }
    download.CheckStatusLine(line);
    return size * count;
}

void WWWThreadedDownload::CheckStatusLine(const std::string& line)
{
    // Each response's own status line decides, so that a redirect to a missing page fails as the
    // page's status says (judging the first status line alone would report it as a success).
    if (line.compare(0, 4, "HTTP") != 0)
        return;
    const std::string text = line.substr(0, line.find('\n'));
    const size_t space = text.find(' ');
    if (space == std::string::npos)
        return;
    const std::string status = text.substr(space + 1);
    int code = 0;
    // "HTTP/1.1 404 Not Found" gives 404 and sets the error, while a redirect's 302 does not. The
    // transfer goes on and the body still arrives; ThreadMain sees the error afterwards and fails
    // the stream.
    if (sscanf(status.c_str(), "%d", &code) == 1 && code >= 400)
        SetError(status);
}

size_t WWWThreadedDownload::ReadCallback(char* buffer, size_t size, size_t count, void* self)
{
    WWWThreadedDownload& download = *static_cast<WWWThreadedDownload*>(self);
    if (download.m_Abort)
        return CURL_READFUNC_ABORT;
    // Once everything is sent this is 0, and returning 0 tells libcurl that the body is complete.
    const size_t left = size_t(download.m_PostLength) - download.m_PostPosition;
    const size_t bytes = std::min(left, size * count);
    memcpy(buffer, download.m_PostData + download.m_PostPosition, bytes);
    download.m_PostPosition += uint32_t(bytes);
    return bytes;
}

int WWWThreadedDownload::ProgressCallback(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                          int64_t uploaded)
{
    WWWThreadedDownload& download = *static_cast<WWWThreadedDownload*>(self);
    if (download.m_Abort)
        return 1;
    if (downloadTotal > 0)
    {
        download.m_Progress = float(double(downloaded) / double(downloadTotal));
        {
            EngineMutex::AutoLock lock(download.m_DataMutex);
            download.m_ExpectedSize = std::min(uint64_t(downloadTotal), download.m_SizeLimit);
        }
        download.m_ETA = EstimateSecondsLeft(double(downloaded), double(downloadTotal), download.m_StartTime);
        // A known download size means the response is arriving, so the upload counts as complete.
        download.m_UploadProgress = 1.0f;
    }
    else if (uploadTotal > 0)
        download.m_UploadProgress = float(double(uploaded) / double(uploadTotal));
    return 0;
}

// Blocks until the request thread and any stream are done. The buffer no longer moves after that,
// so the pointer holds until the download is destroyed; it is null if no buffer was ever needed.
const uint8_t* WWWThreadedDownload::GetData()
{
    BlockUntilDone();
    return m_Data;
}

uint32_t WWWThreadedDownload::GetSize()
{
    BlockUntilDone();
    return m_ReceivedSize;
}

void WWWThreadedDownload::Cancel()
{
    // Set before the abort, so the cancel is what GetError reports and not libcurl's message about
    // an aborted transfer.
    SetError("WWW request was cancelled");
    if (m_Thread.IsRunning())
        RequestAbort();
}

// Infinity until a progress callback first knows the total size.
double WWWThreadedDownload::GetETA() const { return IsDone() ? 0.0 : m_ETA.load(); }

const char* WWWThreadedDownload::GetError()
{
    // The error text is written by both threads (a status line on the request thread, a cancel
    // on the main thread); the caller gets a copy of its own. libcurl's message counts once the
    // transfer has ended and nothing else was said.
    EngineMutex::AutoLock lock(m_DataMutex);
    if (m_Error.empty() && m_RequestDone.load(std::memory_order_acquire) && m_CurlError[0] != '\0')
        m_Error = m_CurlError;
    if (m_Error.empty())
        return nullptr;
    // A later SetError leaves the returned text alone, but the next GetError call that finds an
    // error rewrites it.
    m_ErrorRead = m_Error;
    return m_ErrorRead.c_str();
}

void WWWThreadedDownload::SetError(const std::string& error)
{
    EngineMutex::AutoLock lock(m_DataMutex);
    m_Error = error;
}

std::string WWWThreadedDownload::GetResponseHeaders()
{
    EngineMutex::AutoLock lock(m_DataMutex);
    return m_ResponseHeaders;
}

// The join comes first, because the request thread creates the stream and gives it either its last
// bytes or its failure. Without one of those the stream's thread would have no end to wait for.
void WWWThreadedDownload::BlockUntilDone()
{
    if (m_ThreadStarted)
        m_Thread.WaitForExit();
    if (WebStream* stream = GetWebStream())
        stream->WaitUntilDone();
}

void WWWThreadedDownload::SetThreadPriority(int priority)
{
    WWW::SetThreadPriority(priority);
    m_Thread.SetPriority(static_cast<ThreadPriority>(priority));
}
