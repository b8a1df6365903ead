/*
 * Routes each path to a handler and keeps the one instance that does the routing. Enumerate,
 * Delete and CreateDirectoryRecursive build a temporary FileSystemEntry, whose binding comes back
 * into FindHandler through the lookup that CreateFileSystem installs, so they depend on that
 * lookup being set. The current directory lives in a static buffer beside the instance pointer, so
 * it can be read and set without an instance.
 */
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/MoveThroughFileSystem.h"

namespace
{
FileSystem* s_FileSystem = nullptr;
// The folder relative local paths resolve against; empty until the player sets it.
char s_CurrentDirectory[kFileSystemPathBufferSize] = {};
}

// The mounted list starts empty, so FindHandler answers with the local handler until something is
// mounted.
FileSystem::FileSystem() : local(nullptr), memory(nullptr), mounted(kMemFile)
{
    local = KAVRI_NEW(LocalFileSystemHandler, kMemFile)();
    memory = KAVRI_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    // The list may still point at the memory handler, so it is emptied first. Other mounted
    // handlers are not deleted here; they stay with whoever added them.
    mounted.clear();
    KAVRI_DELETE(memory, kMemFile);
    KAVRI_DELETE(local, kMemFile);
}

FileSystemHandler* FileSystem::FindHandler(const char* path) const
{
    // The test reads i before lowering it: with three handlers the body sees 2, 1, 0, and an empty
    // list skips the loop without the unsigned index wrapping into it.
    for (size_t i = mounted.size(); i-- > 0;)
    {
        if (mounted[i]->ClaimsPath(path))
            return mounted[i];
    }
    return local;
}

void FileSystem::AddHandler(FileSystemHandler* handler)
{
    if (handler != nullptr)
        mounted.push_back(handler);
}

void FileSystem::RemoveHandler(FileSystemHandler* handler)
{
    // The remaining handlers keep their relative order, which FindHandler's priority rests on. A
    // handler that is not mounted changes nothing.
    mounted.erase(std::remove(mounted.begin(), mounted.end(), handler), mounted.end());
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    // A repeated call also leaves the position alone: the memory handler does not move ahead of
    // handlers mounted after it.
    if (std::find(mounted.begin(), mounted.end(), memory) == mounted.end())
        mounted.push_back(memory);
    return memory;
}

void FileSystem::UnmountMemoryFileSystemIfEmpty(const FileSystemHandler* handler)
{
    if (handler == memory && memory->IsEmpty())
        RemoveHandler(memory);
}

bool FileSystem::IsAbsolute(std::string_view path) const
{
    // A view need not end in a zero, and the handlers take C strings, hence the copy.
    const KavriStr text(path);
    for (FileSystemHandler* handler : mounted)
    {
        if (handler->IsAbsolute(text.c_str()))
            return true;
    }
    return local->IsAbsolute(text.c_str());
}

KavriStr FileSystem::ToAbsolute(std::string_view path) const
{
    KavriStr text(path);
    for (FileSystemHandler* handler : mounted)
    {
        if (handler->IsAbsolute(text.c_str()))
            return text;
    }
    return local->ToAbsolute(text.c_str());
}

bool FileSystem::Enumerate(std::string_view path, FileEntryInfoList& listing, bool recursive, uint32_t listingFlags)
{
    FileSystemEntry entry(path);
    return entry.IsBound() && entry.handler->Enumerate(entry, listing, recursive, nullptr, listingFlags);
}

bool FileSystem::Delete(std::string_view path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::CreateDirectoryRecursive(std::string_view path)
{
    KavriStr text(path);
    ConvertBackslashesToSlashes(text.data());
    PathComponents parts = SplitString(text.data(), text.size(), '/');
    if (IsAbsolute(text))
    {
        // When the parents exist, one call is enough. If it fails, the walk below starts from the
        // first level.
        FileSystemEntry whole(text);
        if (whole.CreateDirectory())
            return whole.IsDirectoryAndExists();
        if (!text.empty() && text[0] == '/')
            parts.insert(parts.begin(), KavriStr("/"));
    }

    // Each level in turn; a level that exists already simply fails to be created.
    KavriStr prefix;
    // "/a/b" is tried as "/", "/a" and "/a/b". The separator is added only where the prefix lacks
    // one, so the root does not become "//".
    for (const KavriStr& part : parts)
    {
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        prefix += part;
        FileSystemEntry level(prefix);
        level.CreateDirectory();
    }
    // The results of the single steps are ignored, so this check alone decides the answer.
    FileSystemEntry result(text);
    return result.IsDirectoryAndExists();
}

KavriStr FileSystem::GetCurrentDirectory() { return KavriStr(s_CurrentDirectory); }

KavriStr FileSystem::SetCurrentDirectory(std::string_view path)
{
    KavriStr previous(s_CurrentDirectory);
    // The longest accepted path has 1039 characters, which puts its terminating zero in the
    // buffer's last byte, index 1039. The previous value is returned for a refused path too.
    if (path.size() <= kFileSystemMaxPathLength)
    {
        if (!path.empty()) // an empty view may carry a null pointer
            path.copy(s_CurrentDirectory, path.size());
        s_CurrentDirectory[path.size()] = '\0';
    }
    return previous;
}

KavriStr FileSystem::GetApplicationPath()
{
    return s_FileSystem != nullptr ? s_FileSystem->local->ApplicationPath() : KavriStr();
}

KavriStr FileSystem::GetApplicationFolder()
{
    return s_FileSystem != nullptr ? s_FileSystem->local->ApplicationFolder() : KavriStr();
}

KavriStr FileSystem::GetLastErrorText()
{
    return s_FileSystem != nullptr ? s_FileSystem->local->LastErrorText() : KavriStr();
}

void CreateFileSystem()
{
    if (s_FileSystem != nullptr)
        return;
    s_FileSystem = KAVRI_NEW(FileSystem, kMemFile)();
    // From here on, new entries bind through the instance.
    SetHandlerLookup(s_FileSystem);
    InstallMoveThroughFileSystem();
}

void DestroyFileSystem()
{
    if (s_FileSystem == nullptr)
        return;
    RemoveMoveThroughFileSystem();
    // Readers may outlive the file system; their files must close while the handlers exist.
    CloseAllArchiveStorageReaderFiles();
    KAVRI_DELETE(s_FileSystem, kMemFile);
    // With the pointer cleared, a later CreateFileSystem builds a new instance.
    s_FileSystem = nullptr;
    SetHandlerLookup(nullptr);
}

bool IsFileSystemCreated() { return s_FileSystem != nullptr; }

FileSystem& GetFileSystem() { return *s_FileSystem; }
