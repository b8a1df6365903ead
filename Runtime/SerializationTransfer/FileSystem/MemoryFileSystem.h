#pragma once
// Files and directories held in memory under a prefix ("mem:/"), so that code which reads and
// writes paths can work on data that never touches the disk.
//
// A path's key is the text after the prefix (the whole path when it does not begin with the
// prefix), with every "/" and "\" at its start and every "/" at its end dropped and ASCII
// letters in lower case; so "mem:/A/b" and "mem:///a/B" name the same file. The empty key is
// the root directory, which always exists. A directory is a node without data; parents are not
// required to exist.
//
// A node is closed, open for reading or open for writing: reading is refused while a writer
// has it, a second writer is refused, a writer may open a node that readers hold. It closes
// again when the last open file on its data closes.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/SerializationTransfer/FileSystem/OpenedFile.h"

class MemoryFileData;

class MemoryFileSystem : public OpenedFileHandler
{
public:
    // `prefix` is given with its final "/" ("mem:/") and kept without it.
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    // Fails (lastError -1) when the node is missing or busy, or the permission is unknown.
    bool Open(FileSystemEntry& entry, FilePermission permission, uint32_t flags) override;
    // False when the entry was not open.
    bool Close(FileSystemEntry& entry) override;

    // Paths that begin with the prefix.
    bool ClaimsPath(const char* path) const override;
    bool IsAbsolute(const char* path) const override;
    KavriStr ToAbsolute(const char* path) const override;
    const char* Name() const override { return "Memory"; }
    // The parent is the path without its last component; true when that node exists.
    bool GetParentDirectory(const char* path, KavriStr& parent) const override;

    bool IsDirectory(FileSystemEntry& entry) override;
    // A file node open for writing.
    bool IsLocked(FileSystemEntry& entry) override;
    uint64_t LastModified(FileSystemEntry& entry) override { return 0; }
    // Fails when a node has the key.
    bool CreateAsFile(FileSystemEntry& entry) override;
    // Fails when a node has the key (a directory included).
    bool CreateDirectory(FileSystemEntry& entry) override;
    // The root cannot be deleted; a directory with nodes inside needs `recursive`.
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    // The prefix, "/" and the key.
    bool Canonicalize(FileSystemEntry& entry, FileSystemEntry& canonical) override;
    // Copies one file node's contents to a new node; fails when the destination exists.
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    // Renames a node (with everything inside a directory). An existing destination file that
    // is not open for writing is replaced; an existing directory is not. Fails for the root,
    // for a node that is open for writing, and for a directory moved into itself.
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void* context,
                   uint32_t listingFlags) override;
    bool Exists(FileSystemEntry& entry) override;

    // Whether it holds nothing but its root directory.
    bool IsEmpty();
    // The key of a path (see above).
    KavriStr KeyOf(const char* path) const;

protected:
    uint64_t SizeOfClosedEntry(FileSystemEntry& entry) override;

private:
    enum OpenState
    {
        kClosed,
        kOpenForReading,
        kOpenForWriting
    };

    struct MemoryFileNode
    {
        MemoryFileData* data = nullptr; // one reference; null for a directory
        uint64_t lastWriteTime = 0;     // always 0
        OpenState state = kClosed;
    };

    typedef std::map<KavriStr, MemoryFileNode, std::less<KavriStr>,
                     stl_allocator<std::pair<const KavriStr, MemoryFileNode>, kMemFileId>>
        NodeMap;

    static bool IsInside(const KavriStr& key, const KavriStr& directoryKey);
    void ReleaseNode(MemoryFileNode& node);
    // Marks the node closed when no open file holds its data any more.
    void CloseNodeUnlessInUse(const KavriStr& key);

    NodeMap nodes;
    mutable EngineMutex mutex; // guards `nodes` and every node's state
    KavriStr prefix;           // without its final "/"
};
