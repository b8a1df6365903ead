// The download cache's folders and names.
#include "Runtime/AssetBundles/CachePaths.h"

#include <cstdio>
#include <cstdlib>
#include <openssl/evp.h>
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

namespace
{
// Works out where downloads are cached on disk and what the folders are called. GetCacheRoot
// extends a base folder taken from the environment, and GetCachePath places relative names under
// it; an empty path means there is no base folder or it could not be created. A game's folder name
// comes from its company and product, an entry's from a hash of file name and version, so neither
// carries a path separator. Nothing is remembered between calls: each one reads the environment
// and the disk again.
const char kEditionFolder[] = "GamePlayer";
const char kEditionFolderWithBlank[] = "Game Player";

KavriStr AbsoluteEnvironmentFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    // A relative value is treated like an unset one, since it would make the cache's place depend
    // on the working directory.
    return value != nullptr && value[0] == '/' ? KavriStr(value) : KavriStr();
}

bool IsKeptInFolderName(char character)
{
    const unsigned char code = static_cast<unsigned char>(character);
    // Bytes outside ASCII fail these tests, so each byte of a multi-byte character is replaced
    // separately: a two-byte UTF-8 letter becomes "__".
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
           code == ' ' || code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r';
}

KavriStr SanitizeStandard(KavriStr text)
{
    for (char& character : text)
    {
        if (!IsKeptInFolderName(character))
            character = '_';
    }
    return text;
}

// From the last character to the first: the character after an offending one becomes "_"; the
// offending one itself stays. An offending character left standing is then replaced as well, so
// the legacy name is a plain component too (see IsPlainCacheFolderName).
KavriStr SanitizeLegacy(KavriStr text)
{
    // The backward order keeps each test on an unchanged character: "a-bc" becomes "a-_c". Going
    // forward, the new "_" would itself offend and spread, giving "a-__".
    for (size_t index = text.size(); index-- > 1;)
    {
        if (!IsKeptInFolderName(text[index - 1]))
            text[index] = '_';
    }
    for (char& character : text)
    {
        if (character == '/' || character == '\\' || character == '\0')
            character = '_';
    }
    return text;
}
} // namespace

KavriStr GetCacheBaseFolder()
{
    const KavriStr cacheHome = AbsoluteEnvironmentFolder("XDG_CACHE_HOME");
    if (!cacheHome.empty())
        return cacheHome;
    const KavriStr home = AbsoluteEnvironmentFolder("HOME");
    return home.empty() ? KavriStr() : AppendPathName(home, ".cache");
}

KavriStr GetCacheRoot()
{
    const KavriStr base = GetCacheBaseFolder();
    if (base.empty())
        return KavriStr();
    const KavriStr kavri = AppendPathName(base, "Kavri");
    const KavriStr plain = AppendPathName(kavri, kEditionFolder);
    const KavriStr withBlank = AppendPathName(kavri, kEditionFolderWithBlank);
    // The name with the blank wins only when its folder exists and the plain one does not; with
    // both or neither, the plain name is used.
    const KavriStr& edition = IsDirectoryCreated(plain) || !IsDirectoryCreated(withBlank) ? plain : withBlank;
    return AppendPathName(edition, "Cache");
}

KavriStr GetCachePath(const KavriStr& relative, bool create)
{
    const KavriStr root = GetCacheRoot();
    if (root.empty())
        return KavriStr();
    const KavriStr path = relative.empty() ? root : AppendPathName(root, relative);
    if (create && !CreateDirectoryAndParents(path))
        return KavriStr();
    return path;
}

KavriStr MakeCacheFolderName(const KavriStr& company, const KavriStr& product, bool legacy)
{
    if (legacy)
        return SanitizeLegacy(company) + "_" + SanitizeLegacy(product);
    return SanitizeStandard(company) + "_" + SanitizeStandard(product);
}

KavriStr GetCacheFolderName()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const KavriStr company = settings != nullptr ? settings->companyName : KavriStr();
    const KavriStr product = settings != nullptr ? settings->productName : KavriStr();
    const KavriStr legacy = MakeCacheFolderName(company, product, true);
    const KavriStr root = GetCacheRoot();
    // The legacy name is used only when its folder is already on disk, so downloads stored there
    // are still found; otherwise the standard name applies.
    if (!root.empty() && IsPlainCacheFolderName(legacy) && IsDirectoryCreated(AppendPathName(root, legacy)))
        return legacy;
    return MakeCacheFolderName(company, product, false);
}

bool IsPlainCacheFolderName(const KavriStr& name)
{
    if (name.empty() || name == "." || name == ".." || name == "Temp" || name == "__lock" || name == "__info")
        return false;
    // The explicit length of 3 keeps the NUL in the searched set; a plain C string would end
    // before it.
    return name.find_first_of(KavriStr("/\\\0", 3)) == KavriStr::npos;
}

bool DeleteCacheFolder(const KavriStr& name)
{
    // Only an existing folder directly under the root: a script's name never reaches elsewhere.
    if (!name.empty() && !IsPlainCacheFolderName(name))
        return false;
    // An empty name passes the check above and yields the root itself, so the folders of all games
    // go with it.
    const KavriStr folder = GetCachePath(name, false);
    if (folder.empty() || !IsDirectoryCreated(folder) || IsFileLocked(folder))
        return false;
    return DeleteFileOrDirectory(folder);
}

KavriStr GetCacheEntryName(const KavriStr& url, const Hash128& hash)
{
    KavriStr name = url;
    // "files/ui.bundle?v=3" is cut to "ui.bundle?v=3" and then to "ui.bundle", so URLs that differ
    // only in folder or query share an entry name for the same hash.
    const size_t slash = name.rfind('/');
    if (slash != KavriStr::npos)
        name = name.substr(slash + 1);
    const size_t query = name.find('?');
    if (query != KavriStr::npos)
        name = name.substr(0, query);
    // Without a valid hash the name rests on the file name alone.
    if (hash.IsValid())
        name += Hash128ToString(hash);
    return GenerateHash(reinterpret_cast<const uint8_t*>(name.data()), name.size());
}

KavriStr GenerateHash(const uint8_t* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr) != 1)
        return KavriStr();
    KavriStr text;
    for (unsigned int index = 0; index < digestLength; ++index)
    {
        // Room for two hex digits and the terminator; SHA-1's 20 bytes give 40 characters in all.
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[index]);
        text += pair;
    }
    return text;
}
