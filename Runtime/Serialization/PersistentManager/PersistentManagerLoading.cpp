// Loading and awakening: producing objects into the activation map and reading them (any
// thread), then registering and awakening them (main thread).
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <climits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Serialization/PersistentManager/ActivationMap.h"
#include "Runtime/Serialization/PersistentManager/Remapper.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"

namespace
{
const char* const kRecursiveSerializationMessage =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes "
    "may not load objects either eg. EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)";

// Sets the file whose local identifiers are being resolved and puts the previous one back.
class ActiveReadFileScope
{
public:
    ActiveReadFileScope(int& slot, int fileIndex) : m_Slot(slot), m_Saved(slot) { m_Slot = fileIndex; }
    ~ActiveReadFileScope() { m_Slot = m_Saved; }
    ActiveReadFileScope(const ActiveReadFileScope&) = delete;
    ActiveReadFileScope& operator=(const ActiveReadFileScope&) = delete;

private:
    int& m_Slot;
    int m_Saved;
};

// Objects a whole-file load produces, reads and completes together.
constexpr int kLoadBatchSize = 64;

// An object that was produced but never registered.
void DeleteUnregisteredObject(Object* object)
{
    AutoLockObjectCreation lock;
    DetachObjectBeforeDelete(object);
    DeleteDetachedObject(object);
}
} // namespace

Object* PersistentManager::ProduceObject(SerializedFile& file, int fileIndex, int64_t localIdentifier, int instanceID)
{
    int classID = 0;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemBaseObject;
    if (!file.GetObjectCreationInfo(localIdentifier, classID, script, label))
        return nullptr;

    Object* object = Object::Produce(classID, instanceID, label, kCreationFromLoadingThread);
    if (object == nullptr)
    {
        ErrorString(Format("Could not produce class with ID %d", classID));
        return nullptr;
    }

    if (script.localIdentifierInFile != 0 && classID == ClassID(MonoBehaviour))
    {
        // The behaviour needs its script before its managed fields can be read.
        const int scriptID = LocalIdentifierToInstanceIDInFile(fileIndex, script);
        Object* scriptObject = nullptr;
        if (scriptID != 0)
        {
            auto found = m_ActivationMap->map.find(scriptID);
            if (found != m_ActivationMap->map.end())
                scriptObject = found->second.object;
            else
                scriptObject = Object::IDToPointerThreadSafe(scriptID);
        }
        GetScriptingHost().SetupProducedBehaviour(*object, scriptID, scriptObject);
    }
    return object;
}

ActivationEntry* PersistentManager::CreateActivationEntry(SerializedFile& file, int fileIndex, int64_t localIdentifier,
                                                          int instanceID, bool readRequested)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    return CreateActivationEntryLocked(file, fileIndex, localIdentifier, instanceID, readRequested);
}

ActivationEntry* PersistentManager::CreateActivationEntryLocked(SerializedFile& file, int fileIndex,
                                                                int64_t localIdentifier, int instanceID,
                                                                bool readRequested)
{
    auto found = m_ActivationMap->map.find(instanceID);
    if (found != m_ActivationMap->map.end())
    {
        if (readRequested)
            found->second.readRequested = true;
        return &found->second;
    }
    // The main thread registers a taken object before it releases the integration mutex: an
    // object absent from the map may have just been registered, and must not be made twice.
    if (Object::IDToPointerThreadSafe(instanceID) != nullptr)
        return nullptr;
    Object* object = ProduceObject(file, fileIndex, localIdentifier, instanceID);
    if (object == nullptr)
        return nullptr;
    ActivationEntry entry;
    entry.instanceID = instanceID;
    entry.object = object;
    entry.complete = false;
    entry.readRequested = readRequested;
    if (!readRequested)
        m_ActivationMap->mayHoldUnrequested = true;
    return &m_ActivationMap->Insert(instanceID, entry);
}

void PersistentManager::ReadObjectIntoEntry(SerializedFile& file, int fileIndex, int64_t localIdentifier,
                                            Object& object, bool persistent)
{
    ReadObjectData(file, fileIndex, localIdentifier, object, persistent);
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    CompleteActivationEntryLocked(object);
}

void PersistentManager::ReadObjectData(SerializedFile& file, int fileIndex, int64_t localIdentifier, Object& object,
                                       bool persistent)
{
    ActiveReadFileScope scope(m_ActiveReadFileIndex, fileIndex);
    const TypeTree* storedTree = nullptr;
    bool readThroughTypeTree = false;
    file.ReadObject(localIdentifier, kCreationFromLoadingThread, persistent, &storedTree, &readThroughTypeTree, object);
}

void PersistentManager::CompleteActivationEntryLocked(Object& object)
{
    object.AwakeFromLoadThreaded();
    // The entry is found again: reading can produce further entries, which may move it.
    auto found = m_ActivationMap->map.find(object.GetInstanceID());
    if (found != m_ActivationMap->map.end())
        found->second.complete = true;
}

Object* PersistentManager::LoadObjectThreaded(int instanceID)
{
    PersistentManagerAutoLock lock(*this);
    {
        EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
        auto found = m_ActivationMap->map.find(instanceID);
        if (found != m_ActivationMap->map.end() && found->second.readRequested)
            return found->second.object;
        // An object already in the table must not be produced a second time (checked under the
        // integration mutex, which a taken object leaves only once it is registered).
        if (found == m_ActivationMap->map.end())
        {
            if (Object* loaded = Object::IDToPointerThreadSafe(instanceID))
                return loaded;
        }
    }

    SerializedObjectIdentifier identifier;
    SerializedFile* file = nullptr;
    ActivationEntry* entry = CreateActivationEntryForID(instanceID, true, identifier, file);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    // A script component's script is read before the component (see
    // LoadExternalScriptTypesThreaded); a script has no script of its own, so this nests once.
    int classID = 0;
    LocalSerializedObjectIdentifier script;
    MemLabelId label;
    if (file->GetObjectCreationInfo(identifier.localIdentifierInFile, classID, script, label) &&
        script.localIdentifierInFile != 0)
    {
        const int scriptID = LocalIdentifierToInstanceIDInFile(identifier.serializedFileIndex, script);
        if (scriptID != 0 && scriptID != instanceID && Object::IDToPointerThreadSafe(scriptID) == nullptr)
            LoadObjectThreaded(scriptID);
    }
    ReadObjectIntoEntry(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, *object, true);
    return object;
}

Object* PersistentManager::FindObjectThreadSafe(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointerThreadSafe(instanceID))
        return object;
    {
        EngineMutex::AutoLock lock(m_IntegrationMutex);
        auto found = m_ActivationMap->map.find(instanceID);
        if (found != m_ActivationMap->map.end())
            return found->second.object;
    }

    PersistentManagerAutoLock lock(*this);
    {
        // Looked up again: the main thread may have taken the object from the map meanwhile.
        EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
        auto found = m_ActivationMap->map.find(instanceID);
        if (found != m_ActivationMap->map.end())
            return found->second.object;
        if (Object* object = Object::IDToPointerThreadSafe(instanceID))
            return object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = nullptr;
    ActivationEntry* entry = CreateActivationEntryForID(instanceID, false, identifier, file);
    return entry != nullptr ? entry->object : nullptr;
}

ActivationEntry* PersistentManager::CreateActivationEntryForID(int instanceID, bool readRequested,
                                                               SerializedObjectIdentifier& identifier,
                                                               SerializedFile*& file)
{
    if (!ResolveLoadable(instanceID, identifier, file))
        return nullptr;
    return CreateActivationEntry(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                                 readRequested);
}

void PersistentManager::LoadRemainingActivationEntries()
{
    PersistentManagerAutoLock lock(*this);
    for (;;)
    {
        dynamic_array<int32_t> pending(kMemTempAlloc);
        {
            EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
            // Loads that read everything they produce (whole files) leave nothing to scan for.
            if (!m_ActivationMap->mayHoldUnrequested)
                return;
            for (const auto& pair : m_ActivationMap->map)
            {
                if (!pair.second.readRequested)
                    pending.push_back(pair.first);
            }
            if (pending.empty())
                m_ActivationMap->mayHoldUnrequested = false;
        }
        if (pending.empty())
            return;
        for (int32_t instanceID : pending)
        {
            if (LoadObjectThreaded(instanceID) != nullptr)
                continue;
            // The object can no longer be read (its file went away): drop the produced shell,
            // or the loop would never end.
            Object* orphan = nullptr;
            {
                EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
                auto found = m_ActivationMap->map.find(instanceID);
                if (found != m_ActivationMap->map.end() && !found->second.readRequested)
                {
                    orphan = found->second.object;
                    m_ActivationMap->Erase(found);
                }
            }
            if (orphan != nullptr)
                DeleteUnregisteredObject(orphan);
        }
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    // The manager mutex first: awake code may load further objects, and the manager mutex is
    // never waited for while the integration mutex is held.
    PersistentManagerAutoLock lock(*this);
    for (;;)
    {
        LoadRemainingActivationEntries();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        {
            EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
            if (m_ActivationMap->map.empty())
                return;
            MoveActivationMapToQueue(queue);
        }
        queue.RegisterInstanceIDs();
        queue.AwakeAllLoadedFromFile();
    }
}

Object* PersistentManager::ReadObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* loaded = Object::IDToPointer(instanceID))
        return loaded;

    m_IntegrationMutex.Lock();
    if (Object* completed = TakeCompletedObject(instanceID))
        return completed;

    PersistentManagerAutoLock lock(*this);
    if (m_ActiveReadFileIndex != -1)
    {
        ErrorString(kRecursiveSerializationMessage);
        return nullptr;
    }
    Object* object = LoadObjectThreaded(instanceID);
    if (object == nullptr)
        return nullptr;
    IntegrateAllThreadedObjects();
    return object;
}

Object* PersistentManager::TakeCompletedObject(int instanceID)
{
    auto found = m_ActivationMap->map.find(instanceID);
    if (found == m_ActivationMap->map.end() || !found->second.complete)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    m_ActivationMap->Erase(found);
    {
        AutoLockObjectCreation lock;
        Object::RegisterInstanceIDNoLock(object);
    }
    m_IntegrationMutex.Unlock();
    object->RepairLoadedLinks();
    object->AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
    return object;
}

Object* PersistentManager::FindInActivationMap(int instanceID)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_ActivationMap->map.find(instanceID);
    return found != m_ActivationMap->map.end() ? found->second.object : nullptr;
}

Object* PersistentManager::FindCompletedInActivationMap(int instanceID)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_ActivationMap->map.find(instanceID);
    return found != m_ActivationMap->map.end() && found->second.complete ? found->second.object : nullptr;
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    PersistentManagerAutoLock lock(*this);
    if (count <= 0)
    {
        LoadRemainingActivationEntries();
        return;
    }
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    FilterNotLoadedInstanceIDs(ids.data(), count);

    for (int i = 0; i < count; i++)
    {
        if (progress != nullptr)
            progress->ItemProcessed();
        const int instanceID = ids[i];
        if (instanceID == 0)
            continue;
        SerializedObjectIdentifier identifier;
        SerializedFile* file = nullptr;
        ActivationEntry* entry = CreateActivationEntryForID(instanceID, true, identifier, file);
        if (entry == nullptr || entry->complete)
            continue;
        Object* object = entry->object;
        ReadObjectIntoEntry(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, *object, true);
        if (progress != nullptr && progress->callback != nullptr)
            progress->callback(object, progress->userData);
    }
    LoadRemainingActivationEntries();
}

// A script component makes its managed instance, and reads its script's fields, as soon as its
// script reference is read, so its script must be read by then. Nothing else loads a script kept
// in another file ("mainData" holds the scripts of every scene) before the component is read, and
// no object may be loaded while another one is being read: the reference would meet an unread
// script and the component would load as missing.
void PersistentManager::LoadExternalScriptTypesThreaded(int fileIndex, const SerializedFile& file)
{
    dynamic_array<int32_t> scripts(kMemTempAlloc);
    for (const LocalSerializedObjectIdentifier& script : file.GetScriptTypes())
    {
        // Scripts of the file itself are read with it, before the components that use them.
        if (script.localSerializedFileIndex == 0)
            continue;
        const int instanceID = LocalIdentifierToInstanceIDInFile(fileIndex, script);
        if (instanceID != 0 && Object::IDToPointerThreadSafe(instanceID) == nullptr &&
            std::find(scripts.begin(), scripts.end(), instanceID) == scripts.end())
            scripts.push_back(instanceID);
    }
    if (!scripts.empty())
        LoadObjectsThreaded(scripts.data(), static_cast<int>(scripts.size()), nullptr);
}

int PersistentManager::LoadFileCompletelyThreaded(const KavriStr& path, const int64_t* localIdentifiers,
                                                  int32_t* instanceIDs, int count, bool preallocateIDs,
                                                  LoadProgress* progress)
{
    PersistentManagerAutoLock lock(*this);
    const int fileIndex = PathToFileIndex(path, true);
    if (fileIndex < 0)
        return 1;
    SerializedFile* file = GetStreamEntry(fileIndex).stream;
    if (file == nullptr)
        return 1;
    LoadExternalScriptTypesThreaded(fileIndex, *file);

    dynamic_array<int64_t> allIdentifiers(kMemTempAlloc);
    if (count == -1 || localIdentifiers == nullptr)
    {
        GetLoadableFileIDs(path, allIdentifiers);
        localIdentifiers = allIdentifiers.data();
        count = static_cast<int>(allIdentifiers.size());
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
    }
    if (count <= 0)
    {
        LoadRemainingActivationEntries();
        return 0;
    }
    dynamic_array<int32_t> ownInstanceIDs(kMemTempAlloc);
    if (instanceIDs == nullptr)
    {
        ownInstanceIDs.resize(count, 0);
        instanceIDs = ownInstanceIDs.data();
    }

    const bool preallocated =
        AssignFileInstanceIDs(path, fileIndex, localIdentifiers, instanceIDs, count, preallocateIDs);
    // Objects of a preallocated (level) file are scene objects: they do not become persistent.
    const bool persistent = !preallocateIDs;
    ReadFileObjectsInBatches(*file, fileIndex, localIdentifiers, instanceIDs, count, persistent, progress);
    LoadRemainingActivationEntries();
    if (preallocated)
        m_Remapper->ClearPreallocatedIDs();
    return 0;
}

bool PersistentManager::AssignFileInstanceIDs(const KavriStr& path, int fileIndex, const int64_t* localIdentifiers,
                                              int32_t* instanceIDs, int count, bool preallocateIDs)
{
    // A range is opened only when every identifier fits it: large 64-bit identifiers would
    // otherwise wrap the computed IDs onto those of other objects. Such files are mapped
    // object by object instead.
    bool preallocated = false;
    if (preallocateIDs)
    {
        int64_t smallest = INT64_MAX;
        int64_t largest = INT64_MIN;
        for (int i = 0; i < count; i++)
        {
            smallest = std::min(smallest, localIdentifiers[i]);
            largest = std::max(largest, localIdentifiers[i]);
        }
        preallocated = smallest >= 0 && m_Remapper->PreallocateIDs(fileIndex, largest);
        if (!preallocated)
            printf_console(
                "The object identifiers of '%s' do not fit a preallocated instance ID range; they are mapped one "
                "by one.\n",
                path.c_str());
    }
    if (!preallocated)
        m_Remapper->ReserveMappings(size_t(count));
    for (int i = 0; i < count; i++)
        instanceIDs[i] =
            m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(fileIndex, localIdentifiers[i]));
    if (!preallocated)
        FilterNotLoadedInstanceIDs(instanceIDs, count);
    return preallocated;
}

void PersistentManager::ReadFileObjectsInBatches(SerializedFile& file, int fileIndex, const int64_t* localIdentifiers,
                                                 const int32_t* instanceIDs, int count, bool persistent,
                                                 LoadProgress* progress)
{
    {
        // One growth up front instead of a rehash every time the map doubles.
        EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
        m_ActivationMap->Reserve(size_t(count));
    }
    // Objects are produced, read and completed in batches, so that the integration mutex is
    // taken twice per batch rather than twice per object. An object of a batch is produced
    // before it is read and completed after, as one by one; the main thread only takes
    // complete entries, so holding a batch's completion back a little changes nothing.
    ActiveReadFileScope scope(m_ActiveReadFileIndex, fileIndex);
    Object* batch[kLoadBatchSize];
    for (int begin = 0; begin < count; begin += kLoadBatchSize)
    {
        const int size = std::min(count - begin, kLoadBatchSize);
        {
            EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
            ProduceBatchLocked(file, fileIndex, localIdentifiers + begin, instanceIDs + begin, size, batch);
        }
        file.ReadObjects(localIdentifiers + begin, batch, size, kCreationFromLoadingThread, persistent);
        CompleteBatch(batch, size, progress);
    }
}

void PersistentManager::ProduceBatchLocked(SerializedFile& file, int fileIndex, const int64_t* localIdentifiers,
                                           const int32_t* instanceIDs, int size, Object** batch)
{
    int largestID = 0;
    for (int i = 0; i < size; i++)
    {
        batch[i] = nullptr;
        const int instanceID = instanceIDs[i];
        if (instanceID == 0 || m_Streams[fileIndex].IsDestroyed(localIdentifiers[i]))
            continue;
        // A list given twice the same object reads it once, as one by one (the second time
        // finds it complete). IDs usually rise through a batch, so only an ID not above the
        // largest so far can be a repeat.
        if (instanceID <= largestID && std::count(instanceIDs, instanceIDs + i, instanceID) != 0)
            continue;
        largestID = std::max(largestID, instanceID);
        ActivationEntry* entry = CreateActivationEntryLocked(file, fileIndex, localIdentifiers[i], instanceID, true);
        if (entry != nullptr && !entry->complete)
            batch[i] = entry->object;
    }
}

void PersistentManager::CompleteBatch(Object* const* batch, int size, LoadProgress* progress)
{
    if (progress != nullptr)
    {
        for (int i = 0; i < size; i++)
            progress->ItemProcessed();
    }
    {
        EngineMutex::AutoLock integrationLock(m_IntegrationMutex);
        for (int i = 0; i < size; i++)
        {
            if (batch[i] != nullptr)
                CompleteActivationEntryLocked(*batch[i]);
        }
    }
    if (progress != nullptr && progress->callback != nullptr)
    {
        for (int i = 0; i < size; i++)
        {
            if (batch[i] != nullptr)
                progress->callback(batch[i], progress->userData);
        }
    }
}

int PersistentManager::LoadFileCompletely(const KavriStr& path)
{
    PersistentManagerAutoLock lock(*this);
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr);
    if (result == 0)
        IntegrateAllThreadedObjects();
    return result;
}

void PersistentManager::FilterNotLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    if (count <= 0)
        return;
    {
        // Both lookups under the integration mutex, so that an object being taken from the map
        // by the main thread is seen in one place or the other.
        EngineMutex::AutoLock lock(m_IntegrationMutex);
        if (!m_ActivationMap->map.empty())
        {
            dynamic_array<int32_t> mapIDs(kMemTempAlloc);
            mapIDs.reserve(m_ActivationMap->map.size());
            for (const auto& pair : m_ActivationMap->map)
                mapIDs.push_back(pair.first);
            std::sort(mapIDs.begin(), mapIDs.end());
            for (int i = 0; i < count; i++)
            {
                if (instanceIDs[i] != 0 && std::binary_search(mapIDs.begin(), mapIDs.end(), instanceIDs[i]))
                    instanceIDs[i] = 0;
            }
        }
        Object::CheckInstanceIDsLoaded(instanceIDs, count);
    }
}

void PersistentManager::MoveObjectsToQueue(const int32_t* instanceIDs, int count, AwakeFromLoadQueue& queue)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    for (int i = 0; i < count; i++)
    {
        if (instanceIDs[i] == 0)
            continue;
        auto found = m_ActivationMap->map.find(instanceIDs[i]);
        if (found == m_ActivationMap->map.end())
            continue;
        queue.Add(*found->second.object);
        m_ActivationMap->Erase(found);
    }
}

void PersistentManager::MoveActivationMapToQueue(AwakeFromLoadQueue& queue)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    // Each queue gets exactly the room its objects need (a level holds tens of thousands). The
    // queue of every entry is worked out once, and once per run of objects of one class.
    dynamic_array<uint8_t> queueOfEntry(kMemTempAlloc);
    queueOfEntry.resize_uninitialized(m_ActivationMap->map.size());
    size_t counts[AwakeFromLoadQueue::kMaxQueues] = {};
    int lastClassID = -1;
    int lastQueue = 0;
    size_t index = 0;
    for (const auto& pair : m_ActivationMap->map)
    {
        const int classID = pair.second.object->GetClassID();
        if (classID != lastClassID)
        {
            lastClassID = classID;
            lastQueue = AwakeFromLoadQueue::QueueIndexForClass(classID);
        }
        queueOfEntry[index++] = uint8_t(lastQueue);
        counts[lastQueue]++;
    }
    for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; i++)
    {
        AwakeFromLoadQueue::ItemArray& items = queue.GetItemArray(i);
        items.reserve(items.size() + counts[i]);
    }
    index = 0;
    for (const auto& pair : m_ActivationMap->map)
        queue.AddToQueue(*pair.second.object, queueOfEntry[index++]);
    m_ActivationMap->Clear();
}

void PersistentManager::GetActivationMapIDs(dynamic_array<int32_t>& instanceIDs)
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    for (const auto& pair : m_ActivationMap->map)
        instanceIDs.push_back(pair.first);
}

size_t PersistentManager::GetActivationMapSize()
{
    EngineMutex::AutoLock lock(m_IntegrationMutex);
    return m_ActivationMap->map.size();
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    PersistentManagerAutoLock lock(*this);
    const int instanceID = object->GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = nullptr;
    if (!ResolveLoadable(instanceID, identifier, file))
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    ReadObjectData(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, *object, true);
    object->AwakeFromLoadThreaded();
    object->RepairLoadedLinks();
    object->AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
    IntegrateAllThreadedObjects();
    return true;
}
