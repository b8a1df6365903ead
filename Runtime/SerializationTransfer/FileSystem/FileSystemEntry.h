#pragma once
// A path bound to the handler that serves it, and the small value types every handler shares:
// permissions, seek origins, listing records and flags.
//
// Binding picks the handler once (FileSystem searches its mounted handlers from the last to
// the first and falls back to the local one); every operation afterwards goes straight to the
// bound handler. Entries are plain values with the path stored inline, so binding a path
// allocates nothing.
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class FileSystemHandler;

enum
{
    kFileSystemMaxPathLength = 1039, // characters of a path, without the terminating zero
    kFileSystemPathBufferSize = 1040
};

// Handlers refuse any other value; the fixed underlying type makes every int a value they may
// be given.
enum FilePermission : int
{
    kReadPermission = 0,      // an existing file, read-only; others may read, write and delete it
    kWritePermission = 1,     // created or emptied, write-only, exclusive
    kReadWritePermission = 2, // opened or created, exclusive
    kAppendPermission = 3     // opened or created, exclusive, positioned at the end; reads too
};

// Any other value counts as kBeginning.
enum FileOrigin
{
    kBeginning = 1,
    kCurrent = 2,
    kEnd = 3
};

// Listing flags: a mask where 0 keeps everything. Bit 0x01 has no meaning.
enum FileListingFlags
{
    kSkipHiddenFiles = 0x02,
    kSkipHiddenFolders = 0x04,
    kSkipVisibleFiles = 0x08,
    kSkipVisibleFolders = 0x10,
    kSkipDotNames = 0x20 // any entry whose name begins with "."
};

// File flags, a mask (SetFlags).
enum FileFlags
{
    kFileFlagTemporary = 1,
    kFileFlagDontIndex = 2,
    kFileFlagHidden = 4
};

// One record of a directory listing. 1056 bytes.
struct FileEntryInfo
{
    char path[kFileSystemPathBufferSize]; // listed directory + "/" + name, zero-terminated
    uint64_t lastWriteTime;               // seconds since 1970 in bits 32-63, fraction below; 0 when unknown
    uint8_t isDirectory;                  // 0 or 1
    uint8_t isSymbolicLink;               // 0 or 1; only the local handler sets it
    uint8_t isHidden;                     // 0 or 1; only the local handler sets it
};

typedef dynamic_array<FileEntryInfo> FileEntryInfoList;

// Whether a listed entry survives the listing flags. `name` is the entry's last path component.
bool FileEntryPassesListingFlags(const char* name, bool isDirectory, bool isHidden, uint32_t listingFlags);

// Appends a record for `path` to the listing, unless the listing flags drop it. Paths too long
// for a record are not listed. Handlers call this from Enumerate.
void AppendFileEntryInfo(FileEntryInfoList& listing, std::string_view path, bool isDirectory, bool isSymbolicLink,
                         bool isHidden, uint64_t lastWriteTime, uint32_t listingFlags);

class FileSystemEntry
{
public:
    // Empty path, unbound.
    FileSystemEntry();
    // Binds the path (see Set).
    explicit FileSystemEntry(std::string_view path);
    // Copies the path and the binding, not the open state (data and lastError start clear), and
    // lets the handler bind the copy.
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    // Lets the bound handler release what Bind took. It does not close an open file: whoever
    // opened the entry closes it (FileAccessor does so in its destructor).
    ~FileSystemEntry();

    // Rebinds the entry to a path: drops the previous binding, stores the path with every "\"
    // turned into "/", and binds it to the last mounted handler that claims it (the path as
    // given), else to the local handler. A path longer than kFileSystemMaxPathLength is refused:
    // the entry stays empty and unbound, with lastError ENAMETOOLONG. Without a file system
    // (before CreateFileSystem) the entry stays unbound.
    void Set(std::string_view path);

    bool IsBound() const { return handler != nullptr && impl != nullptr; }

    // Forwarded to the bound handler; false or 0 when unbound.
    uint64_t Size();
    bool Exists();
    bool IsDirectory();
    bool IsDirectoryAndExists();
    bool IsLocked();
    bool CreateAsFile();
    bool CreateDirectory();
    bool SetFlags(uint32_t mask, uint32_t flags);

    // Deletes through the handler; when that leaves the memory handler with nothing but its
    // root directory, the memory handler is unmounted.
    bool Delete(bool recursive);

    // Copies this file or directory tree to the destination, replacing what is there.
    // The source is opened before anything is touched, copying an entry onto itself (or a
    // directory into itself or over one of its parents) is refused, and a file is written to a
    // temporary file beside the destination that is renamed into place only once complete, so
    // a failed copy leaves an existing destination as it was. Within one handler the handler's
    // own Copy writes the temporary file; across handlers the bytes are streamed 64 KiB at a time.
    bool CopyTo(FileSystemEntry& destination);

    // A rename within the handler when it can do it, else a copy followed by the recursive
    // deletion of the source (which only happens after a complete copy).
    bool MoveTo(FileSystemEntry& destination);

    // 1064 bytes.
    char path[kFileSystemPathBufferSize]; // zero-terminated, "/" separated
    FileSystemHandler* handler;           // the handler that serves the path; null while unbound
    FileSystemHandler* impl;              // the handler that performs the file operations
    void* data;                           // the handler's per-open-file state; null while closed
    int32_t lastError;                    // the handler's last error for this entry; 0 after success

private:
    void Reset();
};
