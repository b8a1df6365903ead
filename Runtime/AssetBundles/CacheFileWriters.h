#pragma once
// The content stream writers whose files go into the download cache: they write into a new
// folder under the cache root's "Temp" (held by its "__lock" while written) and, once the stream
// is complete and its CRC matches, move it into the current game's cache as the entry of the URL
// and version, with an "__info" listing the files. A writer destroyed before that deletes its
// temporary folder. A cache writer that fails on the stream's first chunk (no space, no folder)
// is replaced by a memory writer (WebStream).
#include "Runtime/AssetBundles/LzmaStreamFileWriter.h"
#include "Runtime/AssetBundles/RawStreamFileWriter.h"

class LzmaCacheFileWriter final : public LzmaStreamFileWriter
{
public:
    LzmaCacheFileWriter(const KavriStr& cacheURL, const Hash128& versionHash, uint32_t expectedCRC)
        : LzmaStreamFileWriter(expectedCRC), m_CacheURL(cacheURL), m_VersionHash(versionHash)
    {
    }
    WebStreamWriterKind GetKind() const override { return kLzmaToCache; }

protected:
    bool Prepare() override { return PrepareCacheFolder(m_CacheURL, m_VersionHash); }
    bool Finalize() override { return FinalizeCacheFolder(m_CacheURL, m_VersionHash); }

private:
    KavriStr m_CacheURL;
    Hash128 m_VersionHash;
};

class RawCacheFileWriter final : public RawStreamFileWriter
{
public:
    RawCacheFileWriter(const KavriStr& cacheURL, const Hash128& versionHash, uint32_t expectedTotal,
                       uint32_t expectedCRC)
        : RawStreamFileWriter(expectedTotal, expectedCRC), m_CacheURL(cacheURL), m_VersionHash(versionHash)
    {
    }
    WebStreamWriterKind GetKind() const override { return kRawToCache; }

protected:
    bool Prepare() override { return PrepareCacheFolder(m_CacheURL, m_VersionHash); }
    bool Finalize() override { return FinalizeCacheFolder(m_CacheURL, m_VersionHash); }

private:
    KavriStr m_CacheURL;
    Hash128 m_VersionHash;
};
