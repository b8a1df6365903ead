#pragma once
// The handler of the files inside mounted archives. Every node of every mounted
// ArchiveStorageReader gets the key reader name + node path (the name carries its own
// separator, as in "CAB-1/"), and "archive:/" + key opens that node read-only.
//
// A path's key is the text after the prefix "archive:" when the path begins with it (else the
// whole path), less one leading "/". Keys are compared exactly, case included. Directories
// are the nodes flagged as such and every key prefix that ends before a "/" of a key: the
// archive "CAB-1/" with the node "a.asset" makes "archive:/CAB-1" a directory that lists
// "archive:/CAB-1/a.asset". The empty key is the root, which lists everything.
//
// The lock guards the reader list and the key map, so lookups, opens, listings, mounts and
// unmounts may come from any thread; reads of an open file go to its reader, which is safe for
// concurrent use. Readers stay owned by the code that mounts them and must stay mounted while
// any of their files is open.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/SerializationTransfer/FileSystem/OpenedFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveFileSystem : public OpenedFileHandler
{
public:
    // `prefix` is the front's prefix ("archive:/"); it is kept without its final "/".
    explicit ArchiveFileSystem(const char* prefix);
    ~ArchiveFileSystem() override;

    // Only for reading, and only files (lastError -1 when refused).
    bool Open(FileSystemEntry& entry, FilePermission permission, uint32_t flags) override;
    // False when the entry was not open.
    bool Close(FileSystemEntry& entry) override;

    // Paths that begin with the prefix.
    bool ClaimsPath(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    KavriStr ToAbsolute(const char* path) const override;
    const char* Name() const override { return "Archive"; }
    // The whole path.
    const char* LastPathComponent(const char* path) const override { return path; }
    // The path less its last component; true when that is a directory here.
    bool GetParentDirectory(const char* path, KavriStr& parent) const override;

    bool Exists(FileSystemEntry& entry) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    uint64_t LastModified(FileSystemEntry&) override { return 0; }
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void* context,
                   uint32_t listingFlags) override;

    // Enters every node of the reader under its key; a key that another reader holds passes to
    // this one. Always true.
    bool AddArchive(ArchiveStorageReader* reader);
    // Takes the reader's keys out (a key that a later reader took over stays with that one) and
    // closes the files the asynchronous read thread keeps open, so the reader may be deleted
    // once this returns. Always true.
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives() const;

    // The key of a path (see above).
    KavriStr KeyOf(const char* path) const;

protected:
    uint64_t SizeOfClosedEntry(FileSystemEntry& entry) override;

private:
    struct MountedNode
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    typedef std::map<KavriStr, MountedNode, std::less<KavriStr>,
                     stl_allocator<std::pair<const KavriStr, MountedNode>, kMemFileId>>
        FileMap;

    // Under the lock: whether the key names a file or directory here, and the node when the
    // key itself is in the map.
    bool Find(const KavriStr& key, const MountedNode** found, bool* isDirectory) const;

    KavriStr m_Prefix;                              // "archive:"
    dynamic_array<ArchiveStorageReader*> m_Readers; // label kMemFile
    mutable EngineMutex m_Lock;                     // guards m_Readers and m_Files
    FileMap m_Files;
};
