#pragma once
// The handler the file system mounts for "archive:/": it holds the redirects (a name under
// "archive:/" that stands for another path, in memory or on disk) and owns the handler of the
// mounted archives (ArchiveFileSystem). It serves no file itself: binding a path hands the
// entry to the redirect target's handler, else to the archive handler, else (no archive
// mounted) to the local handler.
//
// The front enters the file system's handler list with the first archive or redirect and
// leaves it with the last. The name of a path is the text after "archive:/" (the whole path
// when it does not begin with it) less every leading "/" and "\"; names are compared exactly.
//
// Mounting and redirecting take no lock: the code that mounts archives serialises its own
// calls. The archive handler guards its own tables.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class ArchiveRedirectFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveRedirectFileSystem(const char* prefix);
    // Leaves the file system's handler list and destroys the archive handler. Mounted readers
    // are not destroyed: their mounting code owns them.
    ~ArchiveRedirectFileSystem() override;

    // Mounts a parsed reader under its name (set it first). Always true.
    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    // Makes the name of `path` stand for `target` (replacing an earlier target). False, with
    // nothing changed, when the target is longer than a path may be.
    bool AddRedirect(std::string_view path, std::string_view target);
    void RemoveRedirect(std::string_view path);
    // Leaves the file system's list when no archive is mounted and no name redirected.
    void Cleanup();

    // Paths that begin with the prefix.
    bool ClaimsPath(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    KavriStr ToAbsolute(const char* path) const override;
    const char* Name() const override { return "ArchiveRedirect"; }
    void Bind(FileSystemEntry& entry) override;
    // Answers true without effect.
    bool MoveToTrash(FileSystemEntry&) override { return true; }

    // The name of a path (see above), with every "\" turned into "/".
    KavriStr NameOf(const char* path) const;
    bool IsRegistered() const { return m_Registered; }
    bool HasMountedArchives() const;
    // Null while no archive is mounted.
    ArchiveFileSystem* GetArchiveFileSystem() const { return HasMountedArchives() ? m_Archives : nullptr; }

private:
    void Register();

    struct NameHash
    {
        size_t operator()(const KavriStr& name) const { return std::hash<std::string_view>()(name); }
    };
    typedef std::unordered_map<KavriStr, KavriStr, NameHash, std::equal_to<KavriStr>,
                               stl_allocator<std::pair<const KavriStr, KavriStr>, kMemFileId>>
        RedirectMap;

    RedirectMap m_Redirects;
    // Owned; made with the first archive and kept (empty while no archive is mounted) until
    // the front goes, so that no entry is left bound to a destroyed handler.
    ArchiveFileSystem* m_Archives;
    KavriStr m_Prefix; // "archive:/", with its final "/"
    bool m_Registered; // in the file system's handler list
};

// The one front, made on first use (label kMemFile). It is destroyed at engine shutdown by the
// start-up/clean-up registry, or by DestroyArchiveFileSystemHandler.
ArchiveRedirectFileSystem& GetArchiveFileSystemHandler();
void DestroyArchiveFileSystemHandler();
