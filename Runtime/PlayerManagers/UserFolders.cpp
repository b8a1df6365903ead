/*
 * Answers where the game's data lies and finds or makes its per-user folders. Both per-user paths
 * take a base folder from the platform services, append the company and product names, prefer a
 * legacy folder that already exists and otherwise create the current one. Apart from the data path
 * nothing is remembered here: each call reads the settings and tests the folders again, so the
 * answer can change between calls.
 */
#include "Runtime/PlayerManagers/UserFolders.h"
#include <cerrno>
#include <sys/stat.h>
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace
{
KavriStr s_ApplicationDataPath;

bool IsDirectoryOnDisk(const KavriStr& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir of each missing folder from the top down; false when a file has the path or a folder
// cannot be made.
bool CreateDirectoryOnDisk(const KavriStr& path)
{
    if (path.empty())
        return false;
    struct stat status;
    // Anything that already exists ends the recursion, so only the missing tail of the path is
    // made.
    if (stat(path.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);

    KavriStr parent = DeleteLastPathNameComponent(path);
    // Trailing slashes go, so the parent of "/a" becomes empty and the recursion stops before the
    // root.
    while (!parent.empty() && parent.back() == '/')
        parent.pop_back();
    if (!parent.empty() && !CreateDirectoryOnDisk(parent))
        return false;
    // Another process may create it between the test and here; that is success too.
    return mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && IsDirectoryOnDisk(path));
}

bool IsUserDirectoryCreated(const KavriStr& path)
{
    return IsFileSystemCreated() ? IsDirectoryCreated(path) : IsDirectoryOnDisk(path);
}

bool CreateUserDirectory(const KavriStr& path)
{
    return IsFileSystemCreated() ? CreateDirectoryAndParents(path) : CreateDirectoryOnDisk(path);
}

KavriStr GetOrCreateUserFolder(const KavriStr& base)
{
    if (base.empty())
        return KavriStr();
    KavriStr legacy = AppendPathName(base, GetCompanyProductFolder(true));
    // The legacy folder is only looked for, not made, so a user without one gets the current name.
    if (IsUserDirectoryCreated(legacy))
        return legacy;
    KavriStr current = AppendPathName(base, GetCompanyProductFolder(false));
    return CreateUserDirectory(current) ? current : KavriStr();
}
} // namespace

void SetApplicationDataPath(std::string_view folder) { s_ApplicationDataPath.assign(folder.data(), folder.size()); }

KavriStr GetApplicationDataPath() { return s_ApplicationDataPath; }

KavriStr GetStreamingAssetsPath() { return AppendPathName(GetApplicationDataPath(), "StreamingAssets"); }

KavriStr GetCompanyProductFolder(bool legacy)
{
    // One rule serves both names, so a path does not mix legacy and current spelling.
    KavriStr (*makeSafe)(std::string_view) = legacy ? MakeFolderNameSafeLegacy : MakeFolderNameSafe;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const KavriStr company = settings != nullptr ? settings->companyName : KavriStr();
    const KavriStr product = settings != nullptr ? settings->productName : KavriStr();
    return AppendPathName(makeSafe(company), makeSafe(product));
}

KavriStr GetPersistentDataPath() { return GetOrCreateUserFolder(GetPlatformServices().GetUserDataFolder()); }

KavriStr GetTemporaryCachePath() { return GetOrCreateUserFolder(GetPlatformServices().GetTemporaryFolder()); }
