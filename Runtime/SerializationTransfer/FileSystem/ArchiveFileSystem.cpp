/*
 * Turns paths under one prefix into keys of a single sorted map, where the nodes of all mounted
 * archives stand side by side. Each lookup begins with KeyOf, and Find then tells files, flagged
 * directories and directories implied by longer keys apart. Open hands a node and its reader to a
 * new ArchiveFile, which the entry carries until Close deletes it. AddArchive fills the map and
 * RemoveArchive takes the keys out again, both under the one lock, so a lookup never sees an
 * archive half mounted.
 */
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>
#include <set>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFile.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/PathPrefix.h"

ArchiveFileSystem::ArchiveFileSystem(const char* prefix) : m_Prefix(prefix), m_Readers(kMemFile)
{
    // Without its slash the prefix also matches a bare "archive:", which KeyOf turns into the
    // empty root key.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem() {}

KavriStr ArchiveFileSystem::KeyOf(const char* path) const
{
    // A null path reads as an empty one and so names the root.
    const char* text = path != nullptr ? path : "";
    if (PathBeginsWith(text, m_Prefix))
        text += m_Prefix.size();
    // Only one slash goes: "archive:/CAB-1/a.asset" becomes "CAB-1/a.asset", while a second
    // leading slash would stay part of the key.
    if (*text == '/')
        ++text;
    return KavriStr(text);
}

// --- Paths ---------------------------------------------------------------------------------

bool ArchiveFileSystem::ClaimsPath(const char* path) const { return PathBeginsWith(path, m_Prefix); }

bool ArchiveFileSystem::IsAbsolute(const char* path) const { return PathBeginsWith(path, m_Prefix); }

KavriStr ArchiveFileSystem::ToAbsolute(const char* path) const
{
    if (IsAbsolute(path))
        return KavriStr(path);
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, KavriStr& parent) const
{
    // The parent is written before the lookup, so the caller gets it even when the answer is
    // false.
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    const KavriStr key = KeyOf(parent.c_str());
    EngineMutex::AutoLock lock(m_Lock);
    bool isDirectory = false;
    return Find(key, nullptr, &isDirectory) && isDirectory;
}

// --- Lookups -------------------------------------------------------------------------------

bool ArchiveFileSystem::Find(const KavriStr& key, const MountedNode** found, bool* isDirectory) const
{
    // Stays null for the root and for a directory that only longer keys imply, so a true result
    // does not promise a node.
    if (found != nullptr)
        *found = nullptr;
    if (key.empty())
    {
        *isDirectory = true; // the root
        return true;
    }
    FileMap::const_iterator it = m_Files.find(key);
    if (it != m_Files.end())
    {
        if (found != nullptr)
            *found = &it->second;
        *isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        return true;
    }
    // A directory that only the paths of its files name.
    const KavriStr inside = key + "/";
    // Keys sharing a prefix sit together in the sorted map, so the first key not below "CAB-1/"
    // settles the question. The slash matters: without it "CAB-10/b" would make "CAB-1" a
    // directory.
    it = m_Files.lower_bound(inside);
    *isDirectory = it != m_Files.end() && HasPrefix(it->first, inside);
    return *isDirectory;
}

bool ArchiveFileSystem::Exists(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(m_Lock);
    bool isDirectory = false;
    return Find(key, nullptr, &isDirectory);
}

bool ArchiveFileSystem::IsDirectory(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(m_Lock);
    bool isDirectory = false;
    return Find(key, nullptr, &isDirectory) && isDirectory;
}

uint64_t ArchiveFileSystem::SizeOfClosedEntry(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(m_Lock);
    // Only a key that is in the map has a size; the root, implied directories and unknown paths
    // all give 0.
    FileMap::const_iterator it = m_Files.find(key);
    return it != m_Files.end() ? it->second.node->size : 0;
}

// --- Opening and closing -------------------------------------------------------------------

bool ArchiveFileSystem::Open(FileSystemEntry& entry, FilePermission permission, uint32_t)
{
    // An entry that is already open keeps its file, and the call only answers whether reading was
    // asked for.
    if (entry.data != nullptr)
        return permission == kReadPermission;
    const KavriStr key = KeyOf(entry.path);
    ArchiveFile* file = nullptr;
    {
        // Held until the ArchiveFile is built, because an unmount on another thread could
        // otherwise erase the map entry behind `it`.
        EngineMutex::AutoLock lock(m_Lock);
        FileMap::const_iterator it = m_Files.find(key);
        if (it == m_Files.end())
        {
            if (permission == kReadPermission)
                entry.lastError = -1;
            return false; // nothing there to refuse: any other permission fails quietly
        }
        if (permission != kReadPermission || (it->second.node->flags & kArchiveNodeDirectory) != 0)
        {
            entry.lastError = -1;
            return false;
        }
        file = KAVRI_NEW(ArchiveFile, kMemFile)(*it->second.reader, *it->second.node);
    }
    if (!file->Open())
    {
        // The entry's data has not been set yet, so a failed open leaves nothing for Close to
        // find.
        KAVRI_DELETE(file, kMemFile);
        entry.lastError = -1;
        return false;
    }
    // Stored as the base class pointer; Close casts what GetOpenedFile returns back down to
    // ArchiveFile.
    entry.data = static_cast<OpenedFile*>(file);
    entry.handler = this;
    entry.impl = this;
    entry.lastError = 0;
    return true;
}

bool ArchiveFileSystem::Close(FileSystemEntry& entry)
{
    ArchiveFile* file = static_cast<ArchiveFile*>(GetOpenedFile(entry));
    if (file == nullptr)
        return false;
    file->Close();
    KAVRI_DELETE(file, kMemFile);
    // Open takes non-null data as a sign of an open file, so this must be cleared before the entry
    // can be opened again.
    entry.data = nullptr;
    entry.lastError = 0;
    return true;
}

// --- Listing -------------------------------------------------------------------------------

bool ArchiveFileSystem::Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void*,
                                  uint32_t listingFlags)
{
    KavriStr key = KeyOf(entry.path);
    // With the slash left on, Find would search for keys inside "CAB-1//" and miss the directory.
    while (!key.empty() && (key.back() == '/' || key.back() == '\\'))
        key.pop_back();
    // Results take the form of the question: "archive:/CAB-1" lists "archive:/CAB-1/a.asset",
    // while "CAB-1" lists "CAB-1/a.asset".
    const bool withPrefix = PathBeginsWith(entry.path, m_Prefix);
    const KavriStr shownPrefix = m_Prefix + "/";

    EngineMutex::AutoLock lock(m_Lock);
    bool isDirectory = false;
    if (!Find(key, nullptr, &isDirectory) || !isDirectory)
        return false;

    // Directories are listed once each, before their first file, whether a node names them or
    // only the paths inside them do.
    std::set<KavriStr> listed;
    auto list = [&](const KavriStr& listedKey, bool directory) {
        if (!listed.insert(listedKey).second)
            return;
        AppendFileEntryInfo(listing, withPrefix ? shownPrefix + listedKey : listedKey, directory, false, false, 0,
                            listingFlags);
    };

    // For the root this is empty, so the walk below starts at the first key and every key matches.
    const KavriStr inside = key.empty() ? KavriStr() : key + "/";
    for (FileMap::const_iterator it = m_Files.lower_bound(inside); it != m_Files.end() && HasPrefix(it->first, inside);
         ++it)
    {
        const KavriStr& itemKey = it->first;
        if (itemKey.size() == inside.size())
            continue; // the listed directory itself
        // Each further slash ends a directory name. Listing "CAB-1" recursively, the key
        // "CAB-1/x/y/b.asset" yields "CAB-1/x" and then "CAB-1/x/y"; without recursion the loop
        // stops after "CAB-1/x".
        for (size_t slash = itemKey.find('/', inside.size()); slash != KavriStr::npos;
             slash = itemKey.find('/', slash + 1))
        {
            // A slash right at the start would end an empty name, which is not listed.
            if (slash > inside.size())
                list(itemKey.substr(0, slash), true);
            if (!recursive)
                break;
        }
        // A deeper item is represented by its topmost directory, which the loop above has just
        // listed.
        if (!recursive && itemKey.find('/', inside.size()) != KavriStr::npos)
            continue;
        list(itemKey, (it->second.node->flags & kArchiveNodeDirectory) != 0);
    }
    return true;
}

// --- Mounting ------------------------------------------------------------------------------

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    if (reader == nullptr)
        return true;
    EngineMutex::AutoLock lock(m_Lock);
    m_Readers.push_back(reader);
    // The map keeps the address of each node inside the reader, and RemoveArchive rebuilds the
    // keys from GetName. While mounted, a reader must therefore neither change its name nor parse
    // again, since ParseHeader clears the nodes.
    for (const ArchiveNode& node : reader->GetNodes())
        m_Files[reader->GetName() + node.path] = MountedNode{reader, &node};
    return true;
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    {
        EngineMutex::AutoLock lock(m_Lock);
        ArchiveStorageReader** found = std::find(m_Readers.begin(), m_Readers.end(), reader);
        // A reader that is not mounted has no keys here, so the cached files are left open.
        if (found == m_Readers.end())
            return true;
        for (const ArchiveNode& node : reader->GetNodes())
        {
            FileMap::iterator it = m_Files.find(reader->GetName() + node.path);
            if (it != m_Files.end() && it->second.reader == reader)
                m_Files.erase(it);
        }
        m_Readers.erase(found);
    }
    // The read thread keeps files open between commands, and its open files of this archive
    // point at the reader, which its owner may delete as soon as this returns. The files are
    // closed without the lock held: the thread may need it to finish a command queued before.
    // All cached files go, not only this archive's: an unmount is rare and a reopen is cheap,
    // while telling an archive's files apart by path would miss those reached by a redirect.
    if (AsyncReadManager* manager = GetAsyncReadManagerPtr())
        manager->ForceCloseAllFiles();
    return true;
}

// ArchiveRedirectFileSystem relies on this to choose between this handler and the local one, and
// to decide when to leave the handler list.
bool ArchiveFileSystem::HasArchives() const
{
    EngineMutex::AutoLock lock(m_Lock);
    return !m_Readers.empty();
}
