#pragma once
// SerializedFileWriter: writes serialized files in the format the player's reader
// (Runtime/Serialization/SerializedFile/SerializedFile.h) reads, for tools, sample data and
// test fixtures. Any version from 2 to 14, either byte order. The player itself never writes
// serialized files; this library is not linked into it.
//
// Objects are written through the engine's own transfer framework: their data with
// StreamedBinaryWrite (with kInstanceIDRemapping), their type trees with BuildTypeTree and the
// version's stored form (WriteTypeTree). Objects transfer in the machine's byte order only, so
// for a big-endian file every scalar of the written data is then reversed along the object's
// type tree.
//
// Typical use, in memory:
//     SerializedFileWriter writer;
//     writer.AddObject(gameObject, 1);                // path ID 1
//     writer.AddObject(transform, 2);
//     int shared = writer.AddExternal("sharedassets0.assets");   // local file index 1
//     writer.MapInstanceID(material.GetInstanceID(), shared, 7);  // pointers to it -> (1, 7)
//     dynamic_array<uint8_t> bytes(kMemTempAlloc);
//     writer.Write(bytes, 14, kLittleEndian);
// or on disk (any path the file system writes, "mem:/" included):
//     writer.WriteToFile("Temp/level0", 9, kBigEndian);
//
// Persistent pointers: while Write runs, the writer installs its own
// SerializedObjectIdentifierRemapper (restoring the previous one afterwards). An instance ID
// of an object added to this writer becomes (0, its path ID); one given to MapInstanceID
// becomes the pair given there; any other (and 0) becomes the null pointer (0, 0). Write must
// therefore not run while another thread transfers objects.
//
// The object table is written in ascending path-ID order whatever the order of AddObject.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

class Object;

enum SerializedFileEndianess
{
    kLittleEndian = 0,
    kBigEndian = 1
};

class SerializedFileWriter
{
public:
    SerializedFileWriter();
    ~SerializedFileWriter();
    SerializedFileWriter(const SerializedFileWriter&) = delete;
    SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

    // Appends an external reference; returns its local file index (1 for the first).
    int32_t AddExternal(std::string_view pathName, const GUID& guid = GUID(), int32_t type = 0);
    // The local file index of the first external of that path name, 0 when there is none.
    int32_t FindExternal(std::string_view pathName) const;

    // Adds an object under a path ID. The object is transferred when Write runs (so it must
    // stay alive until then) and its class ID, data and type tree come from it. Adding a path
    // ID twice replaces the earlier entry.
    void AddObject(Object& object, int64_t pathID);
    // Adds stored bytes as they are, for fixtures the transfer framework would not produce
    // (damaged data, layouts of other versions). The bytes must already be in the byte order of
    // the file they will be written to. tree: the stored type tree (null: a root node alone when
    // the file has type trees). typeID defaults to the class ID.
    void AddRawObject(int64_t pathID, int classID, const dynamic_array<uint8_t>& data, const TypeTree* tree = nullptr,
                      int16_t scriptTypeIndex = -1, int32_t typeID = kTypeIDFromClassID);
    enum : int32_t
    {
        kTypeIDFromClassID = INT32_MIN
    };

    // Persistent pointers to instanceID are stored as (localFileIndex, pathID).
    void MapInstanceID(int32_t instanceID, int32_t localFileIndex, int64_t pathID);

    // Script types table (versions 11 and later); returns the entry's index for the
    // scriptTypeIndex of AddRawObject / SetScriptTypeIndex.
    int16_t AddScriptType(const LocalSerializedObjectIdentifier& script);
    // Sets the script type index of an object already added.
    void SetScriptTypeIndex(int64_t pathID, int16_t scriptTypeIndex);

    // Options of the written file.
    void SetTypeTreesEnabled(bool enabled) { m_TypeTrees = enabled; }                        // default true
    void SetEngineVersion(std::string_view version) { m_EngineVersion = KavriStr(version); } // default "5.0.0f4"
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }                // default 5
    void SetUserInformation(std::string_view text) { m_UserInformation = KavriStr(text); }
    // Extra flags for the objects' transfers (kInstanceIDRemapping is always set).
    void SetTransferFlags(TransferInstructionFlags flags) { m_TransferFlags = flags; }
    // Type hash (versions 13 and later) of a type ID; zero by default.
    void SetTypeHash(int32_t typeID, const Hash128& typeHash, const Hash128& scriptID = Hash128());

    // Writes the whole file into output (replacing its contents). False, with an error in the
    // log, when the version is not 2-14, a path ID does not fit the version's 32-bit form, or a
    // size passes the format's 32-bit limits.
    bool Write(dynamic_array<uint8_t>& output, int version, SerializedFileEndianess endianess) const;
    bool WriteToFile(std::string_view path, int version, SerializedFileEndianess endianess) const;

    size_t GetObjectCount() const { return m_Objects.size(); }

private:
    struct PendingObject
    {
        Object* object = nullptr; // null for raw objects
        int classID = 0;
        int32_t typeID = 0;
        int16_t scriptTypeIndex = -1;
        dynamic_array<uint8_t> rawData;
        TypeTree* rawTree = nullptr; // owned copy
    };
    struct TypeHashes
    {
        Hash128 typeHash;
        Hash128 scriptID;
    };
    class Remapper;
    class FileBuilder;

    // The path ID's entry, emptied for the object about to be added (an earlier raw tree freed).
    PendingObject& ResetObject(int64_t pathID);

    std::map<int64_t, PendingObject> m_Objects;
    std::map<int32_t, LocalSerializedObjectIdentifier> m_InstanceIDMap;
    std::map<int32_t, TypeHashes> m_TypeHashes;
    std::vector<ExternalFileRef> m_Externals;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    KavriStr m_EngineVersion;
    KavriStr m_UserInformation;
    int32_t m_TargetPlatform;
    bool m_TypeTrees;
    TransferInstructionFlags m_TransferFlags;
};

// Reads a whole file (any file system path) into memory; false when it cannot be read.
bool ReadWholeFile(std::string_view path, dynamic_array<uint8_t>& output);
