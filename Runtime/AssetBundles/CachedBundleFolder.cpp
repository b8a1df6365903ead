// Holding a download-cache entry while its bundle is loaded.
#include "Runtime/AssetBundles/CachedBundleFolder.h"

#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

CachedBundleFolder::CachedBundleFolder(const Hash128& hash, const std::vector<KavriStr>& fileNames,
                                       const KavriStr& folder)
    : m_Hash(hash), m_FileNames(fileNames), m_Folder(folder)
{
    const KavriStr lock = AppendPathName(m_Folder, "__lock");
    // An existing "__lock" is used as it is; a missing one is made empty first, because opening
    // for reading needs a file to be there.
    if (!IsFileCreated(lock))
        WriteBytesToFile("", 0, lock);
    m_LockFile.Open(lock, kReadPermission);
}

CachedBundleFolder::~CachedBundleFolder()
{
    // Closed before the delete, since Windows ordinarily refuses to delete a file that is still
    // open.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(m_Folder, "__lock"));
}
