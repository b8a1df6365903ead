// Cached downloads of asset bundles.
#include "Runtime/AssetBundles/WWWCached.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/AssetBundleUnloading.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/LoadCachedAssetBundleOperation.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
const char kDataError[] = "WWWCached data can only be accessed using the assetBundle property!";
// The pause, in seconds, between two polls of the state: 50 ms.
const double kWaitSeconds = 0.05;
} // namespace

// The version hash and CRC are kept in the base class, from where both the cache load and every
// download take them. A null URL becomes an empty string.
WWWCached::WWWCached(const char* url, const Hash128& hash, uint32_t crc)
    : WWW(false, hash.hashData.u64[0], hash.hashData.u64[1], crc), m_Url(url != nullptr ? url : "")
{
    // Afterwards either a load operation or a download is held, and Advance works on whichever it
    // finds. If caching is off or no operation can be made, the bundle is downloaded into memory.
    if (GetCachingManager().GetEnabled() && StartLoadFromCache())
        return;
    StartDownload(false);
}

WWWCached::~WWWCached()
{
    if (m_LoadOperation != nullptr)
        m_LoadOperation->Release();
    if (m_Download != nullptr)
        m_Download->Release();
}

bool WWWCached::StartLoadFromCache()
{
    // Overwrites the pointer without releasing an old operation, so callers must hold none. That
    // is so in the constructor, and in Advance a download is started just after the operation has
    // been released.
    m_LoadOperation = CreateLoadOperation(m_Url, Hash128(m_VersionHash[0], m_VersionHash[1]), m_ExpectedCRC);
    return m_LoadOperation != nullptr;
}

void WWWCached::StartDownload(bool writeIntoCache)
{
    // A repeated download replaces the first one, whose reference has to go back before the
    // pointer is overwritten.
    if (m_Download != nullptr)
        m_Download->Release();
    printf_console("starting www download: %s\n", m_Url.c_str());
    // Null data with length -1 makes the request a GET.
    m_Download = WWW::Create(m_Url.c_str(), nullptr, -1, WWWHeaders(), writeIntoCache, m_VersionHash[0],
                             m_VersionHash[1], m_ExpectedCRC);
    m_Download->SetThreadPriority(GetThreadPriority());
}

// This and the three accessors after it log one shared error and answer null or 0, so pointer and
// size agree for a caller that goes on regardless.
const uint8_t* WWWCached::GetData()
{
    ErrorString(kDataError);
    return nullptr;
}

uint32_t WWWCached::GetSize()
{
    ErrorString(kDataError);
    return 0;
}

const uint8_t* WWWCached::GetPartialData() const
{
    ErrorString(kDataError);
    return nullptr;
}

uint32_t WWWCached::GetPartialSize() const
{
    ErrorString(kDataError);
    return 0;
}

// The flag covers the time after a download into the cache, when the inner download has been
// released and the load still runs: without it progress would fall from 1 back to 0.
bool WWWCached::ResultIsReady() const
{
    return m_DownloadedIntoCache ||
           (m_LoadOperation != nullptr && m_LoadOperation->IsDone() && m_LoadOperation->GetResult() != 0);
}

float WWWCached::GetProgress() const
{
    if (ResultIsReady())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

// 0 also stands for a cache load still running, as there is no download to estimate from.
double WWWCached::GetETA() const
{
    if (ResultIsReady())
        return 0.0;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

// An error taken over by Advance comes first, because the inner download is released at that
// point. The pointer belongs to m_Error or to the download, so do not keep it across a call that
// moves the state on.
const char* WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    return m_Download != nullptr ? m_Download->GetError() : nullptr;
}

void WWWCached::SetThreadPriority(int priority)
{
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

// Does at most one transition per call. The call that takes over an error sets m_Done and still
// answers false; the next one answers true. Success does not set m_Done: the finished download or
// operation is kept and found finished again each time.
bool WWWCached::Advance()
{
    if (m_Done)
        return true;
    if (m_Download != nullptr)
    {
        if (!m_Download->IsDone())
            return false;
        // A stream that failed (a CRC mismatch, damaged data, a cache that could not take its
        // files) fails the download too, even when the transfer itself succeeded: its text is
        // the error scripts see.
        const char* transferError = m_Download->GetError();
        const WebStream* stream = m_Download->GetWebStream();
        const KavriStr streamError = stream != nullptr ? stream->GetErrorText() : KavriStr();
        // Copied into a string of its own, because the transfer's text belongs to the download,
        // which may be destroyed by the Release below. The transfer's error wins over the
        // stream's.
        const std::string error =
            transferError != nullptr ? std::string(transferError) : std::string(streamError.c_str());
        if (!m_Download->IsCached())
        {
            // The download stays held, since GetAssetBundle extracts the bundle from its stream.
            if (error.empty())
                return true; // the bundle comes from the download's stream
            m_Error = error;
            m_Done = true;
            m_Download->Release();
            m_Download = nullptr;
            return false;
        }
        if (error.empty())
        {
            m_DownloadedIntoCache = true;
            printf_console("loading from cache: %s\n", m_Url.c_str());
            // Once the load operation exists the download is no longer needed. If none can be
            // made, the bundle is fetched again into memory.
            if (StartLoadFromCache())
            {
                m_Download->Release();
                m_Download = nullptr;
            }
            else
                StartDownload(false);
            return false;
        }
        if (!streamError.empty())
        {
            // Writing into the cache failed: the download is repeated into memory.
            StartDownload(false);
            return false;
        }
        // What remains is a transfer error without a stream error; it ends the whole download.
        m_Error = error;
        m_Done = true;
        m_Download->Release();
        m_Download = nullptr;
        return false;
    }
    if (m_LoadOperation != nullptr)
    {
        if (!m_LoadOperation->IsDone())
            return false;
        if (m_LoadOperation->GetResult() != 0)
        {
            // The load succeeded but produced no bundle object. The operation is kept, so
            // GetAssetBundle passes on its null.
            if (m_LoadOperation->GetAssetBundle() == nullptr)
            {
                m_Error = "Cannot load cached AssetBundle. Unable to integrate AssetBundle object.";
                m_Done = true;
                return false;
            }
            return true;
        }
        if (m_LoadOperation->IsFatal())
        {
            // The text is taken before the operation is released. A fatal failure does not fall
            // back to a download.
            m_Error = m_LoadOperation->GetErrorText();
            m_Done = true;
            m_LoadOperation->Release();
            m_LoadOperation = nullptr;
            return false;
        }
        m_LoadOperation->Release();
        m_LoadOperation = nullptr;
        // Writes into the cache at most once. A first miss with a ready cache downloads into it;
        // if the load after that fails too, the flag is set and the next download goes into
        // memory, so the two states cannot alternate for ever.
        StartDownload(!m_DownloadedIntoCache && GetCachingManager().GetCurrentCache().IsReady());
        return false;
    }
    return false;
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString((KavriStr("You are trying to load data from a www stream which had the following error when "
                              "downloading.\n") +
                     error)
                        .c_str());
        return false;
    }
    // Without an inner download the answer is true even while the cache load runs, because
    // GetAssetBundle waits for it.
    return m_Download != nullptr ? m_Download->HasDownloadedOrMayBlock() : true;
}

void WWWCached::BlockUntilDone()
{
    while (!Advance())
    {
        // Needed because Advance answers false on the very call that takes an error over.
        if (m_Done)
            return; // an error was taken over
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        // This loop holds up the main thread, so it has to drive the preload manager itself for
        // the operation to finish.
        if (m_LoadOperation != nullptr)
            GetPreloadManager().UpdatePreloading();
        Thread::Sleep(kWaitSeconds);
    }
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && !m_Download->IsCached())
        return ExtractAssetBundle(m_Download->GetWebStream(), m_Url, true);
    // No operation is left after a failed download or a fatal load.
    if (m_LoadOperation == nullptr)
        return nullptr;
    // From here on the bundle is the caller's, and Cancel must not unload it.
    m_BundleTaken = true;
    return m_LoadOperation->GetAssetBundle();
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    // A bundle nobody has asked for would stay loaded, so the load is driven to its end and the
    // bundle, if there is one, unloaded.
    if (m_LoadOperation != nullptr && !m_BundleTaken)
    {
        while (!m_LoadOperation->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(kWaitSeconds);
        }
        if (AssetBundle* bundle = m_LoadOperation->GetAssetBundle())
        {
            // Keeps a second Cancel from unloading the same bundle again.
            m_BundleTaken = true;
            UnloadAssetBundle(*bundle, true);
        }
    }
    // Stops the state machine: later calls of Advance answer true at once and start no new
    // download.
    m_Done = true;
}
