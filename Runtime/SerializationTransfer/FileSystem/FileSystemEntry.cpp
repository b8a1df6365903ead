/*
 * Ties a path to its handler and builds copying and moving from handler calls. Set finds the
 * handler through the installed lookup and lets its Bind complete the entry; the simple operations
 * then forward to it. CopyTo recurses through directories and hands each file to CopyFile, which
 * fills a temporary entry beside the destination and moves it into place. MoveTo tries the
 * handler's own move first and falls back on CopyTo and Delete. Failures return false, and the
 * copying code passes error codes on to the caller's entries through lastError.
 */
#include "Runtime/SerializationTransfer/FileSystem/FileSystemEntry.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/HandlerLookup.h"

// One of the four hidden or visible bits applies to an entry, chosen by its kind. A hidden folder
// is tested against 0x04 alone, so a mask of 0x02 keeps it.
bool FileEntryPassesListingFlags(const char* name, bool isDirectory, bool isHidden, uint32_t listingFlags)
{
    const uint32_t skipHidden = isDirectory ? kSkipHiddenFolders : kSkipHiddenFiles;
    const uint32_t skipVisible = isDirectory ? kSkipVisibleFolders : kSkipVisibleFiles;
    if ((listingFlags & (isHidden ? skipHidden : skipVisible)) != 0)
        return false;
    // This test ignores isHidden, so it also drops a dot name that was reported as visible.
    if ((listingFlags & kSkipDotNames) != 0 && name[0] == '.')
        return false;
    return true;
}

void AppendFileEntryInfo(FileEntryInfoList& listing, std::string_view path, bool isDirectory, bool isSymbolicLink,
                         bool isHidden, uint64_t lastWriteTime, uint32_t listingFlags)
{
    if (path.size() > kFileSystemMaxPathLength)
        return;
    // The record is filled in place because the name test needs a zero-terminated string, which
    // the view may not be. A rejected record is popped again, leaving the listing's length as it
    // was.
    FileEntryInfo& info = listing.emplace_back();
    path.copy(info.path, path.size());
    info.path[path.size()] = '\0';
    if (!FileEntryPassesListingFlags(LastPathComponentOf(info.path), isDirectory, isHidden, listingFlags))
    {
        listing.pop_back();
        return;
    }
    info.lastWriteTime = lastWriteTime;
    info.isDirectory = isDirectory ? 1 : 0;
    info.isSymbolicLink = isSymbolicLink ? 1 : 0;
    info.isHidden = isHidden ? 1 : 0;
}

// --- Binding ------------------------------------------------------------------------------

FileSystemEntry::FileSystemEntry() { Reset(); }

FileSystemEntry::FileSystemEntry(std::string_view newPath)
{
    Reset();
    Set(newPath);
}

// Handler and impl are copied before Bind runs, so the copy goes to the same handler without a new
// lookup, even if another handler claiming the path was mounted since.
FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    Reset();
    std::memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    impl = other.impl;
    if (handler != nullptr)
        handler->Bind(*this);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Without this test, Reset would empty the path before it is copied from itself.
    if (this == &other)
        return *this;
    // Unbind has to see the old path and binding, so it comes before Reset.
    if (handler != nullptr)
        handler->Unbind(*this);
    Reset();
    std::memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    impl = other.impl;
    if (handler != nullptr)
        handler->Bind(*this);
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (handler != nullptr)
        handler->Unbind(*this);
}

void FileSystemEntry::Reset()
{
    path[0] = '\0';
    handler = nullptr;
    impl = nullptr;
    data = nullptr;
    lastError = 0;
}

void FileSystemEntry::Set(std::string_view newPath)
{
    Reset();
    if (newPath.size() > kFileSystemMaxPathLength)
    {
        // Cutting the path would silently name another file.
        lastError = ENAMETOOLONG;
        return;
    }
    newPath.copy(path, newPath.size());
    path[newPath.size()] = '\0';
    // Without a lookup the path stays stored as given and lastError stays 0, which tells this case
    // from a path that was too long.
    const HandlerLookup* lookup = GetHandlerLookup();
    if (lookup == nullptr)
        return;
    // Handlers are asked about the path as the caller wrote it; the stored path uses "/".
    FileSystemHandler* claimant = lookup->FindHandler(path);
    ConvertBackslashesToSlashes(path);
    // Nothing in Set assigns handler or impl; the entry counts as bound only once Bind has filled
    // both.
    claimant->Bind(*this);
}

// --- Forwarded operations -----------------------------------------------------------------

uint64_t FileSystemEntry::Size() { return impl != nullptr ? impl->Size(*this) : 0; }

bool FileSystemEntry::Exists() { return handler != nullptr && handler->Exists(*this); }

bool FileSystemEntry::IsDirectory() { return handler != nullptr && handler->IsDirectory(*this); }

bool FileSystemEntry::IsDirectoryAndExists() { return IsDirectory() && Exists(); }

bool FileSystemEntry::IsLocked() { return handler != nullptr && handler->IsLocked(*this); }

bool FileSystemEntry::CreateAsFile() { return handler != nullptr && handler->CreateAsFile(*this); }

bool FileSystemEntry::CreateDirectory() { return handler != nullptr && handler->CreateDirectory(*this); }

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags)
{
    return handler != nullptr && handler->SetFlags(*this, mask, flags);
}

bool FileSystemEntry::Delete(bool recursive)
{
    if (!IsBound())
        return false;
    // Remembered before the call, so the unmount check names the handler that did the work
    // whatever Delete does to the entry.
    FileSystemHandler* deletedBy = handler;
    const bool deleted = deletedBy->Delete(*this, recursive);
    // This runs after a failed deletion too; the lookup itself decides whether the memory handler
    // is empty.
    if (HandlerLookup* lookup = GetHandlerLookup())
        lookup->UnmountMemoryFileSystemIfEmpty(deletedBy);
    return deleted;
}

// --- Copying and moving -------------------------------------------------------------------

namespace
{
const uint64_t kCopyChunkSize = 65536;
const int kTemporaryNameAttempts = 100;

// The form in which two paths of one handler can be compared: the canonical path when the
// handler has one, else the absolute path.
KavriStr ComparablePath(FileSystemEntry& entry)
{
    FileSystemEntry canonical;
    if (entry.handler->Canonicalize(entry, canonical) && canonical.path[0] != '\0')
        return KavriStr(canonical.path);
    if (entry.handler->IsAbsolute(entry.path))
        return KavriStr(entry.path);
    return entry.handler->ToAbsolute(entry.path);
}

// The character after the prefix must be a separator: "/a/bc" is not under "/a/b", but "/a/b/c"
// is. A folder ending in "/", such as the root, needs no such check. Equal paths do not count as
// under each other.
bool LiesUnder(const KavriStr& path, const KavriStr& folder)
{
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return folder.back() == '/' || path[folder.size()] == '/';
}

// Copying a path onto itself, into itself or over one of its parents would destroy the source
// before it is read.
bool CopyWouldOverlap(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Entries with different impl handlers are taken to be separate storage and their paths are
    // not compared.
    if (source.impl != destination.impl)
        return false;
    const KavriStr from = ComparablePath(source);
    const KavriStr to = ComparablePath(destination);
    return from == to || LiesUnder(to, from) || LiesUnder(from, to);
}

// Binds `temporary` beside the destination, under a name no entry has, through the
// destination's own handler (so it can be renamed into place).
bool BindTemporaryBeside(FileSystemEntry& destination, FileSystemEntry& temporary)
{
    static std::atomic<uint32_t> s_Counter{0};
    // Trailing slashes are dropped so that "/a/b/" gives a name beside the folder, not inside it.
    // A lone "/" is kept.
    size_t length = std::strlen(destination.path);
    while (length > 1 && destination.path[length - 1] == '/')
        --length;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt)
    {
        // The assignment copies the binding, and the path is then overwritten directly, so no
        // lookup can pick another handler for the temporary name.
        temporary = destination;
        // The process id separates processes, and the counter separates threads and attempts.
        // Relaxed order is enough because only distinct numbers matter.
        const int written = std::snprintf(temporary.path, sizeof(temporary.path), "%.*s.kavri-copy-%d-%u",
                                          static_cast<int>(length), destination.path, static_cast<int>(getpid()),
                                          s_Counter.fetch_add(1, std::memory_order_relaxed));
        // snprintf returns the length the full name needs, so a result above 1039 means the name
        // was cut.
        if (written < 0 || written > kFileSystemMaxPathLength)
        {
            destination.lastError = ENAMETOOLONG;
            return false;
        }
        if (!temporary.Exists())
            return true;
    }
    destination.lastError = EEXIST;
    return false;
}

// Streams the open source into a new file at `destination`, 64 KiB at a time.
bool StreamFile(FileAccessor& source, FileSystemEntry& destination)
{
    FileAccessor writer;
    if (!writer.Open(destination, kWritePermission))
    {
        destination.lastError = writer.GetEntry().lastError;
        return false;
    }
    const uint64_t size = source.Size();
    uint64_t total = 0;
    bool ok = true;
    // An empty source needs no buffer: opening the writer has already made the file, and 0 of 0
    // bytes counts as complete.
    if (size != 0)
    {
        const uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
        void* buffer = KAVRI_MALLOC(kMemTempAlloc, chunk);
        // A file of 150000 bytes goes in pieces of 65536, 65536 and 18928. A short read is fine,
        // since the next round asks for what is left.
        while (total < size)
        {
            const uint64_t wanted = size - total < chunk ? size - total : chunk;
            uint64_t got = 0;
            // Leaving here keeps ok true; the failure shows in the return value because total is
            // below size.
            if (!source.Read(wanted, buffer, &got) || got == 0)
                break;
            uint64_t written = 0;
            if (!writer.Write(got, buffer, &written) || written != got)
            {
                ok = false;
                break;
            }
            total += got;
        }
        KAVRI_FREE(kMemTempAlloc, buffer);
    }
    // A failed close makes the copy fail even when all bytes were accepted.
    const bool closed = writer.Close();
    if (!closed)
        destination.lastError = writer.GetEntry().lastError;
    return ok && closed && total == size;
}

bool CopyFile(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Open the source first: nothing at the destination is touched for a source that cannot be read.
    FileAccessor reader;
    if (!reader.Open(source, kReadPermission))
    {
        source.lastError = reader.GetEntry().lastError;
        return false;
    }

    FileSystemEntry temporary;
    if (!BindTemporaryBeside(destination, temporary))
        return false;

    const bool sameHandler = source.handler == destination.handler && source.impl == destination.impl;
    // The handler's own Copy does not use the reader, which then served to prove that the source
    // can be opened.
    const bool written = sameHandler ? source.handler->Copy(source, temporary) : StreamFile(reader, temporary);
    reader.Close();

    FileSystemHandler* handler = destination.handler;
    bool placed = written;
    // A directory at the destination is replaced too, but only now that the copy is complete.
    if (placed && handler->IsDirectory(destination) && handler->Exists(destination))
        placed = handler->Delete(destination, true);
    // An existing file at the destination is not deleted first; replacing it is left to the
    // handler's Move.
    placed = placed && handler->Move(temporary, destination);
    if (!placed)
    {
        // The caller sees the destination and not the temporary entry, so the error is carried
        // over before the temporary is removed.
        if (temporary.lastError != 0)
            destination.lastError = temporary.lastError;
        handler->Delete(temporary, false);
    }
    return placed;
}
}

bool FileSystemEntry::CopyTo(FileSystemEntry& destination)
{
    if (!IsBound() || !destination.IsBound())
        return false;
    if (CopyWouldOverlap(*this, destination))
    {
        destination.lastError = EINVAL;
        return false;
    }

    // Anything the handler does not call a directory is copied as a file, so a missing source
    // fails when it is opened.
    if (!IsDirectory())
        return CopyFile(*this, destination);

    FileEntryInfoList listing;
    // The listing covers one level with nothing filtered, and the recursion below handles the
    // subfolders. It is taken before the destination is deleted, so a source that cannot be listed
    // leaves the destination alone.
    if (!handler->Enumerate(*this, listing, false, nullptr, 0))
        return false;
    destination.handler->Delete(destination, true);
    destination.CreateDirectory();
    for (const FileEntryInfo& info : listing)
    {
        FileSystemEntry from(info.path);
        // Copying "/a" to "/b" sends "/a/x" to "/b/x". A joined path that is too long leaves this
        // entry unbound with ENAMETOOLONG, which makes the copy fail and is reported below.
        FileSystemEntry to(AppendPathName(destination.path, LastPathComponentOf(info.path)));
        // The first failure ends the copy, and entries copied before it stay at the destination.
        if (!from.CopyTo(to))
        {
            destination.lastError = to.lastError != 0 ? to.lastError : from.lastError;
            return false;
        }
    }
    return true;
}

bool FileSystemEntry::MoveTo(FileSystemEntry& destination)
{
    if (!IsBound() || !destination.IsBound())
        return false;
    // A move the handler cannot do is no error yet; it falls through to the copy.
    if (handler == destination.handler && impl == destination.impl && handler->Move(*this, destination))
        return true;
    if (!CopyTo(destination))
        return false;
    // If this deletion fails, the result is false although the complete copy stays at the
    // destination.
    return Delete(true);
}
