#pragma once
// The virtual file system: one instance that owns the local handler (the operating system's
// files, never in the mounted list) and the memory handler ("mem:/", mounted while it holds
// files), and keeps the list of mounted handlers. A path belongs to the last mounted handler
// that claims it, else to the local handler; a handler mounted later therefore overrides
// earlier ones for the paths both claim.
//
// The mounted list and the current directory have no lock: the code that mounts handlers
// serialises its own calls, and the current directory changes only at start-up and shutdown.
//
// The instance is the handler lookup entries bind through (HandlerLookup.h) while it exists.
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"
#include "Runtime/SerializationTransfer/FileSystem/HandlerLookup.h"

class FileSystemHandler;
class LocalFileSystemHandler;
class MemoryFileSystem;

class FileSystem final : public HandlerLookup
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The last mounted handler that claims the path, else the local handler.
    FileSystemHandler* FindHandler(const char* path) const override;

    // Appends a handler (null is ignored; a handler already present is appended again).
    void AddHandler(FileSystemHandler* handler);
    // Removes every occurrence of the handler.
    void RemoveHandler(FileSystemHandler* handler);
    // Mounts the memory handler unless it is mounted; returns it.
    MemoryFileSystem* MountMemoryFileSystem();
    // Unmounts the memory handler when `handler` is it and it holds nothing but its root.
    void UnmountMemoryFileSystemIfEmpty(const FileSystemHandler* handler) override;

    // True when a mounted handler calls the path absolute, else the local handler's answer.
    bool IsAbsolute(std::string_view path) const;
    // The path itself when a mounted handler calls it absolute, else the local handler's
    // absolute form (joined to the current directory).
    KavriStr ToAbsolute(std::string_view path) const;

    bool Enumerate(std::string_view path, FileEntryInfoList& listing, bool recursive, uint32_t listingFlags);
    bool Delete(std::string_view path, bool recursive);
    // Creates every missing directory of the path. True only when the path is a directory
    // afterwards.
    bool CreateDirectoryRecursive(std::string_view path);

    // The folder relative local paths resolve against; empty at start.
    static KavriStr GetCurrentDirectory();
    // Returns the previous value. A path longer than kFileSystemMaxPathLength is refused and the
    // current directory stays as it was.
    static KavriStr SetCurrentDirectory(std::string_view path);

    static KavriStr GetApplicationPath();
    static KavriStr GetApplicationFolder();
    static KavriStr GetLastErrorText();

    LocalFileSystemHandler& GetLocal() { return *local; }
    MemoryFileSystem& GetMemory() { return *memory; }
    const dynamic_array<FileSystemHandler*>& GetMounted() const { return mounted; }

private:
    LocalFileSystemHandler* local;             // owned; never in `mounted`
    MemoryFileSystem* memory;                  // owned; in `mounted` while it holds files
    dynamic_array<FileSystemHandler*> mounted; // searched from the last to the first
};

// Creates the instance (label kMemFile) and installs the per-user folder answers of this
// layer into the foundation's path functions. Called once at engine start, before any file
// access; a second call does nothing.
void CreateFileSystem();
// Destroys the instance and withdraws the folder answers. Memory files are lost.
void DestroyFileSystem();
// Whether CreateFileSystem has run (and DestroyFileSystem not since).
bool IsFileSystemCreated();
// The instance; CreateFileSystem must have run.
FileSystem& GetFileSystem();
