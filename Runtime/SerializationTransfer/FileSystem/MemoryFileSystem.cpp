/*
 * Holds a whole directory tree in one sorted map from normalised path to node, where a node
 * without data is a directory and the empty key is the root. Each operation turns its path into a
 * key, then looks up or changes the map under the file system's mutex. Opening hands the entry a
 * handle that shares the node's data and marks the node as open; closing deletes the handle first
 * and then clears the mark if no other handle remains. Where both locks are needed, the file
 * system's mutex is taken before the data's.
 */
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"

#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFile.h"
#include "Runtime/SerializationTransfer/FileSystem/PathPrefix.h"

namespace
{
MemoryFileData* NewFileData() { return KAVRI_NEW(MemoryFileData, kMemFile)(kMemFile); }

}

MemoryFileSystem::MemoryFileSystem(const char* givenPrefix) : prefix(givenPrefix)
{
    // The separator is dropped here because the code that builds full paths adds prefix + "/"
    // itself.
    if (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    // Delete and Move refuse the empty key, so this node stays for the life of the object; IsEmpty
    // counts on that when it compares the size with 1.
    nodes.emplace(KavriStr(), MemoryFileNode()); // the root directory
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : nodes)
        ReleaseNode(item.second);
}

void MemoryFileSystem::ReleaseNode(MemoryFileNode& node)
{
    // Drops only the node's own reference. Handles that are still open keep the contents alive
    // through theirs.
    if (node.data != nullptr)
        node.data->Release();
    node.data = nullptr;
}

bool MemoryFileSystem::IsInside(const KavriStr& key, const KavriStr& directoryKey)
{
    if (directoryKey.empty())
        return !key.empty();
    // The separator check keeps siblings apart: "ab/c" begins with "a" but is not inside it. The
    // size test demands at least one character after the slash, and makes the index valid.
    return key.size() > directoryKey.size() + 1 && HasPrefix(key, directoryKey) && key[directoryKey.size()] == '/';
}

// Gives the map key for a path, with or without the prefix: "\Dir\A.TXT/" becomes "dir/a.txt".
// Lookups therefore ignore ASCII case and the kind of slash. Doubled slashes in the middle are not
// merged, and a null path gives the root's key.
KavriStr MemoryFileSystem::KeyOf(const char* path) const
{
    const char* text = path != nullptr ? path : "";
    if (PathBeginsWith(text, prefix))
        text += prefix.size();
    while (*text == '/' || *text == '\\')
        ++text;
    KavriStr key(text);
    for (char& c : key)
        c = c == '\\' ? '/' : ToLowerASCII(c);
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

// --- Paths ---------------------------------------------------------------------------------

bool MemoryFileSystem::ClaimsPath(const char* path) const { return PathBeginsWith(path, prefix); }

bool MemoryFileSystem::IsAbsolute(const char* path) const { return PathBeginsWith(path, prefix); }

KavriStr MemoryFileSystem::ToAbsolute(const char* path) const
{
    if (IsAbsolute(path))
        return KavriStr(path);
    return AppendPathName(prefix + "/", path != nullptr ? path : "");
}

bool MemoryFileSystem::GetParentDirectory(const char* path, KavriStr& parent) const
{
    // The parent is filled in even when the result is false; the result only tells whether a node
    // exists under that path.
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    const KavriStr key = KeyOf(parent.c_str());
    EngineMutex::AutoLock lock(mutex);
    return nodes.find(key) != nodes.end();
}

// --- Nodes ---------------------------------------------------------------------------------

bool MemoryFileSystem::Exists(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    return nodes.find(key) != nodes.end();
}

bool MemoryFileSystem::IsDirectory(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    NodeMap::const_iterator found = nodes.find(key);
    return found != nodes.end() && found->second.data == nullptr;
}

bool MemoryFileSystem::IsLocked(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    NodeMap::const_iterator found = nodes.find(key);
    // Only a node opened for writing counts as locked; open readers do not.
    return found != nodes.end() && found->second.data != nullptr && found->second.state == kOpenForWriting;
}

uint64_t MemoryFileSystem::SizeOfClosedEntry(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    NodeMap::const_iterator found = nodes.find(key);
    // Directories and missing paths both report 0.
    return found != nodes.end() && found->second.data != nullptr ? found->second.data->Size() : 0;
}

bool MemoryFileSystem::CreateAsFile(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    // An existing file or directory is left untouched and makes the call fail.
    if (nodes.find(key) != nodes.end())
        return false;
    MemoryFileNode node;
    node.data = NewFileData();
    nodes.emplace(key, node);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileSystemEntry& entry)
{
    const KavriStr key = KeyOf(entry.path);
    EngineMutex::AutoLock lock(mutex);
    // emplace inserts nothing when the key is taken, so an existing directory also gives false.
    return nodes.emplace(key, MemoryFileNode()).second;
}

bool MemoryFileSystem::IsEmpty()
{
    EngineMutex::AutoLock lock(mutex);
    return nodes.size() == 1;
}

// --- Opening and closing -------------------------------------------------------------------

bool MemoryFileSystem::Open(FileSystemEntry& entry, FilePermission permission, uint32_t)
{
    // An entry that is already open succeeds at once and keeps its present handle, whatever
    // permission is asked for now.
    if (entry.data != nullptr)
        return true;
    const KavriStr key = KeyOf(entry.path);
    MemoryFile* file = nullptr;
    {
        EngineMutex::AutoLock lock(mutex);
        NodeMap::iterator found = nodes.find(key);
        if (permission == kReadPermission)
        {
            // Several readers may share a node, but a node being written cannot be opened for
            // reading. A missing path is not created in this branch.
            if (found != nodes.end() && found->second.state != kOpenForWriting)
            {
                MemoryFileNode& node = found->second;
                node.state = kOpenForReading;
                if (node.data != nullptr)
                {
                    file = KAVRI_NEW(MemoryFile, kMemFile)(node.data, permission);
                }
                else
                {
                    // A directory opens as an empty file of its own.
                    MemoryFileData* empty = NewFileData();
                    file = KAVRI_NEW(MemoryFile, kMemFile)(empty, permission);
                    // The handle took its own reference, so dropping the creating one leaves the
                    // handle as sole owner and its deletion frees the data.
                    empty->Release();
                }
            }
        }
        else if (permission == kWritePermission || permission == kReadWritePermission ||
                 permission == kAppendPermission)
        {
            // The three writing permissions create a missing file, including append and
            // read-write.
            if (found == nodes.end())
            {
                MemoryFileNode node;
                node.data = NewFileData();
                found = nodes.emplace(key, node).first;
            }
            MemoryFileNode& node = found->second;
            // A directory or a node that already has a writer leaves file null, and the open
            // fails. Existing readers do not prevent it.
            if (node.data != nullptr && node.state != kOpenForWriting)
            {
                node.state = kOpenForWriting;
                file = KAVRI_NEW(MemoryFile, kMemFile)(node.data, permission);
                // Only plain writing empties the file; read-write keeps the contents and starts at
                // position 0.
                if (permission == kWritePermission)
                    file->SetLength(0);
                if (permission == kAppendPermission && !file->Seek(0, kEnd))
                    file->Close(); // holds no data now, so the open fails below
            }
        }
    }

    if (file != nullptr && file->Open())
    {
        entry.data = file;
        entry.handler = this;
        entry.impl = this;
        entry.lastError = 0;
        return true;
    }
    // The handle must go before the node is checked, because its reference would make the node
    // look in use. Afterwards the pointer serves only as a sign that this call had marked the
    // node; without a handle no state was changed.
    KAVRI_DELETE(file, kMemFile);
    if (file != nullptr)
        CloseNodeUnlessInUse(key);
    entry.lastError = -1;
    return false;
}

bool MemoryFileSystem::Close(FileSystemEntry& entry)
{
    MemoryFile* file = static_cast<MemoryFile*>(entry.data);
    if (file == nullptr)
        return false;
    KAVRI_DELETE(file, kMemFile);
    entry.data = nullptr;
    entry.lastError = 0;

    // The key is worked out again from the entry's path, so the path must still name the same node
    // as when it was opened. The handle's reference is already gone by now.
    CloseNodeUnlessInUse(KeyOf(entry.path));
    return true;
}

void MemoryFileSystem::CloseNodeUnlessInUse(const KavriStr& key)
{
    EngineMutex::AutoLock lock(mutex);
    NodeMap::iterator found = nodes.find(key);
    // A count of 1 means that only the node itself still refers to the data. A directory has no
    // count to consult, so the first close resets its state even if other handles on it remain.
    if (found != nodes.end() && (found->second.data == nullptr || found->second.data->GetRefCount() == 1))
        found->second.state = kClosed;
}

// --- Deleting, copying, moving and listing -------------------------------------------------

bool MemoryFileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    const KavriStr key = KeyOf(entry.path);
    if (key.empty())
        return false; // the root stays
    EngineMutex::AutoLock lock(mutex);
    NodeMap::iterator found = nodes.find(key);
    if (found == nodes.end())
        return false;
    if (found->second.data == nullptr)
    {
        // The contents are found by the prefix with its slash, since they need not follow the
        // directory's own key directly: "a.txt" sorts between "a" and "a/b". The range never
        // includes the directory itself, so found stays outside it.
        const KavriStr inside = key + "/";
        NodeMap::iterator first = nodes.lower_bound(inside);
        NodeMap::iterator last = first;
        while (last != nodes.end() && HasPrefix(last->first, inside))
            ++last;
        // Refuses before anything is released, so a directory that is not empty remains whole.
        if (first != last && !recursive)
            return false;
        // Open state is not consulted. Handles on deleted files go on working with their contents,
        // which no path leads to any more.
        for (NodeMap::iterator it = first; it != last; ++it)
            ReleaseNode(it->second);
        nodes.erase(first, last);
    }
    ReleaseNode(found->second);
    nodes.erase(found);
    return true;
}

namespace
{
bool BindMemoryEntry(FileSystemHandler& handler, FileSystemEntry& entry, const KavriStr& path)
{
    // The entry is reset first, so it comes back blank and unbound when the path is too long.
    entry = FileSystemEntry();
    if (path.size() > kFileSystemMaxPathLength)
        return false;
    // The extra byte copies the terminating zero, so the path buffer needs room for
    // kFileSystemMaxPathLength + 1 bytes.
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    handler.Bind(entry);
    return true;
}
}

bool MemoryFileSystem::Canonicalize(FileSystemEntry& entry, FileSystemEntry& canonical)
{
    // Works on the text alone: the result is the prefix, a slash and the lower-case key, and the
    // path need not exist.
    return BindMemoryEntry(*this, canonical, prefix + "/" + KeyOf(entry.path));
}

bool MemoryFileSystem::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    const KavriStr from = KeyOf(source.path);
    const KavriStr to = KeyOf(destination.path);
    EngineMutex::AutoLock lock(mutex);
    NodeMap::iterator found = nodes.find(from);
    // Copies single files only. A source open for writing is refused, as is a destination that
    // already exists, even as a directory.
    if (found == nodes.end() || found->second.data == nullptr || found->second.state == kOpenForWriting ||
        nodes.find(to) != nodes.end())
        return false;

    MemoryFileNode copy;
    copy.data = NewFileData();
    MemoryFileData* original = found->second.data;
    const uint64_t size = original->Size();
    // Lock keeps the source's mutex held while the bytes are copied. It gives null for an empty
    // file, which skips the write, but Unlock must still follow to release the mutex.
    const uint8_t* view = original->Lock();
    if (size != 0)
        copy.data->Write(0, size, view);
    original->Unlock(view);
    nodes.emplace(to, copy);
    return true;
}

bool MemoryFileSystem::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    const KavriStr from = KeyOf(source.path);
    const KavriStr to = KeyOf(destination.path);
    if (from.empty() || to.empty())
        return false;
    // Paths that differ only in case or slashes share a key, so there is nothing to move; only
    // existence is reported.
    if (from == to)
        return Exists(source);
    EngineMutex::AutoLock lock(mutex);
    NodeMap::iterator found = nodes.find(from);
    if (found == nodes.end() || found->second.state == kOpenForWriting)
        return false;
    const bool isDirectory = found->second.data == nullptr;
    // Moving "a" to "a/b" would place the directory inside itself, so it is refused before any
    // change.
    if (isDirectory && IsInside(to, from))
        return false;

    NodeMap::iterator existing = nodes.find(to);
    if (existing != nodes.end())
    {
        // Only a file may replace something, and only a file that is not open for writing. Readers
        // of the replaced file keep its old contents.
        if (isDirectory || existing->second.data == nullptr || existing->second.state == kOpenForWriting)
            return false;
        ReleaseNode(existing->second);
        nodes.erase(existing);
    }

    // Take the node (and everything inside a directory) out and put it back under the new key.
    const KavriStr inside = from + "/";
    // The new nodes are collected apart so that the range being walked does not change underneath.
    // Data pointers pass over with their references, so no Retain or Release is called.
    NodeMap moved;
    moved.emplace(to, found->second);
    nodes.erase(found);
    if (isDirectory)
    {
        NodeMap::iterator first = nodes.lower_bound(inside);
        NodeMap::iterator last = first;
        // Moving "a" to "b" turns "a/x/y" into "b/x/y": the first two characters, "a/", are cut
        // off and "b/" is put in front. Each node keeps its open state.
        for (; last != nodes.end() && HasPrefix(last->first, inside); ++last)
            moved.emplace(to + "/" + last->first.substr(inside.size()), last->second);
        nodes.erase(first, last);
    }
    nodes.insert(moved.begin(), moved.end());
    return true;
}

bool MemoryFileSystem::Enumerate(FileSystemEntry& entry, FileEntryInfoList& listing, bool recursive, void*,
                                 uint32_t listingFlags)
{
    const KavriStr key = KeyOf(entry.path);
    // Listed paths follow the caller's form: they carry the prefix only if the given path did. The
    // names themselves come from the keys and so are in lower case.
    const bool withPrefix = PathBeginsWith(entry.path, prefix);
    EngineMutex::AutoLock lock(mutex);
    if (nodes.find(key) == nodes.end())
        return false;
    const KavriStr inside = key.empty() ? KavriStr() : key + "/";
    for (NodeMap::const_iterator it = nodes.lower_bound(inside); it != nodes.end() && HasPrefix(it->first, inside);
         ++it)
    {
        if (it->first.empty())
            continue; // the root itself
        // A further slash after the directory's part means a deeper level. Listing "a" keeps "a/b"
        // but skips "a/b/c", whose next slash is at index 3.
        if (!recursive && it->first.find('/', inside.size()) != KavriStr::npos)
            continue;
        const KavriStr path = withPrefix ? prefix + "/" + it->first : it->first;
        AppendFileEntryInfo(listing, path, it->second.data == nullptr, false, false, 0, listingFlags);
    }
    return true;
}
