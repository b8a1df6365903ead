#pragma once
// Keeps a download-cache entry in use while the bundle loaded from it lives: the entry's files
// and folder, and its "__lock" held open, so that no process frees or cleans the folder
// meanwhile. Owned by the AssetBundle, whose destruction releases the folder in the cache.
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"

class CachedBundleFolder
{
public:
    // Creates the folder's "__lock" when missing and holds it open for reading.
    CachedBundleFolder(const Hash128& hash, const std::vector<KavriStr>& fileNames, const KavriStr& folder);
    // Closes and deletes the "__lock".
    ~CachedBundleFolder();
    CachedBundleFolder(const CachedBundleFolder&) = delete;
    CachedBundleFolder& operator=(const CachedBundleFolder&) = delete;

    const KavriStr& GetFolder() const { return m_Folder; }
    const std::vector<KavriStr>& GetFileNames() const { return m_FileNames; }

private:
    Hash128 m_Hash;
    std::vector<KavriStr> m_FileNames;
    KavriStr m_Folder;
    File m_LockFile;
};
