// The material's side of the generated-texture cache: materials whose loading behaviour is 4 or 5
// keep their generated outputs in a folder of the download cache, one file per texture, so a
// later run uploads them without running the kit. Generation reads the cache before it computes
// and writes what it computed afterwards; nothing here logs.
#include <algorithm>
#include "Runtime/AssetBundles/Cache.h"
#include "Runtime/AssetBundles/CacheInfoFiles.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/ProceduralMaterials/GeneratedTextureCacheFile.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
bool UsesCache(int loadingBehavior)
{
    return loadingBehavior == kSubstanceCache || loadingBehavior == kSubstanceDoNothingAndCache;
}

KavriStr FileNameOf(uint32_t uid)
{
    KavriStr path = CacheFileName("", uid);
    return path.substr(1);
}

std::vector<KavriStr> ReadEntryList(const KavriStr& folder)
{
    std::vector<KavriStr> names;
    uint64_t time = 0;
    if (folder.empty() || !ReadEntryInfo(folder, &time, &names))
        names.clear();
    return names;
}

// Writes the folder's entry list and counts the folder in the download cache at its present size,
// so that the space it takes is evicted like any other entry's.
void WriteEntryList(const KavriStr& folder, const std::vector<KavriStr>& names)
{
    uint64_t now = GetCacheTimeNow();
    WriteEntryInfo(folder, names, now);
    GetCachingManager().GetCurrentCache().SetEntry(folder, GetFolderSize(folder), now);
}

// Deletes the folder of a material whose entry list became empty, and forgets its entry.
void DeleteFolder(const KavriStr& folder)
{
    DeleteFileOrDirectory(folder);
    GetCachingManager().GetCurrentCache().SetEntry(folder, 0, 0);
}

// Keeps the download cache from evicting a material's folder while the material reads or
// writes it (another material's write may have to make room meanwhile).
class FolderInUse
{
public:
    explicit FolderInUse(const KavriStr& folder) : m_Folder(folder)
    {
        if (!m_Folder.empty())
            GetCachingManager().GetCurrentCache().AddFolderInUse(m_Folder);
    }
    ~FolderInUse()
    {
        if (!m_Folder.empty())
            GetCachingManager().GetCurrentCache().RemoveFolderInUse(m_Folder);
    }
    FolderInUse(const FolderInUse&) = delete;
    FolderInUse& operator=(const FolderInUse&) = delete;

private:
    KavriStr m_Folder;
};

void Forget(std::vector<KavriStr>& names, const KavriStr& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// The byte size of a texture's whole chain in its texture format (the full chain for a count of 0).
uint32_t ChainBytes(const ProceduralTexture& texture, const SubstanceTextureResult& result)
{
    int mips = result.mipCount != 0 ? result.mipCount : CalculateMipMapCount3D(result.width, result.height, 1);
    return uint32_t(CalculateMipMapOffset(result.width, result.height, texture.GetTextureFormat(), mips));
}
} // namespace

namespace Kavri
{
KavriStr ProceduralMaterial::GetCacheFolder() const
{
    KavriStr root = GetCachingManager().GetCurrentCache().GetFolder();
    if (root.empty())
        return KavriStr();
    KavriStr folder = root + "/" + CacheFolderName(m_Hash.hashData.bytes);
    return CreateDirectoryAndParents(folder) ? folder : KavriStr();
}

bool ProceduralMaterial::LoadFromCache(std::set<uint32_t>& served)
{
    if (!UsesCache(m_LoadingBehavior) || (m_Flags & kSubstanceCacheStale) != 0)
        return false;
    KavriStr folder = GetCacheFolder();
    FolderInUse inUse(folder);
    std::vector<KavriStr> names = ReadEntryList(folder);
    if (names.empty())
        return false;
    bool all = true;
    SubstanceOutputs results;
    for (ProceduralTexture* texture : m_GeneratedTextures)
    {
        KavriStr name = FileNameOf(texture->GetAuthoredUID());
        SubstanceTextureResult result;
        if (ReadCacheFileAt(folder + "/" + name, result, false))
        {
            results[texture] = result;
            served.insert(texture->GetAuthoredUID());
            continue;
        }
        all = false;
        DeleteFileOrDirectory(folder + "/" + name);
        Forget(names, name);
    }
    GetSubstanceSystem()->SetJobOutputs(results);
    if (names.empty())
    {
        DeleteFolder(folder);
        return false;
    }
    WriteEntryList(folder, names);
    return all;
}

void ProceduralMaterial::SaveToCache(const SubstanceOutputs& outputs, const std::set<uint32_t>& served)
{
    if (!UsesCache(m_LoadingBehavior) || (m_Flags & (kSubstanceCacheStale | kSubstanceCacheWritten)) != 0)
        return;
    KavriStr folder = GetCacheFolder();
    if (folder.empty())
        return;
    FolderInUse inUse(folder);
    std::vector<KavriStr> names = ReadEntryList(folder);
    uint64_t written = 0; // not yet counted in the download cache
    for (const auto& [texture, result] : outputs)
    {
        if (served.count(texture->GetAuthoredUID()) != 0 || result.data == nullptr)
            continue;
        KavriStr name = FileNameOf(texture->GetAuthoredUID());
        KavriStr path = folder + "/" + name;
        bool kept = IsFileCreated(path) && (texture->GetUploadState() == kProceduralBakedUploaded ||
                                            texture->GetUploadState() == kProceduralGeneratedUploaded);
        if (!kept)
        {
            uint64_t bytes = uint64_t(ChainBytes(*texture, result)) + 16;
            kept = GetCachingManager().GetCurrentCache().FreeSpace(written + bytes) &&
                   WriteCacheFileAt(path, result, uint32_t(bytes - 16));
            written += kept ? bytes : 0;
        }
        if (!kept)
        {
            DeleteFileOrDirectory(path);
            Forget(names, name);
        }
        else if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    if (names.empty())
    {
        DeleteFolder(folder);
        return;
    }
    WriteEntryList(folder, names);
    m_Flags |= kSubstanceCacheWritten;
}

bool ProceduralMaterial::IsCachedDataAvailable()
{
    KavriStr folder = GetCacheFolder();
    if (ReadEntryList(folder).empty())
        return false;
    for (ProceduralTexture* texture : m_GeneratedTextures)
    {
        SubstanceTextureResult ignored;
        if (!ReadCacheFileAt(folder + "/" + FileNameOf(texture->GetAuthoredUID()), ignored, true))
            return false;
    }
    return true;
}
} // namespace Kavri
