/*
 * Keeps the registry of serialized files and turns object references into instance IDs and back. A
 * path gets a fixed file index, which selects its stream entry and its two index tables;
 * GetStreamEntry opens the file on first need and BuildFileIndexTables fills the tables from its
 * external references. The remapper then pairs a global file index and local identifier with an
 * instance ID. The manager's lock guards this state, and the private helpers expect their caller
 * to hold it. CreatePersistentManager must run before the object hooks or GetPersistentManager are
 * used, since they dereference the single instance.
 */
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <climits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Serialization/PersistentManager/ActivationMap.h"
#include "Runtime/Serialization/PersistentManager/Remapper.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

bool EqualsCaseInsensitive(const KavriStr& a, const char* b) { return CompareCaseInsensitiveASCII(a.c_str(), b) == 0; }

bool LessCaseInsensitive(const KavriStr& a, const KavriStr& b)
{
    return CompareCaseInsensitiveASCII(a.c_str(), b.c_str()) < 0;
}

// Serialized files come from downloads and archives: the external references they list must
// not make the player open an arbitrary local file. Allowed are relative names inside the data
// folder (the file system's current directory) and the "archive:/" and "mem:/" spaces, with no
// ".." component anywhere.
bool IsSafeExternalPath(const KavriStr& path)
{
    if (path.empty())
        return false;
    // Backslashes become slashes in a copy, so that the component check below also finds ".." in a
    // path written with the other separator.
    KavriStr normalized = path;
    std::replace(normalized.begin(), normalized.end(), '\\', '/');
    size_t start = 0;
    if (BeginsWithCaseInsensitive(normalized.c_str(), "archive:/"))
        start = 9;
    else if (BeginsWithCaseInsensitive(normalized.c_str(), "mem:/"))
        start = 5;
    else if (normalized[0] == '/' || normalized.find(':') != KavriStr::npos)
        return false; // absolute, a drive letter or another device/scheme

    // Walks the path component by component from behind the prefix. For "data/../x" it compares
    // "data", then "..", and refuses the path. A whole component must match, so a name such as
    // "a..b" passes.
    size_t begin = start;
    while (begin <= normalized.size())
    {
        size_t end = normalized.find('/', begin);
        if (end == KavriStr::npos)
            end = normalized.size();
        if (normalized.compare(begin, end - begin, "..") == 0)
            return false;
        begin = end + 1;
    }
    return true;
}

// Deletes the images the entry owns and nulls the slots, so a second call does nothing. An opened
// SerializedFile was given the same pointers, so its stream must be released before this runs.
void FreeResourceImages(StreamEntry& entry)
{
    for (ResourceImage*& image : entry.resourceImages)
    {
        if (image != nullptr)
            KAVRI_DELETE(image, kMemResource);
        image = nullptr;
    }
}

// The persistent hooks of the object model.
Object* HookReadObject(int instanceID) { return GetPersistentManager().ReadObject(instanceID); }
bool HookIsObjectAvailable(int instanceID) { return GetPersistentManager().IsObjectAvailable(instanceID); }
void HookMakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    GetPersistentManager().MakeObjectUnpersistent(instanceID, mode);
}
Object* HookFindCompletedInActivationMap(int instanceID)
{
    return GetPersistentManager().FindCompletedInActivationMap(instanceID);
}
Object* HookFindObjectThreadSafe(int instanceID) { return GetPersistentManager().FindObjectThreadSafe(instanceID); }
} // namespace

// --- Small records ---

bool StreamEntry::IsDestroyed(int64_t localIdentifier) const
{
    // The list is allocated by the first AddDestroyed, so a null pointer means that nothing in
    // this file was destroyed. The binary search depends on the sorted order AddDestroyed keeps.
    if (destroyedObjects == nullptr)
        return false;
    return std::binary_search(destroyedObjects->begin(), destroyedObjects->end(), localIdentifier);
}

void StreamEntry::AddDestroyed(int64_t localIdentifier)
{
    if (destroyedObjects == nullptr)
        destroyedObjects = KAVRI_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemDynamicArray);
    // Kept sorted; objects are mostly destroyed in ascending order, which appends.
    auto at = std::lower_bound(destroyedObjects->begin(), destroyedObjects->end(), localIdentifier);
    // An identifier already in the list is not inserted again, so destroying the same object twice
    // leaves one entry.
    if (at == destroyedObjects->end() || *at != localIdentifier)
        destroyedObjects->insert(at, localIdentifier);
}

// The pairs stay sorted by key with one pair per key: an existing key gets the new value in place,
// a new one is inserted at its sorted position. Find relies on this order for its binary search.
void FileIndexRemap::Set(int32_t key, int32_t value)
{
    auto i = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                              [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (i != m_Pairs.end() && i->first == key)
    {
        i->second = value;
        return;
    }
    m_Pairs.insert(i, std::make_pair(key, value));
}

// On a miss value is left untouched, so the caller has to look at the result before using it.
bool FileIndexRemap::Find(int32_t key, int32_t& value) const
{
    auto i = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                              [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (i == m_Pairs.end() || i->first != key)
        return false;
    value = i->second;
    return true;
}

void LoadProgress::ItemProcessed()
{
    // The count is capped at total, so surplus calls cannot push the output beyond maximum. With
    // total 4 and maximum 0.8, the first item writes 0.8 * 1 / 4 = 0.2. A total of zero would
    // divide by zero and writes 1 instead.
    processed = std::min(processed + 1.0f, total);
    if (output != nullptr)
        *output = total == 0.0f ? 1.0f : maximum * processed / total;
}

// --- Construction ---

PersistentManager::PersistentManager(int options, int cacheCount)
    : m_Streams(kMemDynamicArray), m_Remapper(KAVRI_NEW(Remapper, kMemSerialization)()), m_ActiveReadFileIndex(-1),
      m_ActiveWriteFileIndex(-1), m_ActivationMap(KAVRI_NEW(ActivationMap, kMemSerialization)()), m_Options(options),
      m_CacheCount(cacheCount)
{
    // The instance is published by the constructor itself, which is why CreatePersistentManager
    // never assigns the pointer.
    s_PersistentManager = this;
}

// Streams are released before the resource images they were opened with. The manager's lock is
// given up before the object creation lock is taken for the leftover objects.
PersistentManager::~PersistentManager()
{
    m_Mutex.Lock();
    for (int i = 0; i < GetFileCount(); i++)
    {
        StreamEntry& entry = m_Streams[i];
        if (entry.destroyedObjects != nullptr)
            KAVRI_DELETE(entry.destroyedObjects, kMemSerialization);
        entry.destroyedObjects = nullptr;
        if (entry.stream != nullptr)
            entry.stream->Release();
        entry.stream = nullptr;
        FreeResourceImages(entry);
    }
    KAVRI_DELETE(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
    CleanupConverterTable();
    m_Mutex.Unlock();

    // Objects produced but never integrated are not in the instance-ID table; they go with the
    // manager.
    {
        AutoLockObjectCreation lock;
        for (auto& pair : m_ActivationMap->map)
        {
            // The activation map may still list objects that the instance-ID table also knows.
            // Those belong to the table's side and are left alone; deleting them here would leave
            // the table with dangling pointers.
            if (pair.second.object != nullptr && Object::IDToPointerNoThreadCheck(pair.first) != pair.second.object)
            {
                DetachObjectBeforeDelete(pair.second.object);
                DeleteDetachedObject(pair.second.object);
            }
        }
    }
    KAVRI_DELETE(m_ActivationMap, kMemSerialization);
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

// Grows the three arrays indexed by file index together, so that an index valid for one is valid
// for all. The push may reallocate m_Streams: a StreamEntry reference taken before a path is
// registered must be fetched again afterwards.
void PersistentManager::AddStreamEntry()
{
    m_Streams.push_back(StreamEntry());
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// --- Path registry ---

int PersistentManager::ExternalFileRefToFileIndex(const ExternalFileRef& ref, bool create)
{
    return PathToFileIndex(ref.pathName, create);
}

// The reference identifies the file by its path alone, with type and GUID at their defaults. That
// is enough for the way back, since ExternalFileRefToFileIndex looks at nothing but the path.
ExternalFileRef PersistentManager::FileIndexToExternalFileRef(int fileIndex) const
{
    ExternalFileRef ref;
    ref.pathName = FileIndexToPath(fileIndex);
    ref.type = 0;
    ref.guid = GUID();
    return ref;
}

void PersistentManager::SetPathRemap(const KavriStr& from, const KavriStr& to)
{
    PersistentManagerAutoLock lock(*this);
    // The remaps are sorted without regard to case, and RemapPath searches with the same
    // comparison. Changing it in one place would make the binary search miss entries.
    auto i = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), from,
                              [](const std::pair<KavriStr, KavriStr>& pair, const KavriStr& key) {
                                  return LessCaseInsensitive(pair.first, key);
                              });
    const bool present = i != m_PathRemaps.end() && EqualsCaseInsensitive(i->first, from.c_str());
    // An empty target removes the remap, and does nothing if there was none.
    if (to.empty())
    {
        if (present)
            m_PathRemaps.erase(i);
        return;
    }
    if (!present)
        m_PathRemaps.insert(i, std::make_pair(from, to));
}

// An explicit remap wins over the file system's own resolution. Without a remap the path is made
// absolute, or returned unchanged while no file system exists yet.
KavriStr PersistentManager::RemapPath(const KavriStr& path) const
{
    auto i = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path,
                              [](const std::pair<KavriStr, KavriStr>& pair, const KavriStr& key) {
                                  return LessCaseInsensitive(pair.first, key);
                              });
    if (i != m_PathRemaps.end() && EqualsCaseInsensitive(i->first, path.c_str()))
        return i->second;
    if (!IsFileSystemCreated())
        return path;
    return GetFileSystem().ToAbsolute(path);
}

// Neither registers the path nor opens the file: an unknown path gives index -1 and so false.
bool PersistentManager::IsFileLoaded(const KavriStr& path)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, false);
    return index >= 0 && m_Streams[index].stream != nullptr;
}

// Registers the path if needed and tries to open the file, so asking has side effects. The result
// is null if the file is missing or cannot be read. The entry keeps its own hold on the stream and
// gives it up when the entry is closed.
SerializedFile* PersistentManager::GetSerializedFile(const KavriStr& path)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, true);
    if (index < 0)
        return nullptr;
    return GetStreamEntry(index).stream;
}

// Opens the file of a valid index on first use; the caller holds the lock. The returned entry may
// have a null stream, which callers have to check. The reference lasts until another path is
// registered, because that can move the entries.
StreamEntry& PersistentManager::GetStreamEntry(int fileIndex)
{
    if (m_Streams[fileIndex].stream != nullptr || m_Streams[fileIndex].failedToOpen)
        return m_Streams[fileIndex];

    const KavriStr path = FileIndexToPath(fileIndex);
    if (path.empty())
        return m_Streams[fileIndex];
    const KavriStr remapped = RemapPath(path);
    // A missing file is not marked as failed, unlike one that exists but does not initialize. It
    // is looked for again on the next call, so a file that appears later is picked up.
    if (!IsFileCreated(remapped))
        return m_Streams[fileIndex];

    int options = 0;
    if (EqualsCaseInsensitive(path, "library/kavri default resources") ||
        EqualsCaseInsensitive(path, "library/kavri editor resources"))
        options = kBuiltinResourceFileOption;

    // This reference stays valid up to BuildFileIndexTables because nothing in between registers a
    // path. Slots 0 and 2 are the ones filled here, from the files beside the main one with "resG"
    // and "resS" appended; a slot whose file does not exist stays null.
    StreamEntry& entry = m_Streams[fileIndex];
    FreeResourceImages(entry);
    const KavriStr globalImage = AppendPathNameExtension(remapped, "resG");
    if (IsFileCreated(globalImage))
        entry.resourceImages[0] = KAVRI_NEW(ResourceImage, kMemResource)(globalImage, false);
    const KavriStr streamedImage = AppendPathNameExtension(remapped, "resS");
    if (IsFileCreated(streamedImage))
        entry.resourceImages[2] = KAVRI_NEW(ResourceImage, kMemResource)(streamedImage, true);
    ResourceImageGroup group;
    group.resourceImages[0] = entry.resourceImages[0];
    group.resourceImages[2] = entry.resourceImages[2];

    SerializedFile* file = KAVRI_NEW(SerializedFile, kMemSerialization)();
    if (!file->Init(remapped, group, kCacheBlockSize, 0, static_cast<TransferInstructionFlags>(options), 0,
                    SerializedFile::kWholeFile))
    {
        // The file goes first, then the images it was given. The failed mark makes later calls
        // return at once instead of parsing a broken file again, until CloseStreamEntry clears it.
        file->Release();
        FreeResourceImages(m_Streams[fileIndex]);
        m_Streams[fileIndex].failedToOpen = true;
        return m_Streams[fileIndex];
    }
    entry.stream = file;
    BuildFileIndexTables(fileIndex);
    // Building the tables may register new paths and so move the entries.
    return m_Streams[fileIndex];
}

// Fills both tables for a file just opened. Local index 0 is the file itself and its external
// references count from 1: with externals "a" and "b", "a" is local 1 and "b" is local 2. The
// entry is reached by index each time because registering an external path may move the array.
void PersistentManager::BuildFileIndexTables(int fileIndex)
{
    SerializedFile* file = m_Streams[fileIndex].stream;
    m_Streams[fileIndex].highestLocalIdentifier =
        std::max(m_Streams[fileIndex].highestLocalIdentifier, file->GetLastPathID());

    const ExternalFileRefArray& externals = file->GetExternals();
    for (size_t i = 0; i < externals.size(); i++)
    {
        const ExternalFileRef& external = externals[i];
        if (!IsSafeExternalPath(external.pathName))
        {
            DebugStringToFile(
                Format("The serialized file '%s' refers to the external file '%s', which lies outside the data "
                       "folder; references to it are ignored.",
                       FileIndexToPath(fileIndex).c_str(), external.pathName.c_str()),
                0, __FILE__, __LINE__, kError);
            // A refused reference still uses up its number, as the local index comes from the
            // position in the list. The objects' references to later externals therefore keep
            // their meaning, and those to this one resolve to 0.
            continue;
        }
        const int globalIndex = ExternalFileRefToFileIndex(external, true);
        if (globalIndex < 0)
            continue;
        const int localIndex = static_cast<int>(i) + 1;
        m_GlobalToLocal[fileIndex].Set(globalIndex, localIndex);
        m_LocalToGlobal[fileIndex].Set(localIndex, globalIndex);
    }
    // Set last, so that a file listing itself among its externals still maps to local index 0 when
    // written.
    m_GlobalToLocal[fileIndex].Set(fileIndex, 0);
    m_LocalToGlobal[fileIndex].Set(0, fileIndex);
}

// Opens a stream from an explicit file and byte range under the name pathName, where
// GetStreamEntry would open the whole file at the registered path. It fails if the name already
// has a stream, the file is missing, the range is invalid or the file does not initialize.
bool PersistentManager::LoadFileStream(const KavriStr& pathName, const KavriStr& filePath, int options,
                                       int64_t readOffset, int64_t endOffset)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(pathName, true);
    if (index < 0)
        return false;
    if (m_Streams[index].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(filePath))
        return false;
    if (readOffset < 0 || (endOffset >= 0 && endOffset < readOffset))
    {
        ErrorString(Format("LoadFileStream: invalid byte range [%lld, %lld) of '%s'.", (long long)readOffset,
                           (long long)endOffset, filePath.c_str()));
        return false;
    }

    SerializedFile* file = KAVRI_NEW(SerializedFile, kMemSerialization)();
    // The end is exclusive: offsets 100 and 300 give a size of 200. A negative end means no
    // explicit size.
    const size_t size = endOffset < 0 ? SerializedFile::kWholeFile : size_t(endOffset - readOffset);
    if (!file->Init(filePath, ResourceImageGroup(), kCacheBlockSize, 0, static_cast<TransferInstructionFlags>(options),
                    size_t(readOffset), size))
    {
        file->Release();
        return false;
    }
    file->SetExternalStream(true);
    m_Streams[index].stream = file;
    BuildFileIndexTables(index);
    // The set of external names has its own mutex, taken inside the manager's lock here and in the
    // unload methods. Keep that order: taking them the other way round could deadlock.
    EngineMutex::AutoLock streamLock(m_ExternalStreamMutex);
    m_ExternalStreams.insert(pathName);
    return true;
}

// Takes just the small mutex, so the question can be answered while another thread holds the
// manager's lock for a long load.
bool PersistentManager::IsExternalStreamLoaded(const KavriStr& path)
{
    EngineMutex::AutoLock lock(m_ExternalStreamMutex);
    return m_ExternalStreams.count(path) == 1;
}

bool PersistentManager::IsExternalStreamNoLock(const KavriStr& path) const
{
    return m_ExternalStreams.count(path) != 0;
}

// Returns the entry to its unopened state, while the path keeps its index and the remapper its
// instance IDs, so GetStreamEntry can open the file again later. With releaseDestroyed false the
// list of destroyed objects survives, and those objects stay unavailable after reopening.
void PersistentManager::CloseStreamEntry(int fileIndex, bool releaseDestroyed)
{
    StreamEntry& entry = m_Streams[fileIndex];
    if (releaseDestroyed && entry.destroyedObjects != nullptr)
    {
        KAVRI_DELETE(entry.destroyedObjects, kMemSerialization);
        entry.destroyedObjects = nullptr;
    }
    if (entry.stream != nullptr)
        entry.stream->Release();
    entry.stream = nullptr;
    entry.failedToOpen = false;
    FreeResourceImages(entry);
    m_GlobalToLocal[fileIndex].Clear();
    m_LocalToGlobal[fileIndex].Clear();
}

void PersistentManager::UnloadStream(const KavriStr& path, bool releaseDestroyed)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, false);
    // A file that failed to open is forgotten too, so that it is tried again.
    if (index < 0 || (m_Streams[index].stream == nullptr && !m_Streams[index].failedToOpen))
        return;
    CloseStreamEntry(index, releaseDestroyed);
    EngineMutex::AutoLock streamLock(m_ExternalStreamMutex);
    m_ExternalStreams.erase(path);
}

void PersistentManager::UnloadUnusedStreams()
{
    PersistentManagerAutoLock lock(*this);
    int unloaded = 0;
    int loaded = 0;
    for (int i = 0; i < GetFileCount(); i++)
    {
        StreamEntry& entry = m_Streams[i];
        if (entry.stream == nullptr)
            continue;
        bool external;
        {
            EngineMutex::AutoLock streamLock(m_ExternalStreamMutex);
            external = IsExternalStreamNoLock(FileIndexToPath(i));
        }
        const bool holdsDestroyed = entry.destroyedObjects != nullptr && !entry.destroyedObjects->empty();
        // These two kinds have to stay open. An external stream could not be restored by
        // GetStreamEntry, which knows neither its file path nor its byte range. Closing an entry
        // with destroyed objects would drop the list, and the objects would become loadable again.
        if (external || holdsDestroyed)
        {
            loaded++;
            continue;
        }
        CloseStreamEntry(i, true);
        unloaded++;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, loaded);
}

// --- Identifiers ---

int PersistentManager::GetInstanceIDFromPathAndFileID(const KavriStr& path, int64_t localIdentifier)
{
    // Hands out an ID without opening the file or checking that the object exists; whether it can
    // be loaded is for IsObjectAvailable to tell. Zero means that the path got no index.
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, true);
    if (index < 0)
        return 0;
    return m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(index, localIdentifier));
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    PersistentManagerAutoLock lock(*this);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

// Resolves a reference as stored in the file fileIndex; the caller holds the lock. If file 3 maps
// local index 2 to global index 7, the reference (2, 15) becomes the instance ID of object 15 in
// file 7. Local index 0 needs no lookup and stays in file 3. A zero identifier, a bad file index
// or an unmapped local index gives 0, the null reference.
int PersistentManager::LocalIdentifierToInstanceIDInFile(int fileIndex,
                                                         const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0 || fileIndex < 0 || fileIndex >= GetFileCount())
        return 0;
    int globalIndex = fileIndex;
    if (identifier.localSerializedFileIndex != 0 &&
        !m_LocalToGlobal[fileIndex].Find(identifier.localSerializedFileIndex, globalIndex))
        return 0;
    return m_Remapper->GetOrGenerateInstanceID(
        SerializedObjectIdentifier(globalIndex, identifier.localIdentifierInFile));
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                                    int32_t& instanceID)
{
    // Reading a file's objects resolves one reference after another on the loading thread,
    // which holds the lock already.
    if (IsLockedByCurrentThread())
    {
        instanceID = LocalIdentifierToInstanceIDInFile(m_ActiveReadFileIndex, identifier);
        return;
    }
    PersistentManagerAutoLock lock(*this);
    instanceID = LocalIdentifierToInstanceIDInFile(m_ActiveReadFileIndex, identifier);
}

// The reverse direction, for writing: expresses an instance ID relative to the file being written.
// The identifier is reset first, so a null ID, no active write file or an unknown object leaves
// the default behind.
void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                                    LocalSerializedObjectIdentifier& identifier)
{
    identifier = LocalSerializedObjectIdentifier();
    PersistentManagerAutoLock lock(*this);
    const int writeIndex = m_ActiveWriteFileIndex;
    if (instanceID == 0 || writeIndex < 0 || writeIndex >= GetFileCount())
        return;
    SerializedObjectIdentifier global;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, global))
        return;

    int localIndex = 0;
    if (!m_GlobalToLocal[writeIndex].Find(global.serializedFileIndex, localIndex))
    {
        SerializedFile* file = m_Streams[writeIndex].stream;
        if (file == nullptr)
            return;
        // A file referenced for the first time is appended to the external list. Local indices
        // count from 1, so the new size is the new index: with two externals present, the added
        // one becomes 3. Both tables are updated so that the next reference to it reuses this
        // index.
        file->AppendExternal(FileIndexToExternalFileRef(global.serializedFileIndex));
        localIndex = static_cast<int>(file->GetExternals().size());
        m_GlobalToLocal[writeIndex].Set(global.serializedFileIndex, localIndex);
        m_LocalToGlobal[writeIndex].Set(localIndex, global.serializedFileIndex);
    }
    identifier.localSerializedFileIndex = localIndex;
    identifier.localIdentifierInFile = global.localIdentifierInFile;
}

bool PersistentManager::ForgetFileMappings(const KavriStr& path)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, false);
    if (index < 0)
        return false;
    // Drops the instance IDs of the file's objects, but the path keeps its index and an open
    // stream stays open.
    m_Remapper->RemoveFile(index, nullptr);
    return true;
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const KavriStr& path, std::set<int32_t>& instanceIDs)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, false);
    if (index < 0)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    m_Remapper->GetAllFileInstanceIDs(index, ids);
    // The unchecked lookups below need the object table to hold still, so object creation is
    // locked out for the whole loop. IDs are added to whatever the set already contains.
    AutoLockObjectCreation creationLock;
    for (int32_t id : ids)
    {
        if (Object::IDToPointerNoThreadCheck(id) != nullptr)
            instanceIDs.insert(id);
    }
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    // A loaded object that is not persistent has no mapping to remove. An object that is not in
    // memory goes on, since its ID may still be mapped to a file.
    if (object != nullptr && !object->IsPersistent())
        return;

    {
        PersistentManagerAutoLock lock(*this);
        SerializedObjectIdentifier identifier;
        // The identifier has to be read before RemoveInstanceID below erases the mapping it comes
        // from. Recording the destruction may open the file, and it keeps the object from being
        // offered for loading again although its data is still in the file.
        if (mode == kDestroyFromFile && m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) &&
            identifier.serializedFileIndex >= 0 && identifier.serializedFileIndex < GetFileCount())
        {
            StreamEntry& entry = GetStreamEntry(identifier.serializedFileIndex);
            if (entry.stream != nullptr)
            {
                entry.AddDestroyed(identifier.localIdentifierInFile);
            }
        }
        m_Remapper->RemoveInstanceID(instanceID);
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DoneLoadingManagers()
{
    {
        PersistentManagerAutoLock lock(*this);
        // Raises the highest ID to at least 10000 once the managers are loaded and never lowers
        // it: 340 becomes 10000, 12000 stays.
        if (m_Remapper->GetHighestInstanceID() < 10000)
            m_Remapper->SetHighestInstanceID(10000);
    }
    Object::DoneLoadingManagers();
}

bool PersistentManager::PreallocateInstanceIDRange(int fileIndex, int64_t largestLocalIdentifier)
{
    PersistentManagerAutoLock lock(*this);
    return m_Remapper->PreallocateIDs(fileIndex, largestLocalIdentifier);
}

void PersistentManager::ClearPreallocatedInstanceIDRange()
{
    PersistentManagerAutoLock lock(*this);
    m_Remapper->ClearPreallocatedIDs();
}

int PersistentManager::GetHighestInstanceID()
{
    PersistentManagerAutoLock lock(*this);
    return m_Remapper->GetHighestInstanceID();
}

// --- Queries on file contents ---

bool PersistentManager::ResolveLoadable(int instanceID, SerializedObjectIdentifier& identifier, SerializedFile*& file)
{
    // The file pointer is non-null exactly when the result is true. The identifier may already be
    // filled in when a later check fails, so it says nothing about success.
    file = nullptr;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return false;
    if (identifier.serializedFileIndex < 0 || identifier.serializedFileIndex >= GetFileCount())
        return false;
    StreamEntry& entry = GetStreamEntry(identifier.serializedFileIndex);
    if (entry.stream == nullptr || !entry.stream->IsAvailable(identifier.localIdentifierInFile) ||
        entry.IsDestroyed(identifier.localIdentifierInFile))
        return false;
    file = entry.stream;
    return true;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    PersistentManagerAutoLock lock(*this);
    SerializedObjectIdentifier identifier;
    SerializedFile* file;
    if (!ResolveLoadable(instanceID, identifier, file))
        return false;
    // Having data in the file is not enough: the class must be known, not abstract, and have a
    // factory, or no object could be made from the data.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract && rtti->factory != nullptr;
}

// Reads the class from the file without creating the object. It returns -1 if the path, file or
// object is not available. Destroyed objects are not filtered out here, unlike in
// IsObjectAvailable.
int PersistentManager::GetSerializedClassID(const KavriStr& path, int64_t localIdentifier)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, true);
    if (index < 0)
        return -1;
    const StreamEntry& entry = GetStreamEntry(index);
    if (entry.stream == nullptr || !entry.stream->IsAvailable(localIdentifier))
        return -1;
    return entry.stream->GetClassID(localIdentifier);
}

int PersistentManager::GetSerializedClassIDOfInstance(int instanceID)
{
    PersistentManagerAutoLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) ||
        identifier.serializedFileIndex < 0 || identifier.serializedFileIndex >= GetFileCount())
        return -1;
    const StreamEntry& entry = GetStreamEntry(identifier.serializedFileIndex);
    if (entry.stream == nullptr || !entry.stream->IsAvailable(identifier.localIdentifierInFile))
        return -1;
    return entry.stream->GetClassID(identifier.localIdentifierInFile);
}

void PersistentManager::GetLoadableFileIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers)
{
    CollectLoadableFileIDs(path, localIdentifiers, nullptr);
}

void PersistentManager::GetLoadableFileIDsAndClassIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers,
                                                      dynamic_array<int32_t>& classIDs)
{
    CollectLoadableFileIDs(path, localIdentifiers, &classIDs);
}

void PersistentManager::CollectLoadableFileIDs(const KavriStr& path, dynamic_array<int64_t>& localIdentifiers,
                                               dynamic_array<int32_t>* classIDs)
{
    PersistentManagerAutoLock lock(*this);
    const int index = PathToFileIndex(path, true);
    if (index < 0)
        return;
    const StreamEntry& entry = GetStreamEntry(index);
    if (entry.stream == nullptr)
        return;
    // Results are appended, so the caller's earlier entries must survive. With 2 entries present,
    // 5 in the file and 1 of them destroyed, the list ends with 6 and classIDs grows by 4.
    const size_t first = localIdentifiers.size();
    entry.stream->ListPathIDs(localIdentifiers);
    if (entry.destroyedObjects != nullptr)
    {
        int64_t* kept = std::remove_if(localIdentifiers.begin() + first, localIdentifiers.end(),
                                       [&entry](int64_t id) { return entry.IsDestroyed(id); });
        localIdentifiers.resize_uninitialized(size_t(kept - localIdentifiers.begin()));
    }
    if (classIDs != nullptr)
    {
        classIDs->reserve(classIDs->size() + (localIdentifiers.size() - first));
        // Runs after the filtering, so the appended class IDs match the appended identifiers one
        // to one.
        for (size_t i = first; i < localIdentifiers.size(); ++i)
            classIDs->push_back(entry.stream->GetClassID(localIdentifiers[i]));
    }
}

// --- The player's manager ---

PathPersistentManager::PathPersistentManager(int options, int cacheCount) : PersistentManager(options, cacheCount) {}

PathPersistentManager::~PathPersistentManager() {}

// Finds the index of a path regardless of ASCII case, adding it if create is set and returning -1
// otherwise. "Level0" and "level0" share one index, and FileIndexToPath returns the spelling
// registered first. Indices are handed out in sequence and not reused, so stored ones remain
// valid.
int PathPersistentManager::PathToFileIndex(const KavriStr& path, bool create)
{
    KavriStr lower = path;
    for (char& c : lower)
        c = ToLowerASCII(c);
    auto found = m_PathToIndex.find(lower);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = static_cast<int>(m_IndexToPath.size());
    m_PathToIndex.insert(std::make_pair(lower, index));
    m_IndexToPath.push_back(path);
    // Must accompany the new path, as the index is also used for the stream entries and both
    // tables.
    AddStreamEntry();
    return index;
}

KavriStr PathPersistentManager::FileIndexToPath(int fileIndex) const
{
    // An index out of range gives an empty path, which GetStreamEntry takes as nothing to open.
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_IndexToPath.size()))
        return KavriStr();
    return m_IndexToPath[fileIndex];
}

// --- The instance ---

PersistentManager& GetPersistentManager() { return *s_PersistentManager; }

// Null before creation and after cleanup, for callers that cannot rely on the manager being there.
PersistentManager* GetPersistentManagerPtr() { return s_PersistentManager; }

PersistentManager* CreatePersistentManager(int cacheCount)
{
    // A second call returns the existing manager and ignores the cacheCount passed.
    if (s_PersistentManager != nullptr)
        return s_PersistentManager;
    PersistentManager* manager = KAVRI_NEW(PathPersistentManager, kMemManager)(0, cacheCount);

    // Installed after the manager is constructed, because the hooks go through
    // GetPersistentManager, which dereferences the instance.
    const PersistentObjectHooks hooks = {HookReadObject, HookIsObjectAvailable, HookMakeObjectUnpersistent,
                                         HookFindCompletedInActivationMap, HookFindObjectThreadSafe};
    SetPersistentObjectHooks(&hooks);
    SetSerializedObjectIdentifierRemapper(manager);
    RegisterStandardConverters();
    return manager;
}

void CleanupPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    // Hooks and remapper are taken out first, so that the objects deleted by the destructor do not
    // call back into a half-destroyed manager.
    SetPersistentObjectHooks(nullptr);
    SetSerializedObjectIdentifierRemapper(nullptr);
    PersistentManager* manager = s_PersistentManager;
    KAVRI_DELETE(manager, kMemManager);
    s_PersistentManager = nullptr;
}
