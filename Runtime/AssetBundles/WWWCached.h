#pragma once
// A cached download: an asset bundle by URL, 128-bit version and optional CRC-32 that comes from
// the download cache when the cache has that version, and is otherwise downloaded into the cache
// (once the cache's index is read; into memory before that) and loaded from there. Its only
// result is its bundle; asking it for bytes, pictures or sounds logs an error.
//
// States: loading from the cache (a load operation); downloading (an inner download); loading
// from the cache after the download; done. A cache miss leads to downloading, a download written
// into the cache to loading, and a cache that failed after its download, or a stream that failed
// writing into the cache, to downloading again into memory. A download whose stream failed (its
// CRC, its data) ends with the stream's error text, never as a success without a bundle. Main
// thread only.
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"

class AssetBundle;
class LoadCachedAssetBundleOperation;

class WWWCached final : public WWW
{
public:
    // The caller owns the one reference.
    WWWCached(const char* url, const Hash128& hash, uint32_t crc);

    const uint8_t* GetData() override;
    uint32_t GetSize() override;
    const uint8_t* GetPartialData() const override;
    uint32_t GetPartialSize() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() const override;
    float GetUploadProgress() const override { return 0.0f; }
    double GetETA() const override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    const char* GetError() override;
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return 2; }
    bool IsCached() const override { return false; }
    void SetThreadPriority(int priority) override;
    bool IsRequestDone() const override { return const_cast<WWWCached*>(this)->Advance(); }

    // Waits for the end, then the bundle (the same one on every call while it lives), or null.
    AssetBundle* GetAssetBundle();

private:
    ~WWWCached() override;
    // Moves the state machine on; true once done with a bundle to give or an error taken over.
    bool Advance();
    void StartDownload(bool writeIntoCache);
    bool StartLoadFromCache();
    bool ResultIsReady() const;

    KavriStr m_Url;
    bool m_DownloadedIntoCache = false;
    bool m_Done = false;
    WWW* m_Download = nullptr;
    LoadCachedAssetBundleOperation* m_LoadOperation = nullptr;
    bool m_BundleTaken = false;
};
