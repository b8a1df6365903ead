/*
 * Answers questions about paths and carries out whole-file reads, writes, moves and folder
 * creation on top of FileSystemEntry, File and the global file system. The helpers work with
 * entries and files local to the call, so no handle stays open afterwards. Where the global file
 * system is needed directly, its existence is checked first, and without it the call returns false
 * or the path unchanged. Moving is the most involved: it tries a rename or the handler's own move,
 * then falls back to copy and delete.
 */
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"

bool IsAbsoluteFilePath(std::string_view path) { return IsFileSystemCreated() && GetFileSystem().IsAbsolute(path); }

KavriStr PathToAbsolute(std::string_view path)
{
    return IsFileSystemCreated() ? GetFileSystem().ToAbsolute(path) : KavriStr(path);
}

bool IsFileCreated(std::string_view path)
{
    FileSystemEntry entry(PathToAbsolute(path));
    return entry.Exists() && !entry.IsDirectory();
}

bool IsDirectoryCreated(std::string_view path)
{
    FileSystemEntry entry(PathToAbsolute(path));
    return entry.IsDirectory() && entry.Exists();
}

uint64_t GetFileLength(std::string_view path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool IsFileLocked(std::string_view path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

bool SetFileFlags(std::string_view path, uint32_t mask, uint32_t flags)
{
    FileSystemEntry entry(path);
    return entry.SetFlags(mask, flags);
}

bool DeleteFileOrDirectory(std::string_view path)
{
    return IsFileSystemCreated() && GetFileSystem().Delete(path, true);
}

bool CreateDirectoryAtPath(std::string_view path)
{
    // A file in the folder's place is a failure, while a folder that already exists counts as
    // success.
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    FileSystemEntry entry(path);
    if (!entry.CreateDirectory())
    {
        printf_console("CreateDirectory '%s' failed: %s\n", PathToAbsolute(path).c_str(),
                       FileSystem::GetLastErrorText().c_str());
        return false;
    }
    return true;
}

// Calls itself on the parent until it meets an existing folder or an empty parent, then creates
// folders from the outermost inwards. A failure stops it before anything deeper is tried.
bool CreateDirectoryAndParents(std::string_view path)
{
    if (IsDirectoryCreated(path))
        return true;
    KavriStr trimmed(path);
    // Trailing slashes would leave an empty last component: "a/b//" becomes "a/b". The size check
    // keeps a lone "/" intact.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const KavriStr parent = DeleteLastPathNameComponent(trimmed);
    if (!parent.empty() && !CreateDirectoryAndParents(parent))
        return false;
    return CreateDirectoryAtPath(trimmed);
}

namespace
{
// The text before the last "/" or "\", or false when the path has neither.
bool DestinationFolder(std::string_view path, std::string_view& folder)
{
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return false;
    // A separator in the first place names the root folder.
    folder = separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
    return true;
}

// Needs an existing file system. Both pointers must be the local handler; an entry with only one
// of them local does not qualify.
bool ServedLocally(const FileSystemEntry& entry)
{
    const FileSystemHandler* local = &GetFileSystem().GetLocal();
    return entry.handler == local && entry.impl == local;
}
} // namespace

// True means the content is at the destination and no longer under the old name, or that both
// names were the same existing entry outside the local route.
bool MoveFileOrDirectoryThroughFileSystem(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0' || !IsFileSystemCreated())
        return false;
    FileSystemEntry source(PathToAbsolute(from));
    FileSystemEntry destination(PathToAbsolute(to));
    if (!source.IsBound() || !destination.IsBound())
        return false;

    if (ServedLocally(source) && ServedLocally(destination))
    {
        // The operating system's own rename keeps its no-replace and same-file checks.
        const LocalMoveResult result = MoveLocalFileOrDirectory(source.path, destination.path);
        // kMoved and outright refusals are final here; only kNeedsCopy goes on to the copy below.
        if (result != LocalMoveResult::kNeedsCopy)
            return result == LocalMoveResult::kMoved;
    }
    else
    {
        std::string_view folder;
        if (DestinationFolder(to, folder) && !IsDirectoryCreated(folder))
            return false;
        if (!source.Exists())
            return false;
        if (destination.Exists())
        {
            // Only the source under another letter case may stand there; the handler's own
            // move decides whether that is the same entry.
            if (CompareCaseInsensitiveASCII(source.path, destination.path) != 0)
                return false;
            if (std::strcmp(source.path, destination.path) == 0)
                return true;
        }
        // A handler can move only between entries it serves on both sides. When its move fails,
        // the copy below is still tried.
        if (source.handler == destination.handler && source.impl == destination.impl &&
            source.handler->Move(source, destination))
            return true;
    }

    // Asked before the delete, since the source may be partly or wholly gone afterwards.
    const bool isFolder = source.IsDirectory();
    if (!source.CopyTo(destination))
        return false;
    if (source.Delete(true))
        return true;
    // If a single file cannot be deleted, its copy is removed again and the source stays the only
    // one. A folder's copy is kept, because the failed delete may already have removed part of the
    // source.
    if (!isFolder)
        destination.Delete(false);
    return false;
}

bool GetFolderContents(std::string_view path, FolderContents& contents)
{
    FileEntryInfoList listing;
    if (!IsFileSystemCreated() || !GetFileSystem().Enumerate(path, listing, false, 0))
        return false;
    // Adds to what the caller's contents already hold; they are not cleared first, and a failed
    // listing leaves them as they were.
    for (const FileEntryInfo& info : listing)
        contents.insert(KavriStr(info.path));
    return true;
}

bool ReadStringFromFile(KavriStr& output, std::string_view path)
{
    FileSystemEntry entry(path);
    const uint64_t size = entry.Size();
    File file;
    if (!file.Open(entry, kReadPermission))
        return false;
    output.assign(static_cast<size_t>(size), '\0');
    // An empty file needs no read and yields an empty string with success.
    const size_t got = size != 0 ? file.Read(output.data(), output.size()) : 0;
    file.Close();
    // The count must match the size taken before the open, so a file that shrank in between fails
    // and leaves the output empty. A failed open leaves the output untouched.
    if (got != size)
    {
        output.clear();
        return false;
    }
    return true;
}

bool ReadFromFile(std::string_view path, void* buffer, uint64_t position, size_t size)
{
    File file;
    if (!file.Open(path, kReadPermission))
        return false;
    // A short read would leave part of the caller's buffer unset: it is a failure.
    const size_t got = size != 0 ? file.ReadAt(static_cast<int64_t>(position), buffer, size) : 0;
    file.Close();
    return got == size;
}

bool WriteBytesToFile(const void* data, size_t size, std::string_view path)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    // With size 0 nothing is written, and opening and closing the file decide the result.
    const bool written = size == 0 || file.Write(data, size);
    // Data that may not have reached the file is not reported as written.
    const bool closed = file.Close();
    return written && closed;
}

void SetCurrentDirectoryPath(std::string_view path) { FileSystem::SetCurrentDirectory(path); }

void ClearCurrentDirectory() { FileSystem::SetCurrentDirectory(std::string_view()); }
