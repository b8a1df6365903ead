#pragma once
// SerializedFile: one serialized file (the settings in "mainData", a scene, a shared-assets
// file, a built-in resource file) parsed into its header, type table, object table, script
// types and externals, and the reading of one stored object into an already produced object.
//
// File layout (offsets from the file's start position, which may lie inside a container):
//   header, 20 bytes, its four 32-bit values always big-endian:
//     0 metadata size | 4 file size | 8 version | 12 data offset (9+) | 16 endianness (9+) | 17 3 reserved
//   versions 9 and later: the metadata follows at offset 20; object data at data offset + byte start
//   versions up to 8: the metadata lies at the end of the file: one endianness byte at
//     file size - metadata size, then metadata size - 1 bytes; byte starts count from offset 0.
// The metadata, in the endianness of the header (0 little, 1 big):
//   [7+] engine version string | [8+] build target (32) | type table | [7-13] skipped 32 |
//   object table | [11+] script types | externals | [5+] user information string
// Type table: up to 12: count, then (class ID, tree in the version's stored form); 13+:
//   type-trees-present byte, count, then (class ID, [class ID < 0: script identifier hash],
//   type hash, [tree in flat form]).
// Object table: count, then (path ID: 32 bits, or in version 14 padding to 4 from the
//   metadata's start and 64 bits; byte start; byte size; type ID; class ID (16);
//   [up to 10: 2 skipped bytes | 11+: script type index (16)]).
// Script types (11+): count, then (local file index (32), local identifier (32, or in version
//   14 padding to 4 and 64)). Externals: count, then ([5+: [6+: discarded string], GUID (4 x 32),
//   type (32)], path).
//
// Files come from disk, archives and downloads: every size, offset and count is checked before
// it is used; a damaged file is refused by Init (false), never half-read. The object table must
// be in ascending path-ID order (objects are found by bisection); a file whose table is not is
// refused.
//
// A SerializedFile is read by one thread at a time (the persistent manager's lock); only the
// reference count changes atomically. The player never writes serialized files; the writer
// for tools and test fixtures lives in Tools/SerializedFileWriter.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Serialization/SerializedFile/FileBlockReader.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

class Object;
class TypeTree;
class CacheReaderBase;
class MetadataReader;
template<bool kSwap> class ObjectStreamer;

enum SerializedFileVersion : int32_t
{
    kSerializedFileMinimumVersion = 2,
    // 5: externals carry GUID and type; 6: and a discarded string; 7: engine version string;
    // 8: build target; 9: header at the start with data offset and endianness; 10, 12+: flat
    // type trees; 11: script type indices and the script types table; 13: type hashes;
    // 14: 64-bit path IDs.
    kSerializedFileCurrentVersion = 14,
    kSerializedFileHeaderSize = 20,
    // The block size the persistent manager reads serialized files with.
    kSerializedFileBlockSize = 7168
};

// The engine version every file without type trees must have been written by.
#define KAVRI_SERIALIZED_FILE_ENGINE_VERSION "5.0.0f4"

// Bits of the options given to Init (beyond TransferInstructionFlags' own).
enum : uint32_t
{
    // The data is big-endian until the header says otherwise.
    kSerializedFileBigEndianOption = 0x200
};

// One entry of the externals table: a file that persistent pointers of this file refer to
// (local file index n >= 1 names entry n - 1). The path is kept exactly as stored; resolving
// and restricting it is the persistent manager's business.
struct ExternalFileRef
{
    KavriStr pathName;
    int32_t type = 0;
    GUID guid;
};

// The externals: a chunked array whose entries never move once added (the persistent manager
// keeps references to them while it appends more).
class ExternalFileRefArray
{
public:
    static constexpr size_t kChunkSize = 1024;

    ExternalFileRefArray() : m_Size(0) {}
    ~ExternalFileRefArray() { clear(); }
    ExternalFileRefArray(const ExternalFileRefArray&) = delete;
    ExternalFileRefArray& operator=(const ExternalFileRefArray&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    ExternalFileRef& operator[](size_t i) { return m_Chunks[i / kChunkSize][i % kChunkSize]; }
    const ExternalFileRef& operator[](size_t i) const { return m_Chunks[i / kChunkSize][i % kChunkSize]; }
    ExternalFileRef& push_back(const ExternalFileRef& value);
    // Grows with default entries or shrinks (the last entries are destroyed).
    void resize(size_t size);
    void clear();

private:
    dynamic_array<ExternalFileRef*> m_Chunks; // each kChunkSize entries, label kMemSerialization
    size_t m_Size;
};

// One entry of the type table, keyed by type ID (the class ID, or a negative ID for script
// types).
struct FileTypeEntry
{
    enum : int32_t
    {
        kNotCompared = -1,
        kEqual = 0,
        kDifferent = 1
    };

    Hash128 scriptID; // script identifier hash (negative type IDs only)
    Hash128 typeHash;
    TypeTree* type = nullptr; // the stored tree (label kMemTypeTree), owned by the file; null when none
    int32_t equalState = kNotCompared;
};

// One entry of the object table.
struct ObjectEntry
{
    int64_t pathID;
    int32_t byteStart; // from the data offset
    int32_t byteSize;
    int32_t typeID; // key of the type table
    int16_t classID;
    int16_t scriptTypeIndex; // index into the script types, -1 when none
};

// The side files of a serialized file by ActiveResourceImage ("resG", "res", "resS"); null
// where a file does not exist. Owned by whoever built the group (the persistent manager).
struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

class SerializedFile
{
public:
    typedef std::map<int32_t, FileTypeEntry> TypeMap;
    typedef dynamic_array<ObjectEntry> ObjectMap;
    typedef dynamic_array<LocalSerializedObjectIdentifier> ScriptTypes;

    static constexpr size_t kWholeFile = size_t(-1);

    // Empty tables, reference count 1, build target -2, object label kMemBaseObject.
    SerializedFile();

    // Opens the file at path through a FileBlockReader of blockSize bytes (7168 for the
    // persistent manager) and reads header and metadata. startPosition is where the file starts
    // (it may lie inside an archive); size kWholeFile takes the rest of the file. The group's
    // entries 0 and 2 are handed to the object readers. options: the file's transfer flags
    // (0x100 is added); bit 0x200 only presets big-endian until the header says (it is not kept
    // in the flags: objects are swapped when the file itself is big-endian). False when the file
    // is refused (the reasons the reader names are logged).
    bool Init(const KavriStr& path, const ResourceImageGroup& resourceImages, size_t blockSize, int32_t unused,
              TransferInstructionFlags options, size_t startPosition = 0, size_t size = kWholeFile);
    // The same over a cacher the caller made (bytes in memory, say). With takeOwnership the file
    // deletes the cacher with KAVRI_DELETE(cacher, kMemFile), so it must have been made with
    // KAVRI_NEW(..., kMemFile); without, the cacher must outlive the file.
    bool InitWithCacher(CacheReaderBase* cacher, bool takeOwnership, const ResourceImageGroup& resourceImages,
                        TransferInstructionFlags options, size_t startPosition = 0, size_t size = kWholeFile);

    // Reference counting: the count starts at 1; the last Release destroys the file (with
    // kMemSerialization, so a counted file must come from KAVRI_NEW(SerializedFile, kMemSerialization)).
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // --- Object table ---
    bool IsAvailable(int64_t pathID) const { return FindObject(pathID) != nullptr; }
    // The stored class ID; -1 for a path ID the file does not hold.
    int GetClassID(int64_t pathID) const;
    // False when the file does not hold the path ID. The script identifier is {-1, 0} when the
    // object has no script type.
    bool GetObjectCreationInfo(int64_t pathID, int& classID, LocalSerializedObjectIdentifier& script,
                               MemLabelId& label) const;
    // The last object's path ID, 0 when the table is empty.
    int64_t GetLastPathID() const;
    // Appends the path IDs of every object whose class is registered and can be produced.
    void ListPathIDs(dynamic_array<int64_t>& pathIDs) const;
    // The entry of the path ID, null when absent. Loads ask for a file's objects in order, and
    // for the same object twice in a row (to produce it, then to read it): the entry found last
    // and its successor are tried before the table is bisected.
    const ObjectEntry* FindObject(int64_t pathID) const
    {
        const size_t hint = m_FindHint.load(std::memory_order_relaxed);
        const size_t count = m_Objects.size();
        if (hint < count && m_Objects[hint].pathID == pathID)
            return &m_Objects[hint];
        if (hint + 1 < count && m_Objects[hint + 1].pathID == pathID)
        {
            m_FindHint.store(hint + 1, std::memory_order_relaxed);
            return &m_Objects[hint + 1];
        }
        return FindObjectByBisection(pathID);
    }
    const ObjectMap& GetObjects() const { return m_Objects; }

    // --- Type table, script types, externals ---
    const TypeMap& GetTypeMap() const { return m_Types; }
    static bool IsScriptTypeID(int32_t typeID) { return typeID < 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    const ScriptTypes& GetScriptTypes() const { return m_ScriptTypes; }
    const ExternalFileRefArray& GetExternals() const { return m_Externals; }
    ExternalFileRefArray& GetExternals() { return m_Externals; }
    void AppendExternal(const ExternalFileRef& external) { m_Externals.push_back(external); }

    // --- Header facts ---
    int32_t GetVersion() const { return m_Version; }
    bool IsBigEndian() const { return m_Endianess != 0; }
    uint8_t GetEndianess() const { return m_Endianess; }
    BuildTargetPlatform GetBuildTargetPlatform() const { return m_TargetPlatform; }
    const KavriStr& GetEngineVersion() const { return m_EngineVersion; }
    TransferInstructionFlags GetOptions() const { return m_Options; }
    size_t GetReadStartPosition() const { return m_ReadOffset; }
    size_t GetReadSize() const { return m_ReadEndOffset - m_ReadOffset; }
    size_t GetDataOffset() const { return m_DataOffset; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    MemLabelId GetObjectMemoryLabel() const { return m_MemLabel; }
    void SetObjectMemoryLabel(MemLabelId label) { m_MemLabel = label; }

    // Set and read by the persistent manager only (a file opened as an external stream).
    bool IsExternalStream() const { return m_IsExternalStream; }
    void SetExternalStream(bool externalStream) { m_IsExternalStream = externalStream; }

    // Reads the stored object pathID into `object` (already produced, of the stored class).
    // mode 1 (kCreationFromLoadingThread) reads in threaded-load mode. The object is made
    // persistent or not as asked. Streams the data when the stored tree equals the running
    // code's (or the file has none); otherwise resets the object and reads it through
    // SafeBinaryRead, setting *didReadThroughTypeTree. *storedTree gets the stored tree (null
    // when none). Nothing happens for a path ID the file does not hold.
    void ReadObject(int64_t pathID, int mode, bool isPersistent, const TypeTree** storedTree,
                    bool* didReadThroughTypeTree, Object& object);
    // Reads objects[i] from pathIDs[i] for each of count objects, as ReadObject one by one would
    // (null objects are skipped), keeping the block cache's block from one object to the next.
    void ReadObjects(const int64_t* pathIDs, Object* const* objects, int count, int mode, bool isPersistent);

    // Prefer Release for files that are shared.
    ~SerializedFile();

private:
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    bool ReadHeaderAndMetadata();
    bool ParseMetadata(const uint8_t* metadata, size_t size, bool swap, size_t objectsEnd);
    // The phases of ParseMetadata, in the order the metadata holds them; each is false (the
    // reason reported) when the file is refused.
    bool ParseBuildTarget(MetadataReader& reader);
    bool ParseTypeTable(MetadataReader& reader, bool swap);
    bool ParseType(MetadataReader& reader, bool swap);
    bool ParseObjects(MetadataReader& reader, bool swap, size_t objectsEnd);
    bool CheckEngineVersionWithoutTypeTrees() const;
    bool ParseScriptTypes(MetadataReader& reader);
    bool ParseExternals(MetadataReader& reader);
    bool ParseExternal(MetadataReader& reader, ExternalFileRef& external) const;
    // Decodes m_Objects.size() entries starting at position, which the caller has checked lie
    // inside the metadata; false (reported) when an entry is out of place.
    template<bool kSwap> bool ParseObjectTable(const uint8_t* position, int version, size_t objectsEnd);
    bool ExtractScriptTypes(bool swap);
    const ObjectEntry* FindObjectByBisection(int64_t pathID) const;
    TransferInstructionFlags GetReadFlags(int mode) const;
    // The type entry of an object about to be read, compared once with the running code's tree.
    FileTypeEntry& GetTypeForRead(const ObjectEntry& entry, Object& object);
    // Reads one object whose entry was found, streaming it through streamer when its stored
    // tree matches; otherwise streamer's block is given up and the object read through its tree.
    template<bool kSwap>
    void ReadEntry(const ObjectEntry& entry, TransferInstructionFlags flags, bool isPersistent,
                   ObjectStreamer<kSwap>& streamer, const TypeTree** storedTree, bool* didReadThroughTypeTree,
                   Object& object);
    template<bool kSwap>
    void ReadEntries(const int64_t* pathIDs, Object* const* objects, int count, TransferInstructionFlags flags,
                     bool isPersistent);
    void PatchClassIDs();

    TypeMap m_Types;
    ObjectMap m_Objects;
    ScriptTypes m_ScriptTypes;
    ExternalFileRefArray m_Externals;
    KavriStr m_EngineVersion;

    size_t m_ReadOffset;    // the file's start position in the cacher
    size_t m_ReadEndOffset; // start position + available size
    size_t m_DataOffset;    // versions 9+: the header's data offset; else 0
    int32_t m_Version;
    uint8_t m_Endianess;
    uint8_t m_HasTypeTrees;
    bool m_IsExternalStream;
    bool m_OwnsCacher;
    TransferInstructionFlags m_Options;
    BuildTargetPlatform m_TargetPlatform;
    MemLabelId m_MemLabel;
    CacheReaderBase* m_Cacher;
    ResourceImage* m_ResourceImages[kResourceImageCount]; // entries 0 and 2 of the group
    std::atomic<int32_t> m_RefCount;
    // Index of the entry FindObject found last.
    mutable std::atomic<size_t> m_FindHint{0};
    // The type entry ReadObject used last, and its key (reads run one at a time per file).
    FileTypeEntry* m_LastReadType = nullptr;
    int32_t m_LastReadTypeID = 0;
};
