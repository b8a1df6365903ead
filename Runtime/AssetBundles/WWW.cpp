// Reference counting, errors and the readiness check of downloads.
#include "Runtime/AssetBundles/WWW.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

WWW::WWW(bool cache, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t expectedCRC)
    : m_Cache(cache), m_VersionHash{versionHashLow, versionHashHigh}, m_ExpectedCRC(expectedCRC), m_ThreadPriority(2)
{
}

WWW::~WWW()
{
    if (WebStream* stream = m_WebStream.exchange(nullptr))
        stream->Release();
}

bool WWW::IsCached() const
{
    if (const WebStream* stream = GetWebStream())
        return stream->IsCached();
    return m_Cache;
}

bool WWW::IsDone() const
{
    // A stream may be ready (its first levels unpacked) while the transfer still waits for
    // bytes: done only once the transfer has ended too, so that nothing waiting on "done" joins
    // a transfer a stalled server holds open.
    if (!IsRequestDone())
        return false;
    const WebStream* stream = GetWebStream();
    return stream == nullptr || stream->IsDone();
}

namespace
{
std::atomic<uint64_t> s_SizeLimit{WWW::kDefaultSizeLimit};
}

void WWW::SetSizeLimit(uint64_t bytes) { s_SizeLimit = std::min(bytes, kMaxSizeLimit); }

uint64_t WWW::GetSizeLimit() { return s_SizeLimit.load(); }

void WWW::Retain() { m_RefCount.fetch_add(1); }

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

const char* WWW::GetError() { return m_Error.empty() ? nullptr : m_Error.c_str(); }

void WWW::SetError(const std::string& error) { m_Error = error; }

std::string WWW::GetResponseHeaders() { return m_ResponseHeaders; }

bool WWW::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        const std::string message =
            std::string("You are trying to load data from a www stream which had the following error when "
                        "downloading.\n") +
            error;
        ErrorString(message.c_str());
        return false;
    }
    if (IsDone() || strncasecmp(GetUrl(), "file://", 7) == 0)
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need "
                "to yield the download or wait until isDone returns true.");
    return false;
}
