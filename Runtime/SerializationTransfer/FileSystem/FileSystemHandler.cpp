/*
 * Supplies the behaviour a handler inherits for whatever it does not override, so a back end can
 * serve a few operations and still answer the full interface. Nearly all of it refuses without
 * looking at the entry or the path. Two defaults do real work: binding, which stamps this handler
 * into an entry, and splitting off the last path component, which is plain text handling and needs
 * no file system. Calls that hand back a count or a parent path clear that output before refusing.
 */
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"

#include <cstring>

// Every operation answers "not supported": false, 0 or an empty value, with no error.

FileSystemHandler::~FileSystemHandler() {}

bool FileSystemHandler::Open(FileSystemEntry&, FilePermission, uint32_t) { return false; }

// The count is zeroed although nothing is attempted, so a caller that looks at the count instead
// of the result sees no bytes moved. ReadAt, Write and WriteAt follow the same pattern.
bool FileSystemHandler::Read(FileSystemEntry&, uint64_t, void*, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    return false;
}

bool FileSystemHandler::ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    return false;
}

bool FileSystemHandler::Write(FileSystemEntry&, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool FileSystemHandler::WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool FileSystemHandler::Close(FileSystemEntry&) { return false; }
bool FileSystemHandler::Seek(FileSystemEntry&, int64_t, FileOrigin) { return false; }
uint64_t FileSystemHandler::Position(FileSystemEntry&) { return 0; }
bool FileSystemHandler::SetLength(FileSystemEntry&, uint64_t) { return false; }
uint64_t FileSystemHandler::Size(FileSystemEntry&) { return 0; }

bool FileSystemHandler::ClaimsPath(const char*) const { return false; }
KavriStr FileSystemHandler::ToAbsolute(const char*) const { return KavriStr(); }
bool FileSystemHandler::IsAbsolute(const char*) const { return false; }

// Both words name this handler, and the entry's path and `data` are left as they were. A handler
// that redirects overrides this to store something else.
void FileSystemHandler::Bind(FileSystemEntry& entry)
{
    entry.handler = this;
    entry.impl = this;
}

void FileSystemHandler::Unbind(FileSystemEntry&) {}

bool FileSystemHandler::GetParentDirectory(const char*, KavriStr& parent) const
{
    // Cleared so that text left from an earlier call is not mistaken for an answer.
    parent.clear();
    return false;
}

const char* FileSystemHandler::LastPathComponent(const char* path) const { return LastPathComponentOf(path); }

bool FileSystemHandler::IsDirectory(FileSystemEntry&) { return false; }
bool FileSystemHandler::IsHidden(FileSystemEntry&) { return false; }
bool FileSystemHandler::IsSymbolicLink(FileSystemEntry&) { return false; }
uint64_t FileSystemHandler::LastModified(FileSystemEntry&) { return 0; }
bool FileSystemHandler::IsLocked(FileSystemEntry&) { return false; }
bool FileSystemHandler::QueryEntry(FileSystemEntry&, void*) { return false; }
bool FileSystemHandler::SetFlags(FileSystemEntry&, uint32_t, uint32_t) { return false; }
bool FileSystemHandler::CreateAsFile(FileSystemEntry&) { return false; }
bool FileSystemHandler::CreateDirectory(FileSystemEntry&) { return false; }
bool FileSystemHandler::Delete(FileSystemEntry&, bool) { return false; }
bool FileSystemHandler::MoveToTrash(FileSystemEntry&) { return false; }
bool FileSystemHandler::Canonicalize(FileSystemEntry&, FileSystemEntry&) { return false; }
bool FileSystemHandler::Reopen(FileSystemEntry&, int) { return false; }
bool FileSystemHandler::Copy(FileSystemEntry&, FileSystemEntry&) { return false; }
bool FileSystemHandler::Move(FileSystemEntry&, FileSystemEntry&) { return false; }
FileSystemQueryInfo FileSystemHandler::QueryInfo(FileSystemEntry&) { return FileSystemQueryInfo{{0, 0}}; }
bool FileSystemHandler::ExistsUnlessFlagged(FileSystemEntry&, int) { return false; }
bool FileSystemHandler::Enumerate(FileSystemEntry&, FileEntryInfoList&, bool, void*, uint32_t) { return false; }
bool FileSystemHandler::Touch(FileSystemEntry&) { return false; }
bool FileSystemHandler::Exists(FileSystemEntry&) { return false; }

// The result points into the argument and lives no longer than it does; null comes back as null. A
// path that ends in a separator gives an empty string, as "dir/" yields the terminator after the
// slash.
const char* LastPathComponentOf(const char* path)
{
    if (path == nullptr)
        return path;
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    // Reached when the path holds no "/" at all, so a backslash after a slash stays part of the
    // name: "a/b\c" gives "b\c", while "a\b" gives "b".
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}
