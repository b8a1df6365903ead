/*
 * Loads a serialized file: it reads the header, works out the layout, parses the metadata into
 * tables of types, objects, script types and externals, and then fills live objects from the data
 * by path ID. One of the Init methods must succeed before any object is read, because each lookup
 * and read relies on the tables they build and check. Reads go through m_Cacher, with offsets
 * counted from m_ReadOffset so that a file may sit inside a larger source. An object is streamed
 * straight into its fields when its stored type tree equals the running code's or is absent, and
 * is otherwise matched field by field through the stored tree. Both the table parser and the
 * streamer are templates on byte swapping, chosen once per table, batch or single object from
 * m_Endianess.
 */
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileMetadata.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

// Header fields, table entries and script references are copied as raw bytes and swapped only for
// files marked big-endian, so the machine's own order has to be little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the reader swaps big-endian files on a little-endian machine");

namespace
{
// Class IDs the reader treats specially.
enum : int
{
    kScriptComponentClassID = 114,
    kTerrainClassID = 218,
    kDefaultResourcesTerrainScriptID = 12000
};

// PatchClassIDs takes either this GUID or the path below as naming the default resources; one
// match is enough.
const GUID kDefaultResourcesGUID(0, 0, 14, 0);
const char* const kDefaultResourcesPath = "library/kavri default resources";

// A target outside this list makes ParseBuildTarget fail, and with it the whole load, so a new
// platform has to be added here first.
bool IsAcceptedBuildTarget(int32_t target)
{
    switch (target)
    {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 14:
        case 17:
        case 19:
        case 21:
        case 24:
        case 25: return true;
        default: return false;
    }
}

// Reports the file corrupt, naming the reason; false, for the reader to return.
bool RefuseCorruptFile(const CacheReaderBase* cacher, const char* reason)
{
    ErrorString(Format("The serialized file '%s' is corrupted and can not be loaded: %s.",
                       cacher != nullptr ? cacher->GetSourceName() : "", reason));
    return false;
}
} // namespace

// --- ExternalFileRefArray ---

ExternalFileRef& ExternalFileRefArray::push_back(const ExternalFileRef& value)
{
    // All chunks are full, so one more is allocated. Existing elements are never moved, which
    // keeps references returned earlier valid while the array grows; with a chunk size of 4, the
    // fifth element would go to chunk 1, slot 0.
    if (m_Size == m_Chunks.size() * kChunkSize)
    {
        ExternalFileRef* chunk = static_cast<ExternalFileRef*>(
            KAVRI_MALLOC_ALIGNED(kMemSerialization, sizeof(ExternalFileRef) * kChunkSize,
                                 alignof(ExternalFileRef) < 16 ? 16 : alignof(ExternalFileRef)));
        m_Chunks.push_back(chunk);
    }
    ExternalFileRef* slot = &m_Chunks[m_Size / kChunkSize][m_Size % kChunkSize];
    // The chunk is raw memory, so the element is constructed in place; resize runs the matching
    // destructor.
    new (slot) ExternalFileRef(value);
    ++m_Size;
    return *slot;
}

// Shrinking destroys elements from the back but keeps their chunks, which later push_back calls
// fill again before allocating. Growing appends default references.
void ExternalFileRefArray::resize(size_t size)
{
    while (m_Size > size)
    {
        --m_Size;
        m_Chunks[m_Size / kChunkSize][m_Size % kChunkSize].~ExternalFileRef();
    }
    while (m_Size < size)
        push_back(ExternalFileRef());
}

void ExternalFileRefArray::clear()
{
    // The elements must be destroyed before their chunks are freed, since freeing raw memory runs
    // no destructors.
    resize(0);
    for (ExternalFileRef* chunk : m_Chunks)
        KAVRI_FREE(kMemSerialization, chunk);
    m_Chunks.clear();
}

// --- SerializedFile ---

SerializedFile::SerializedFile()
    : m_Types(), m_Objects(kMemSerialization), m_ScriptTypes(kMemDynamicArray), m_ReadOffset(0), m_ReadEndOffset(0),
      m_DataOffset(0), m_Version(0), m_Endianess(0), m_HasTypeTrees(0), m_IsExternalStream(false), m_OwnsCacher(false),
      m_Options(kNoTransferInstructionFlags), m_TargetPlatform(kBuildNoTargetPlatform), m_MemLabel(kMemBaseObject),
      m_Cacher(nullptr), m_ResourceImages{nullptr, nullptr, nullptr}, m_RefCount(1)
{
}

// The type trees are owned through the raw pointers in m_Types and are deleted one by one here.
// The cacher is deleted only when ownership was handed over; otherwise it stays the caller's.
SerializedFile::~SerializedFile()
{
    if (m_OwnsCacher && m_Cacher != nullptr)
        KAVRI_DELETE(m_Cacher, kMemFile);
    m_Cacher = nullptr;
    m_Externals.clear();
    m_ScriptTypes.clear();
    m_Objects.clear();
    for (auto& [typeID, entry] : m_Types)
    {
        if (entry.type != nullptr)
            KAVRI_DELETE(entry.type, kMemTypeTree);
    }
    m_Types.clear();
    m_LastReadType = nullptr;
}

void SerializedFile::Release()
{
    // The count starts at 1 for the creator. fetch_sub returns the value before the subtraction,
    // so 1 means this was the last reference. The acquire-release order makes writes by other
    // releasing threads visible before the destructor runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        KAVRI_DELETE(this, kMemSerialization);
}

bool SerializedFile::Init(const KavriStr& path, const ResourceImageGroup& resourceImages, size_t blockSize,
                          int32_t /*unused*/, TransferInstructionFlags options, size_t startPosition, size_t size)
{
    // Ownership of the reader passes to this object straight away, so it is freed by the
    // destructor or by the next InitWithCacher even when loading fails.
    FileBlockReader* reader = KAVRI_NEW(FileBlockReader, kMemFile)(path, blockSize);
    return InitWithCacher(reader, true, resourceImages, options, startPosition, size);
}

bool SerializedFile::InitWithCacher(CacheReaderBase* cacher, bool takeOwnership,
                                    const ResourceImageGroup& resourceImages, TransferInstructionFlags options,
                                    size_t startPosition, size_t size)
{
    // A second initialization replaces the cacher, so an owned one from before is deleted first.
    if (m_OwnsCacher && m_Cacher != nullptr)
        KAVRI_DELETE(m_Cacher, kMemFile);
    m_Cacher = cacher;
    m_OwnsCacher = takeOwnership;
    m_ReadOffset = startPosition;
    const size_t total = cacher->GetTotalLength();
    // The requested size is cut to what the source holds. With a total of 1000, a start of 900 and
    // a size of 500, 100 bytes are available. Subtracting from the total avoids overflow in start
    // + size, and a start past the end gives 0, which the header check then refuses.
    const size_t available = startPosition > total ? 0 : std::min(size, total - startPosition);
    m_ReadEndOffset = startPosition + available;
    m_ResourceImages[kResourceImageResG] = resourceImages.resourceImages[kResourceImageResG];
    m_ResourceImages[kResourceImageResS] = resourceImages.resourceImages[kResourceImageResS];
    // The big-endian option is only a preset until the header gives the file's own byte order;
    // left in the flags it would swap the data of little-endian files too.
    m_Endianess = HasFlag(options, TransferInstructionFlags(kSerializedFileBigEndianOption)) ? 1 : 0;
    m_Options = (options | kLoadedFromSerializedFile) & ~TransferInstructionFlags(kSerializedFileBigEndianOption);
    return ReadHeaderAndMetadata();
}

// The steps depend on each other: the layout needs the header, the metadata needs the layout and
// byte order, and the last two steps need the parsed tables. On failure, tables filled so far may
// remain, so the object must not be used for reading.
bool SerializedFile::ReadHeaderAndMetadata()
{
    const size_t available = m_ReadEndOffset - m_ReadOffset;
    // Too short to hold even a header: refused without a message, like a file of an unknown
    // version.
    if (available < kSerializedFileHeaderSize)
        return false;

    SerializedFileHeader header;
    uint8_t headerBytes[kSerializedFileHeaderSize];
    if (!m_Cacher->ReadRange(headerBytes, m_ReadOffset, sizeof(headerBytes)))
        return false;
    ReadSerializedFileHeader(headerBytes, header);

    // Not a serialized file of a version this player reads: refused without a message.
    if (header.metadataSize == 0xFFFFFFFFu || header.version < kSerializedFileMinimumVersion ||
        header.version > kSerializedFileCurrentVersion)
        return false;
    m_Version = header.version;

    SerializedFileLayout layout;
    const char* error = nullptr;
    // The layout is checked against the available bytes, not the whole source, so a file embedded
    // in an archive can't reach into its neighbours.
    if (!ComputeSerializedFileLayout(header, available, layout, &error))
        return RefuseCorruptFile(m_Cacher, error);
    uint8_t endianess = header.endianess;
    // Before version 9 the byte order is not taken from the header but from a single byte at the
    // offset the layout gives.
    if (m_Version < 9 && !m_Cacher->ReadRange(&endianess, m_ReadOffset + layout.endianessOffset, 1))
        return false;
    if (endianess > 1)
        return RefuseCorruptFile(m_Cacher, "its endianness is neither 0 nor 1");
    m_Endianess = endianess;
    m_DataOffset = layout.dataOffset;

    // The metadata is bounded by the size the file reports, but a file inside an archive may
    // report more than its data can produce: its last byte is read before the metadata gets
    // memory of its claimed size.
    uint8_t lastMetadataByte;
    // With metadata at offset 20 and 100 bytes long, this reads the byte at 119. Empty metadata
    // has no last byte, so the test is skipped.
    if (layout.metadataSize != 0 &&
        !m_Cacher->ReadRange(&lastMetadataByte, m_ReadOffset + layout.metadataOffset + layout.metadataSize - 1, 1))
        return RefuseCorruptFile(m_Cacher, "the metadata lies past the end of the data");
    dynamic_array<uint8_t> metadata(kMemSerialization);
    // The bytes need no clearing: the read below either fills all of them or fails the load.
    metadata.resize_uninitialized(layout.metadataSize);
    if (layout.metadataSize != 0 &&
        !m_Cacher->ReadRange(metadata.data(), m_ReadOffset + layout.metadataOffset, layout.metadataSize))
        return RefuseCorruptFile(m_Cacher, "the metadata lies past the end of the data");
    if (!ParseMetadata(metadata.data(), metadata.size(), m_Endianess != 0, layout.objectsEnd))
        return false;

    // Files before version 11 have no script type table in their metadata, so it is rebuilt from
    // the objects' data. This needs the parsed objects and type trees, and must come before
    // PatchClassIDs, which follows the script type indices.
    if (m_Version < 11 && !ExtractScriptTypes(m_Endianess != 0))
        return false;

    PatchClassIDs();
    return true;
}

// Fills the entries already sized by ParseObjects, in stored order. An entry takes 24 bytes from
// version 14 (8 for the identifier, then 4 + 4 + 4 + 2 + 2) and 20 before it, where the identifier
// takes 4. These sums must agree with entrySize in ParseObjects.
template<bool kSwap> bool SerializedFile::ParseObjectTable(const uint8_t* position, int version, size_t objectsEnd)
{
    // The caller checked that every entry lies inside the metadata.
    auto load = [&position]<class T>(T& value) {
        // memcpy is used because the position need not be aligned for T: from version 14 an 8-byte
        // identifier is only aligned to 4, and earlier tables are not aligned at all.
        memcpy(&value, position, sizeof(T));
        if constexpr (kSwap)
            SwapEndianBytes(value);
        position += sizeof(T);
    };
    const bool wideIdentifiers = version >= 14;
    const bool hasScriptTypes = version >= 11;
    for (ObjectEntry& entry : m_Objects)
    {
        if (wideIdentifiers)
        {
            load(entry.pathID);
        }
        else
        {
            int32_t narrow;
            load(narrow);
            // The narrow identifier is signed and is widened with its sign, so a stored -5 stays
            // -5.
            entry.pathID = narrow;
        }
        uint16_t classID;
        uint16_t scriptTypeIndex;
        load(entry.byteStart);
        load(entry.byteSize);
        load(entry.typeID);
        load(classID);
        load(scriptTypeIndex);
        // The 16 stored bits are taken as signed, so 65535 becomes -1.
        entry.classID = int16_t(classID);
        // Before version 11 the two bytes are still read, to keep the position right, but their
        // value is dropped; ExtractScriptTypes assigns the index later.
        entry.scriptTypeIndex = hasScriptTypes ? int16_t(scriptTypeIndex) : int16_t(-1);
        // The object's bytes must lie inside the file's data.
        const int64_t start = int64_t(entry.byteStart) + int64_t(m_DataOffset);
        // The sums are done in 64 bits, and negative values are ruled out before the unsigned
        // comparison. With a data offset of 4096, a start of 100 and a size of 50, the object ends
        // at 4246, which may equal objectsEnd but not pass it. m_ReadOffset is not part of this
        // sum; it is added when the object is read.
        if (start < 0 || entry.byteSize < 0 || uint64_t(start) + uint64_t(entry.byteSize) > uint64_t(objectsEnd))
            return RefuseCorruptFile(
                m_Cacher, Format("object %lld lies outside the file's data", (long long)entry.pathID).c_str());
        // Objects are found by bisection: the table must be strictly ascending.
        if (&entry != m_Objects.begin() && (&entry)[-1].pathID >= entry.pathID)
            return RefuseCorruptFile(m_Cacher, "its object table is not in ascending order of path IDs");
    }
    return true;
}

// The sections carry no offsets of their own: each parser leaves the reader where the next one
// starts, so their order is fixed by the format. The engine version check waits for the objects
// because a file without any needs no matching version, and the script types come after the
// objects because they check every object's index.
bool SerializedFile::ParseMetadata(const uint8_t* data, size_t size, bool swap, size_t objectsEnd)
{
    MetadataReader reader(data, size, swap);
    if (!ParseBuildTarget(reader) || !ParseTypeTable(reader, swap))
        return false;
    // These versions store one extra 32-bit value before the object table. It is read only to step
    // over it.
    if (m_Version >= 7 && m_Version <= 13)
    {
        int32_t skipped;
        if (!reader.Read(skipped))
            return RefuseCorruptFile(m_Cacher, "the metadata ends before its object table");
    }
    if (!ParseObjects(reader, swap, objectsEnd) || !CheckEngineVersionWithoutTypeTrees() || !ParseScriptTypes(reader) ||
        !ParseExternals(reader))
        return false;
    if (m_Version >= 5 && !reader.SkipString())
        return RefuseCorruptFile(m_Cacher, "the metadata ends before its user information");
    return true;
}

// The engine version and the build target.
bool SerializedFile::ParseBuildTarget(MetadataReader& reader)
{
    if (m_Version >= 7)
        reader.ReadStringToEnd(m_EngineVersion);
    // Older files name no target, so m_TargetPlatform keeps the value it already has.
    if (m_Version < 8)
        return true;
    int32_t target;
    if (!reader.Read(target))
        return RefuseCorruptFile(m_Cacher, "the metadata ends inside its build target");
    if (!IsAcceptedBuildTarget(target))
    {
        ErrorString(
            Format("The file can not be loaded because it was created for another build target that is not compatible "
                   "with this platform.\n"
                   "Please make sure to build AssetBundles using the build target platform that it is used by.\n"
                   "File's Build target is: %d\n",
                   target));
        return false;
    }
    m_TargetPlatform = target;
    return true;
}

// From version 13 a byte says whether type trees are stored. Earlier files store a tree with every
// type, so having at least one type means having trees.
bool SerializedFile::ParseTypeTable(MetadataReader& reader, bool swap)
{
    int32_t typeCount = 0;
    if (m_Version >= 13)
    {
        uint8_t present;
        if (!reader.Read(present) || !reader.Read(typeCount))
            return RefuseCorruptFile(m_Cacher, "the metadata ends inside its type table");
        m_HasTypeTrees = present != 0 ? 1 : 0;
    }
    else
    {
        if (!reader.Read(typeCount))
            return RefuseCorruptFile(m_Cacher, "the metadata ends inside its type table");
        m_HasTypeTrees = typeCount > 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < typeCount; ++i)
    {
        if (!ParseType(reader, swap))
            return false;
    }
    return true;
}

// One entry of the type table; a later entry of a class ID replaces an earlier one.
bool SerializedFile::ParseType(MetadataReader& reader, bool swap)
{
    int32_t classID;
    if (!reader.Read(classID))
        return RefuseCorruptFile(m_Cacher, "the metadata ends inside its type table");
    FileTypeEntry parsed;
    if (m_Version >= 13)
    {
        // Only a negative class ID is followed by a script hash: -2 is followed by two hashes, 1
        // by the type hash alone.
        if (classID < 0 && !reader.ReadHash(parsed.scriptID))
            return RefuseCorruptFile(m_Cacher, "the metadata ends inside its type table");
        if (!reader.ReadHash(parsed.typeHash))
            return RefuseCorruptFile(m_Cacher, "the metadata ends inside its type table");
    }
    if (m_Version < 13 || m_HasTypeTrees)
    {
        TypeTree* tree = KAVRI_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        // The tree is parsed through a copy of the position, and the reader moves past it only on
        // success.
        const uint8_t* position = reader.Position();
        if (!ReadTypeTree(*tree, position, reader.End(), m_Version, swap))
        {
            // The tree is not in m_Types yet, so nothing else would free it.
            KAVRI_DELETE(tree, kMemTypeTree);
            return RefuseCorruptFile(m_Cacher, "a type tree could not be read");
        }
        reader.SetPosition(position);
        parsed.type = tree;
    }
    // The map creates the entry on the first use of a class ID. For a repeated ID, the earlier
    // tree is deleted before its pointer is overwritten; the assignment then hands the new tree to
    // the map.
    FileTypeEntry& entry = m_Types[classID];
    if (entry.type != nullptr)
        KAVRI_DELETE(entry.type, kMemTypeTree);
    entry = parsed;
    return true;
}

bool SerializedFile::ParseObjects(MetadataReader& reader, bool swap, size_t objectsEnd)
{
    int32_t objectCount;
    if (!reader.Read(objectCount))
        return RefuseCorruptFile(m_Cacher, "the metadata ends before its object table");
    if (objectCount <= 0)
        return true;
    // Version 14 pads the first entry's identifier to a multiple of 4; its 24-byte entries
    // keep every later one aligned.
    if (m_Version >= 14 && !reader.AlignFromStart(4))
        return RefuseCorruptFile(m_Cacher, "the metadata ends inside its object table");
    const size_t entrySize = m_Version >= 14 ? 24 : 20;
    // Dividing the remaining bytes avoids an overflowing product and bounds the allocation below
    // by the real metadata size. With 240 bytes left, version 14 allows at most 10 objects. The
    // test must follow the alignment, which uses up bytes itself.
    if (size_t(objectCount) > reader.Remaining() / entrySize)
        return RefuseCorruptFile(m_Cacher, "its object count is larger than its metadata can hold");
    m_Objects.resize_uninitialized(size_t(objectCount));
    const uint8_t* position = reader.Position();
    const bool parsed = swap ? ParseObjectTable<true>(position, m_Version, objectsEnd)
                             : ParseObjectTable<false>(position, m_Version, objectsEnd);
    if (!parsed)
    {
        // Entries after the failing one were never initialized, so the whole table is dropped.
        m_Objects.clear();
        return false;
    }
    // ParseObjectTable advances its own copy of the position, so the reader is moved past the
    // table here.
    reader.SetPosition(position + size_t(objectCount) * entrySize);
    return true;
}

// Objects of a file without type trees are read as the running code lays them out, so the file
// must come from this engine version (unless its objects stay hidden).
bool SerializedFile::CheckEngineVersionWithoutTypeTrees() const
{
    if (m_Objects.empty() || m_HasTypeTrees || HasFlag(m_Options, kHideLoadedObjects))
        return true;
    const char* text = m_EngineVersion.c_str();
    const char* lineFeed = strchr(text, '\n');
    // With a line feed in the version text, the part after the first one must be exactly "2" and
    // the part before it is not compared: "x\n2" passes and "x\n3" fails. Without a line feed, the
    // whole text must equal the expected version.
    const bool accepted =
        lineFeed == nullptr ? m_EngineVersion == KAVRI_SERIALIZED_FILE_ENGINE_VERSION : strcmp(lineFeed + 1, "2") == 0;
    if (!accepted)
    {
        ErrorString(Format(
            "Invalid serialized file version. File: \"%s\". Expected version: " KAVRI_SERIALIZED_FILE_ENGINE_VERSION
            ". Actual version: %s.",
            m_Cacher->GetSourceName(), text));
        return false;
    }
    return true;
}

// The script types (version 11 and later), then every object's script type index checked.
bool SerializedFile::ParseScriptTypes(MetadataReader& reader)
{
    if (m_Version >= 11)
    {
        int32_t count;
        if (!reader.Read(count))
            return RefuseCorruptFile(m_Cacher, "the metadata ends before its script types");
        if (count > 0)
        {
            // Each script type is counted as at least 8 bytes, so 80 remaining bytes allow no more
            // than 10. This keeps a corrupt count from reserving a huge array.
            if (size_t(count) > reader.Remaining() / 8)
                return RefuseCorruptFile(m_Cacher, "its script type count is larger than its metadata can hold");
            m_ScriptTypes.reserve(size_t(count));
        }
        for (int32_t i = 0; i < count; ++i)
        {
            LocalSerializedObjectIdentifier script;
            if (!reader.Read(script.localSerializedFileIndex) ||
                !reader.ReadLocalIdentifier(m_Version, script.localIdentifierInFile))
                return RefuseCorruptFile(m_Cacher, "the metadata ends inside its script types");
            m_ScriptTypes.push_back(script);
        }
    }
    // An index of -1 means the object has no script type. Because every other index is checked
    // here, GetObjectCreationInfo can index m_ScriptTypes without a test. Before version 11 all
    // indices are still -1 at this point.
    for (const ObjectEntry& entry : m_Objects)
    {
        if (entry.scriptTypeIndex < -1 || entry.scriptTypeIndex >= int(m_ScriptTypes.size()))
            return RefuseCorruptFile(
                m_Cacher,
                Format("object %lld names a script type the file does not hold", (long long)entry.pathID).c_str());
    }
    return true;
}

bool SerializedFile::ParseExternals(MetadataReader& reader)
{
    int32_t externalCount;
    if (!reader.Read(externalCount))
        return RefuseCorruptFile(m_Cacher, "the metadata ends before its externals");
    if (externalCount > 0)
    {
        // The smallest possible entry, with one byte for each empty string. From version 6 it is 1
        // + 16 for the GUID + 4 for the type + 1 for the path = 22; version 5 lacks the first
        // string, giving 21; older entries hold only the path.
        const size_t minimumEntry = m_Version >= 6 ? 22 : m_Version >= 5 ? 21 : 1;
        if (size_t(externalCount) > reader.Remaining() / minimumEntry)
            return RefuseCorruptFile(m_Cacher, "its externals count is larger than its metadata can hold");
        // The references are default-constructed first, so fields that an older version does not
        // store keep their defaults.
        m_Externals.resize(size_t(externalCount));
    }
    for (int32_t i = 0; i < externalCount; ++i)
    {
        if (!ParseExternal(reader, m_Externals[size_t(i)]))
            return RefuseCorruptFile(m_Cacher, "the metadata ends inside its externals");
    }
    return true;
}

// One external reference; false when the metadata ends inside it.
bool SerializedFile::ParseExternal(MetadataReader& reader, ExternalFileRef& external) const
{
    // Versions before 5 store only the path. The string that version 6 added in front is skipped,
    // not kept. Failure is returned without a message, because ParseExternals reports it.
    if (m_Version >= 5)
    {
        if (m_Version >= 6 && !reader.SkipString())
            return false;
        for (uint32_t& word : external.guid.data)
        {
            if (!reader.Read(word))
                return false;
        }
        if (!reader.Read(external.type))
            return false;
    }
    return reader.ReadString(external.pathName);
}

// Rebuilds the script type table for files before version 11 by reading the "m_Script" reference
// out of each script component's data. Every such object gets an entry of its own, even when
// several share one script. A component whose reference can't be located fails the whole load.
bool SerializedFile::ExtractScriptTypes(bool swap)
{
    for (ObjectEntry& entry : m_Objects)
    {
        if (entry.classID != kScriptComponentClassID)
            continue;
        auto failure = [] {
            ErrorString("Script extraction failure");
            return false;
        };
        TypeMap::const_iterator type = m_Types.find(entry.typeID);
        if (type == m_Types.end() || type->second.type == nullptr)
            return failure();
        // The index is kept in 16 signed bits. The last one given out is 32766, after which the
        // table counts as full.
        if (m_ScriptTypes.size() >= 0x7FFF)
            return failure();
        entry.scriptTypeIndex = int16_t(m_ScriptTypes.size());
        // The reference stays valid for the rest of this pass, since the next entry is only added
        // for the next object.
        LocalSerializedObjectIdentifier& script = m_ScriptTypes.emplace_back();

        // The fields before "m_Script" must all have fixed sizes to find it in the data.
        uint64_t offset = 0;
        bool found = false;
        for (TypeTreeIterator child = type->second.type->Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (strcmp(child.Name(), "m_Script") == 0)
            {
                found = true;
                break;
            }
            if (child->m_ByteSize < 0)
                return failure();
            offset += uint64_t(child->m_ByteSize);
            // A field marked this way is followed by padding to a multiple of 4: an offset of 13
            // becomes 16, while 16 stays 16.
            if (child->m_MetaFlag & kMetaAlignAfter)
                offset = (offset + 3) & ~uint64_t(3);
        }
        // Two 32-bit values are read at the offset, so an offset of 16 needs an object of at least
        // 24 bytes. Without this test the read could run into the next object's data.
        if (!found || offset + 8 > uint64_t(entry.byteSize))
            return failure();
        int32_t values[2];
        if (!m_Cacher->ReadRange(values, m_ReadOffset + m_DataOffset + size_t(entry.byteStart) + size_t(offset),
                                 sizeof(values)))
            return failure();
        // The values come as raw bytes through the cacher, past any transfer that would swap them,
        // so a big-endian file's are swapped here.
        if (swap)
        {
            SwapEndianBytes(values[0]);
            SwapEndianBytes(values[1]);
        }
        script.localSerializedFileIndex = values[0];
        script.localIdentifierInFile = values[1];
    }
    return true;
}

// Replaces outdated class IDs in the object table. Only classID changes: typeID keeps the stored
// value, so an object's type is still looked up under the ID the file used. Each object is
// switched on once, so a replaced ID is not replaced again.
void SerializedFile::PatchClassIDs()
{
    for (ObjectEntry& entry : m_Objects)
    {
        switch (entry.classID)
        {
            case kScriptComponentClassID:
            {
                // A component without a script type can't be recognized by its script and stays as
                // it is.
                if (entry.scriptTypeIndex < 0 || size_t(entry.scriptTypeIndex) >= m_ScriptTypes.size())
                    break;
                const LocalSerializedObjectIdentifier& script = m_ScriptTypes[size_t(entry.scriptTypeIndex)];
                // File indices into the externals start at 1, so index 1 means m_Externals[0].
                // Anything below 1 names no external and is left alone.
                if (script.localSerializedFileIndex < 1 || size_t(script.localSerializedFileIndex) > m_Externals.size())
                    break;
                const ExternalFileRef& external = m_Externals[size_t(script.localSerializedFileIndex - 1)];
                if ((external.guid == kDefaultResourcesGUID || external.pathName == kDefaultResourcesPath) &&
                    script.localIdentifierInFile == kDefaultResourcesTerrainScriptID)
                {
                    // The object stops being a script component, so its script link is removed
                    // too; GetObjectCreationInfo then reports it as having no script.
                    entry.classID = kTerrainClassID;
                    entry.scriptTypeIndex = -1;
                }
                break;
            }
            case 241: entry.classID = 240; break;
            case 243: entry.classID = 273; break;
            case 245: entry.classID = 272; break;
            // Stored as 16 bits, so the corrections above 300 compare the stored value.
            case 1012: entry.classID = 1011; break;
            default: break;
        }
    }
}

// Relies on the strictly ascending path IDs that ParseObjectTable enforces. lower_bound gives the
// first entry not below pathID, which may be the end or a larger ID, so the match is tested
// afterwards.
const ObjectEntry* SerializedFile::FindObjectByBisection(int64_t pathID) const
{
    const ObjectEntry* begin = m_Objects.begin();
    const ObjectEntry* end = m_Objects.end();
    const ObjectEntry* found =
        std::lower_bound(begin, end, pathID, [](const ObjectEntry& entry, int64_t id) { return entry.pathID < id; });
    if (found == end || found->pathID != pathID)
        return nullptr;
    // The position found is kept as a hint for later lookups. It is an atomic because this const
    // method may change it while another thread looks up an object.
    m_FindHint.store(size_t(found - begin), std::memory_order_relaxed);
    return found;
}

int SerializedFile::GetClassID(int64_t pathID) const
{
    const ObjectEntry* entry = FindObject(pathID);
    return entry != nullptr ? entry->classID : -1;
}

// Returns false and leaves the outputs untouched for an unknown path ID. An object without a
// script type gets file index -1 and identifier 0. The label is the same for every object of the
// file.
bool SerializedFile::GetObjectCreationInfo(int64_t pathID, int& classID, LocalSerializedObjectIdentifier& script,
                                           MemLabelId& label) const
{
    const ObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return false;
    classID = entry->classID;
    label = m_MemLabel;
    if (entry->scriptTypeIndex < 0)
    {
        script.localSerializedFileIndex = -1;
        script.localIdentifierInFile = 0;
    }
    else
    {
        script = m_ScriptTypes[size_t(entry->scriptTypeIndex)];
    }
    return true;
}

// The table is ascending, so the last entry holds the largest path ID; an empty file gives 0.
int64_t SerializedFile::GetLastPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }

// Appends to pathIDs without clearing it. Objects are left out when their class is unknown, has no
// factory or is abstract, since no instance could be made for them.
void SerializedFile::ListPathIDs(dynamic_array<int64_t>& pathIDs) const
{
    pathIDs.reserve(pathIDs.size() + m_Objects.size());
    // A file's objects are mostly of a few classes in runs: the answer for the last class is kept.
    int lastClassID = -1;
    bool lastLoadable = false;
    for (const ObjectEntry& entry : m_Objects)
    {
        if (entry.classID != lastClassID)
        {
            const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.classID);
            lastClassID = entry.classID;
            lastLoadable = rtti != nullptr && rtti->factory != nullptr && !rtti->isAbstract;
        }
        if (lastLoadable)
            pathIDs.push_back(entry.pathID);
    }
}

namespace
{
// Only logs: the object keeps whatever was read, and the caller carries on with the next one.
void ReportMismatch(Object& object, int classID, size_t bytesRead, int32_t expected)
{
    if (classID == kScriptComponentClassID)
        ErrorStringObject(
            Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected "
                   "%d bytes)\n"
                   "Did you #ifdef KAVRI_EDITOR a section of your serialized properties in any of your scripts?",
                   int(bytesRead), int(expected)),
            object.GetInstanceID());
    else
        ErrorStringObject(
            Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                   Object::ClassIDToString(classID).c_str(), int(bytesRead), int(expected)),
            object.GetInstanceID());
}

} // namespace

// Streams objects out of one source with one reader, whose block stays locked from one object to
// the next until the streamer is paused or goes.
template<bool kSwap> class ObjectStreamer
{
public:
    ObjectStreamer(CacheReaderBase* cacher, TransferInstructionFlags flags, ResourceImage* const* images)
        : m_Cacher(cacher), m_Reader(m_Transfer.Init(flags))
    {
        // Without images the reader is left with none set; big-endian files are read this way.
        if (images != nullptr)
        {
            m_Reader.SetResourceImage(kResourceImageResG, images[kResourceImageResG]);
            m_Reader.SetResourceImage(kResourceImageResS, images[kResourceImageResS]);
        }
    }
    ~ObjectStreamer() { Pause(); }
    // A copy's m_Reader would refer to the same reader as the original's, and both destructors
    // would end its reading.
    ObjectStreamer(const ObjectStreamer&) = delete;
    ObjectStreamer& operator=(const ObjectStreamer&) = delete;

    // Reads object from [position, position + size) and returns the number of bytes read.
    size_t Stream(Object& object, size_t position, size_t size, int64_t pathID)
    {
        // Init runs again for each object to pass on its memory label; the flags stay those given
        // to the constructor.
        m_Transfer.Init(m_Transfer.GetFlags(), object.GetMemoryLabel());
        m_Reader.SetReadingObject(object.GetClassName().c_str(), pathID);
        // Only the first object after construction or a pause begins a reading. Later ones move
        // the running reader, which saves giving back and taking the same block between
        // neighbouring objects.
        if (m_Reading)
            m_Reader.MoveToRange(position, size);
        else
            m_Reader.BeginReading(m_Cacher, position, size);
        m_Reading = true;
        object.VirtualRedirectTransfer(m_Transfer);
        // FinishRange gives the position reached, so an object starting at 4196 and ending at 4246
        // gives 50 bytes.
        return m_Reader.FinishRange() - position;
    }
    // Gives the locked block back, so that another reader may use the source.
    void Pause()
    {
        // The flag makes a repeated Pause harmless, as when ReadEntry pauses the streamer and its
        // destructor then pauses it again.
        if (m_Reading)
            m_Reader.EndReading();
        m_Reading = false;
    }

private:
    // Must stay declared before m_Reader: members are initialized in declaration order, and
    // m_Reader is bound to what m_Transfer.Init returns.
    StreamedBinaryRead<kSwap> m_Transfer;
    CacheReaderBase* m_Cacher;
    CachedReader& m_Reader;
    bool m_Reading = false;
};

// Builds the flags for one read from the file's options. The swap flag comes from m_Endianess,
// which by then holds the file's own byte order and not the preset from the options.
TransferInstructionFlags SerializedFile::GetReadFlags(int mode) const
{
    TransferInstructionFlags flags = m_Options | kInstanceIDRemapping;
    if (m_Endianess != 0)
        flags |= kConvertEndianess;
    if (mode == kCreationFromLoadingThread)
        flags |= kThreadedLoadMode;
    return flags;
}

FileTypeEntry& SerializedFile::GetTypeForRead(const ObjectEntry& entry, Object& object)
{
    // Objects of one type come in runs: the type read last is kept (map nodes never move).
    if (m_LastReadType == nullptr || m_LastReadTypeID != entry.typeID)
    {
        // For a type ID missing from the table this adds an entry without a tree, so its objects
        // are streamed directly.
        m_LastReadType = &m_Types[entry.typeID];
        m_LastReadTypeID = entry.typeID;
    }
    FileTypeEntry& type = *m_LastReadType;
    // The comparison runs at most once per type, on the first object whose class ID equals the
    // type ID, and its result is kept in equalState. Until then the state stays kNotCompared,
    // which ReadEntry treats like a difference, so the object is read through the stored tree.
    if (m_HasTypeTrees && type.equalState == FileTypeEntry::kNotCompared && object.GetClassID() == entry.typeID)
    {
        TypeTree current(kMemTypeTree);
        BuildTypeTree(object, current, m_Options | kNoNonCriticalMetaFlags);
        type.equalState = type.type != nullptr && IsTypeTreeEqual(*type.type, current) ? FileTypeEntry::kEqual
                                                                                       : FileTypeEntry::kDifferent;
    }
    return type;
}

template<bool kSwap>
void SerializedFile::ReadEntry(const ObjectEntry& entry, TransferInstructionFlags flags, bool isPersistent,
                               ObjectStreamer<kSwap>& streamer, const TypeTree** storedTree,
                               bool* didReadThroughTypeTree, Object& object)
{
    const FileTypeEntry& type = GetTypeForRead(entry, object);
    object.SetIsPersistent(isPersistent);

    // All three offsets are needed: a file at 1000 in its source with data at 4096 has an object
    // with byteStart 100 at 5196.
    const size_t position = m_ReadOffset + m_DataOffset + size_t(entry.byteStart);
    const size_t size = size_t(entry.byteSize);
    if (type.type != nullptr && type.equalState != FileTypeEntry::kEqual)
    {
        // The streamer may still hold a block of m_Cacher from the object before, and it must give
        // that back before a second reader starts on the same source. The next streamed object
        // begins reading anew.
        streamer.Pause();
        SafeBinaryRead transfer;
        CachedReader& reader = transfer.Init(type.type->Root(), position, size, flags, object.GetMemoryLabel());
        reader.SetReadingObject(object.GetClassName().c_str(), entry.pathID);
        reader.BeginReading(m_Cacher, position, size);
        object.Reset();
        object.VirtualRedirectTransfer(transfer);
        const size_t read = reader.EndReading() - position;
        // Reading less than the stored size is accepted here, because the stored layout may differ
        // from the running class. The direct path below expects the layouts to match, so there any
        // difference is reported.
        if (read > size)
            ReportMismatch(object, entry.classID, read, entry.byteSize);
        if (didReadThroughTypeTree != nullptr)
            *didReadThroughTypeTree = true;
    }
    else
    {
        const size_t read = streamer.Stream(object, position, size, entry.pathID);
        if (read != size)
            ReportMismatch(object, entry.classID, read, entry.byteSize);
    }

    // The tree still belongs to m_Types, so the caller must not delete it or use it after this
    // file is gone.
    if (storedTree != nullptr)
        *storedTree = type.type;
    if (HasFlag(m_Options, kHideLoadedObjects))
        object.SetHideFlagsObjectOnly(kHideFlagsAll);
}

template<bool kSwap>
void SerializedFile::ReadEntries(const int64_t* pathIDs, Object* const* objects, int count,
                                 TransferInstructionFlags flags, bool isPersistent)
{
    // Big-endian files have no resource images.
    ObjectStreamer<kSwap> streamer(m_Cacher, flags, kSwap ? nullptr : m_ResourceImages);
    // One streamer serves the whole batch, so path IDs given in file order make the best use of
    // the locked block. Null objects and unknown path IDs are skipped without a message.
    for (int i = 0; i < count; i++)
    {
        if (objects[i] == nullptr)
            continue;
        if (const ObjectEntry* entry = FindObject(pathIDs[i]))
            ReadEntry<kSwap>(*entry, flags, isPersistent, streamer, nullptr, nullptr, *objects[i]);
    }
}

// Entries of pathIDs and objects correspond by index. The byte order and the flags are settled
// once for the batch.
void SerializedFile::ReadObjects(const int64_t* pathIDs, Object* const* objects, int count, int mode, bool isPersistent)
{
    if (m_Endianess != 0)
        ReadEntries<true>(pathIDs, objects, count, GetReadFlags(mode), isPersistent);
    else
        ReadEntries<false>(pathIDs, objects, count, GetReadFlags(mode), isPersistent);
}

void SerializedFile::ReadObject(int64_t pathID, int mode, bool isPersistent, const TypeTree** storedTree,
                                bool* didReadThroughTypeTree, Object& object)
{
    // The outputs are set before the lookup, so an unknown path ID leaves them at false and null
    // and the object untouched.
    if (didReadThroughTypeTree != nullptr)
        *didReadThroughTypeTree = false;
    if (storedTree != nullptr)
        *storedTree = nullptr;
    const ObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return;
    const TransferInstructionFlags flags = GetReadFlags(mode);
    if (m_Endianess != 0)
    {
        ObjectStreamer<true> streamer(m_Cacher, flags, nullptr);
        ReadEntry<true>(*entry, flags, isPersistent, streamer, storedTree, didReadThroughTypeTree, object);
    }
    else
    {
        ObjectStreamer<false> streamer(m_Cacher, flags, m_ResourceImages);
        ReadEntry<false>(*entry, flags, isPersistent, streamer, storedTree, didReadThroughTypeTree, object);
    }
}
