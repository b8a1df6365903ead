#pragma once
// Turning bytes into a loaded AssetBundle: a content stream a download or bytes in memory
// filled. The bundle's serialized files are opened through the persistent manager under
// "archive:/<mount name>/<file name>", its AssetBundle object is found in its main file (local
// identifier 1, else 2), the stream is attached to it, its compatibility is checked, and it is
// entered in the loaded-bundle registry. Every failure logs one error and gives null, leaving
// nothing loaded. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

class AssetBundle;
class WebStream;

// The bundle of a finished stream (the one it already made, while that lives); `name` names the
// bundle in messages. With `check`, files whose types do not match this player and bundles of an
// older stored form are refused.
AssetBundle* ExtractAssetBundle(WebStream* stream, const KavriStr& name, bool check);
// Unpacks a whole content stream held in memory and extracts its bundle ("<unknown>" in
// messages). Null bytes, a zero length or bytes that are no stream give null.
AssetBundle* LoadAssetBundleFromMemory(const uint8_t* bytes, size_t length, bool check);

// Loads an uncompressed bundle file ("KavriRaw"): the archive is mounted under its mount name and
// its files opened from there; type and runtime compatibility are always checked, and `path`
// names the bundle in messages.
AssetBundle* LoadAssetBundleFromFile(const KavriStr& path);

// Loads the bundle whose files a download-cache entry holds (`folder`, the files in directory
// order): on success the bundle holds the entry (a CachedBundleFolder) and is registered. On
// failure `error` says why and `fatal` whether downloading again cannot help (the files are
// already loaded from another bundle, or the bundle is incompatible); nothing stays loaded.
AssetBundle* LoadAssetBundleFromCacheFolder(const KavriStr& folder, const std::vector<KavriStr>& fileNames,
                                            const Hash128& hash, const KavriStr& name, KavriStr& error, bool& fatal);

// The background creation of a bundle from bytes in memory: the bytes are checked and fed to a
// content stream at construction (an unreadable header logs the error and finishes the request
// at once with no bundle), the loading thread waits for the stream, and the main thread extracts
// the bundle when the request completes.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // The caller holds one reference.
    static AssetBundleCreateRequest* Create(const uint8_t* bytes, size_t length);

    float GetProgress() const override;
    void Perform() override;
    void IntegrationComplete() override;

    // The bundle once the request has completed; null before and after a failure.
    AssetBundle* GetAssetBundle() const;
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }

private:
    AssetBundleCreateRequest() {}
    ~AssetBundleCreateRequest() override;

    WebStream* m_Stream = nullptr;
    int m_BundleInstanceID = 0;
    bool m_CheckCompatibility = true;
};
