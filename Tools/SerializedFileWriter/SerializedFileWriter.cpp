/*
 * Collects live objects, raw object bytes, external files and script types, and lays them out as
 * one serialized file in a chosen version and byte order. Each write runs a FileBuilder through
 * three phases in a fixed order: the objects' data with their positions and type trees, then the
 * metadata that records these, then the assembly behind a header. While objects transfer, a
 * Remapper turns their instance IDs into pairs of file index and path ID. Writing leaves the
 * collected content unchanged, so one writer can produce several versions; live objects must exist
 * until the last write. A refused step logs its reason and ends the write.
 */
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileMetadata.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

namespace
{
// Works for any alignment above zero, not just powers of two: 20 with 16 gives 35 / 16 = 2, times
// 16 = 32.
size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Sets the array's size to newSize (new bytes zero), growing its storage geometrically:
// dynamic_array's resize reserves exactly, which for a file of many objects would move the
// whole buffer on every append.
void GrowTo(dynamic_array<uint8_t>& array, size_t newSize)
{
    // At a capacity of 100, a need of 101 reserves 200, while a need of 500 reserves exactly 500.
    if (newSize > array.capacity())
        array.reserve(std::max(newSize, array.capacity() * 2));
    array.resize(newSize, 0);
}

// Appends bytes with geometric growth.
void Append(dynamic_array<uint8_t>& array, const uint8_t* bytes, size_t size)
{
    // The source must not lie inside the array, because reserving may move its storage.
    const size_t at = array.size();
    if (at + size > array.capacity())
        array.reserve(std::max(at + size, array.capacity() * 2));
    array.resize_uninitialized(at + size);
    // An empty source may have a null pointer, which memcpy does not accept even for zero bytes.
    if (size != 0)
        memcpy(array.data() + at, bytes, size);
}

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Appends metadata values in the file's byte order.
class MetadataWriter
{
public:
    MetadataWriter(dynamic_array<uint8_t>& output, bool swap) : m_Output(output), m_Swap(swap) {}

    // The stored width is sizeof(T), which is why callers cast to an exact type. The value is a
    // copy, so swapping leaves the caller's alone.
    template<class T> void Write(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        Append(m_Output, reinterpret_cast<const uint8_t*>(&value), sizeof(T));
    }
    void WriteHash(const Hash128& hash)
    {
        // Swapped word by word, not kept as 16 plain bytes, so a hash's bytes differ between the
        // byte orders.
        for (uint32_t word : hash.hashData.u32)
            Write(word);
    }
    void WriteString(const KavriStr& text)
    {
        // No length is stored: the terminating zero ends the string, and an empty one takes a
        // single byte.
        Append(m_Output, reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    }
    // An identifier of an object in a file: version 14 pads to a multiple of 4 from the
    // metadata's start and stores 64 bits, earlier versions 32 bits. False when it does not fit.
    bool WriteLocalIdentifier(int version, int64_t identifier)
    {
        if (version >= 14)
        {
            // With 21 bytes written so far, three zeros follow and the identifier fills bytes 24
            // to 31.
            AlignFromStart();
            Write(identifier);
            return true;
        }
        if (!FitsInt32(identifier))
            return false;
        Write(int32_t(identifier));
        return true;
    }
    // Zero bytes up to the next multiple of 4 from the metadata's first byte.
    void AlignFromStart() { GrowTo(m_Output, AlignUp(m_Output.size(), 4)); }

private:
    dynamic_array<uint8_t>& m_Output;
    bool m_Swap;
};

void WriteObjectData(Object& object, TransferInstructionFlags flags, dynamic_array<uint8_t>& output)
{
    ArrayCacheWriter cacher(output);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    object.VirtualRedirectTransfer(transfer);
    // Ends the cached write, so that the output holds the whole object before the caller swaps or
    // copies it.
    transfer.GetCachedWriter().FinishWriting();
}

// Objects transfer only in the machine's byte order (the engine has no byte-swapping writer
// for them), so big-endian data is made from the written bytes by walking them along the
// object's type tree and reversing every 2-, 4- and 8-byte scalar in place, element counts
// included, except in nodes stored alike in both byte orders (the packed colour's word). False
// when the bytes do not follow the tree.
bool SwapNodeData(const TypeTreeIterator& node, uint8_t* data, size_t size, size_t& position)
{
    // Tested before the other kinds, so that the node is stepped over whole and its children are
    // not visited.
    if (IsStoredInEitherByteOrderAlike(node))
    {
        // The subtraction cannot wrap: position never passes size, because each step checks what
        // remains and the alignment below is capped.
        if (size - position < size_t(node->m_ByteSize))
            return false;
        position += size_t(node->m_ByteSize);
    }
    else if (node->m_IsArray)
    {
        // An array node's first child describes the element count, the second one element.
        const TypeTreeIterator countNode = node.Children();
        const TypeTreeIterator element = countNode.IsNull() ? TypeTreeIterator() : countNode.Next();
        if (element.IsNull() || size - position < 4)
            return false;
        // The count is read before it is reversed, as the loop needs the machine's value: bytes 03
        // 00 00 00 become 00 00 00 03, and three elements are walked.
        int32_t count;
        memcpy(&count, data + position, 4);
        uint32_t swapped = SwapEndianBytes32(uint32_t(count));
        memcpy(data + position, &swapped, 4);
        position += 4;
        if (count < 0)
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            // The same element node is walked each time; only position moves on.
            if (!SwapNodeData(element, data, size, position))
                return false;
        }
    }
    else if (!node.Children().IsNull())
    {
        // A structure's size is the sum of what its children consume; its own byte size is not
        // consulted.
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            if (!SwapNodeData(child, data, size, position))
                return false;
        }
    }
    else
    {
        const int32_t byteSize = node->m_ByteSize;
        if (byteSize < 0 || size - position < size_t(byteSize))
            return false;
        uint8_t* at = data + position;
        // Other sizes are stepped over unchanged, such as the single bytes of a string.
        if (byteSize == 2 || byteSize == 4 || byteSize == 8)
            std::reverse(at, at + byteSize);
        position += size_t(byteSize);
    }
    // Counted from the object's start: 5 becomes 8. The cap covers an object that ends without its
    // padding: at a size of 6 the position stays at 6.
    if (node->m_MetaFlag & kMetaAlignAfter)
        position = std::min(size, (position + 3) & ~size_t(3));
    return true;
}

bool SwapObjectData(const TypeTree& tree, dynamic_array<uint8_t>& data)
{
    size_t position = 0;
    // Bytes left over count as a failure too, since they mean that the tree does not describe all
    // of the data.
    return SwapNodeData(tree.Root(), data.data(), data.size(), position) && position == data.size();
}

// Nodes name their type and field by offsets into the string buffer, so both are copied together.
// The caller owns the copy.
TypeTree* CloneTree(const TypeTree& tree)
{
    TypeTree* copy = KAVRI_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    copy->m_Nodes.assign(tree.m_Nodes.begin(), tree.m_Nodes.end());
    copy->m_StringBuffer.assign(tree.m_StringBuffer.begin(), tree.m_StringBuffer.end());
    return copy;
}

// Returns false so that a caller can log and fail in a single return statement.
bool Refuse(const KavriStr& reason)
{
    ErrorString("SerializedFileWriter: " + reason);
    return false;
}
} // namespace

// While a file is written: instance IDs of the written objects and of the mapped ones become
// their stored (local file index, path ID) pairs; everything else becomes null.
class SerializedFileWriter::Remapper : public SerializedObjectIdentifierRemapper
{
public:
    explicit Remapper(const std::map<int32_t, LocalSerializedObjectIdentifier>& map) : m_Map(map)
    {
        // Installed for this object's lifetime only; the destructor puts the previous remapper
        // back on early returns as well.
        m_Previous = SetSerializedObjectIdentifierRemapper(this);
    }
    ~Remapper() { SetSerializedObjectIdentifierRemapper(m_Previous); }

    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override
    {
        auto found = m_Map.find(instanceID);
        // Instance ID 0 is the null reference and stays null even if the map has an entry for it.
        identifier = found != m_Map.end() && instanceID != 0 ? found->second : LocalSerializedObjectIdentifier();
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&,
                                                     int32_t& instanceID) override
    {
        instanceID = 0;
    }

private:
    const std::map<int32_t, LocalSerializedObjectIdentifier>& m_Map;
    SerializedObjectIdentifierRemapper* m_Previous;
};

SerializedFileWriter::SerializedFileWriter()
    : m_ScriptTypes(kMemDynamicArray), m_EngineVersion(KAVRI_SERIALIZED_FILE_ENGINE_VERSION), m_TargetPlatform(5),
      m_TypeTrees(true), m_TransferFlags(kNoTransferInstructionFlags)
{
}

SerializedFileWriter::~SerializedFileWriter()
{
    // Only the trees cloned for raw objects are owned here; live objects remain the caller's.
    for (auto& [pathID, pending] : m_Objects)
    {
        if (pending.rawTree != nullptr)
            KAVRI_DELETE(pending.rawTree, kMemTypeTree);
    }
}

int32_t SerializedFileWriter::AddExternal(std::string_view pathName, const GUID& guid, int32_t type)
{
    ExternalFileRef external;
    external.pathName = KavriStr(pathName);
    external.guid = guid;
    external.type = type;
    m_Externals.push_back(external);
    // The index as references store it: the first external is 1, because 0 means the file itself.
    return int32_t(m_Externals.size());
}

// Gives the same numbering from 1 as AddExternal, and the first match when a path was added twice.
// 0 means not found, which a caller must not use as a file index.
int32_t SerializedFileWriter::FindExternal(std::string_view pathName) const
{
    for (size_t i = 0; i < m_Externals.size(); ++i)
        if (std::string_view(m_Externals[i].pathName.c_str(), m_Externals[i].pathName.size()) == pathName)
            return int32_t(i + 1);
    return 0;
}

SerializedFileWriter::PendingObject& SerializedFileWriter::ResetObject(int64_t pathID)
{
    PendingObject& pending = m_Objects[pathID];
    // A path ID added again replaces its earlier object; the old tree is deleted first because the
    // assignment below would lose its pointer.
    if (pending.rawTree != nullptr)
        KAVRI_DELETE(pending.rawTree, kMemTypeTree);
    pending = PendingObject();
    return pending;
}

void SerializedFileWriter::AddObject(Object& object, int64_t pathID)
{
    PendingObject& pending = ResetObject(pathID);
    pending.object = &object;
    pending.classID = object.GetClassID();
    pending.typeID = pending.classID;
    // Index 0 is the file being written. The map is used only during a write, so objects may refer
    // to each other whatever the order they were added in.
    if (object.GetInstanceID() != 0)
        m_InstanceIDMap[object.GetInstanceID()] = LocalSerializedObjectIdentifier{0, pathID};
}

// Data and tree are copied, so the caller may drop both. The bytes are later stored as given, so
// for a big-endian file they must already be big-endian.
void SerializedFileWriter::AddRawObject(int64_t pathID, int classID, const dynamic_array<uint8_t>& data,
                                        const TypeTree* tree, int16_t scriptTypeIndex, int32_t typeID)
{
    PendingObject& pending = ResetObject(pathID);
    pending.classID = classID;
    // The marker value makes the class its own type; scripts pass a negative type ID instead.
    pending.typeID = typeID == kTypeIDFromClassID ? classID : typeID;
    pending.scriptTypeIndex = scriptTypeIndex;
    pending.rawData.assign(data.begin(), data.end());
    if (tree != nullptr)
        pending.rawTree = CloneTree(*tree);
}

void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t localFileIndex, int64_t pathID)
{
    // Replaces an earlier mapping of the same instance ID, including one made by AddObject. The
    // file index follows AddExternal's numbering.
    m_InstanceIDMap[instanceID] = LocalSerializedObjectIdentifier{localFileIndex, pathID};
}

int16_t SerializedFileWriter::AddScriptType(const LocalSerializedObjectIdentifier& script)
{
    m_ScriptTypes.push_back(script);
    // Counts from 0, unlike externals. It is 16 bits wide because that is the width of the object
    // table's field.
    return int16_t(m_ScriptTypes.size() - 1);
}

void SerializedFileWriter::SetScriptTypeIndex(int64_t pathID, int16_t scriptTypeIndex)
{
    // An unknown path ID is ignored. Call this after the object is added: adding it again resets
    // the index.
    auto found = m_Objects.find(pathID);
    if (found != m_Objects.end())
        found->second.scriptTypeIndex = scriptTypeIndex;
}

void SerializedFileWriter::SetTypeHash(int32_t typeID, const Hash128& typeHash, const Hash128& scriptID)
{
    // Used from version 13 on, and the script's hash only for negative type IDs.
    m_TypeHashes[typeID] = TypeHashes{typeHash, scriptID};
}

// One write of a whole file, in its phases: the objects' data with one type tree per type, the
// metadata in the version's layout, then header, metadata and data put together.
class SerializedFileWriter::FileBuilder
{
public:
    // The remapping flag is always added, so that references in the data go through the Remapper
    // rather than being stored as instance IDs.
    FileBuilder(const SerializedFileWriter& writer, int version, bool swap)
        : m_Writer(writer), m_Version(version), m_Swap(swap), m_Flags(writer.m_TransferFlags | kInstanceIDRemapping),
          m_Data(kMemTempAlloc), m_Metadata(kMemTempAlloc), m_Written(kMemTempAlloc)
    {
    }
    ~FileBuilder()
    {
        for (auto& [typeID, tree] : m_Trees)
        {
            if (tree != nullptr)
                KAVRI_DELETE(tree, kMemTypeTree);
        }
    }
    FileBuilder(const FileBuilder&) = delete;
    FileBuilder& operator=(const FileBuilder&) = delete;

    bool WriteObjects();
    bool WriteMetadata();
    bool Assemble(dynamic_array<uint8_t>& output) const;

private:
    struct WrittenObject
    {
        int64_t pathID;
        size_t start; // in the data area
        // Without the padding that may follow before the next object.
        size_t size;
        // Points into the writer's own map, which does not change while the builder runs.
        const PendingObject* pending;
    };

    bool AppendTransferredObject(int64_t pathID, Object& object, bool needTree, dynamic_array<uint8_t>& bytes,
                                 TypeTree*& objectTree);
    void AppendRawObject(const PendingObject& pending, bool needTree, TypeTree*& objectTree);
    void KeepTypeTree(int32_t typeID, TypeTree* objectTree);

    void WriteTypes(MetadataWriter& writer);
    void WriteRootOnlyTree(int32_t typeID);
    bool WriteObjectTable(MetadataWriter& writer);
    bool WriteScriptTypes(MetadataWriter& writer);
    void WriteExternals(MetadataWriter& writer);

    bool PlaceMetadataBeforeData(SerializedFileHeader& header, dynamic_array<uint8_t>& output) const;
    bool PlaceMetadataAfterData(SerializedFileHeader& header, dynamic_array<uint8_t>& output) const;
    // Versions up to 8 put the objects after the header and count their starts from offset 0.
    size_t ObjectBase() const { return m_Version < 9 ? AlignUp(kSerializedFileHeaderSize, 8) : 0; }

    const SerializedFileWriter& m_Writer;
    const int m_Version;
    const bool m_Swap;
    const TransferInstructionFlags m_Flags;
    dynamic_array<uint8_t> m_Data; // the objects' data, each at a multiple of 8
    dynamic_array<uint8_t> m_Metadata;
    dynamic_array<WrittenObject> m_Written;
    std::map<int32_t, TypeTree*> m_Trees; // owned; null: a type without tree
};

bool SerializedFileWriter::FileBuilder::WriteObjects()
{
    // In place before the first transfer and until the last, because references are translated
    // while objects write themselves.
    Remapper remapper(m_Writer.m_InstanceIDMap);
    dynamic_array<uint8_t> bytes(kMemTempAlloc); // one object's data, storage reused
    m_Written.reserve(m_Writer.m_Objects.size());
    for (const auto& [pathID, pending] : m_Writer.m_Objects)
    {
        // Checked before any data is written, so that the object table can rely on it later.
        if (m_Version < 14 && !FitsInt32(pathID))
            return Refuse(Format("path ID %lld does not fit the 32 bits of version %d", (long long)pathID, m_Version));
        // Data ending at 21 is padded to 24 before the start is taken, so the padding belongs to
        // no object.
        GrowTo(m_Data, AlignUp(m_Data.size(), 8));
        const size_t start = m_Data.size();
        TypeTree* objectTree = nullptr;
        // The tree is needed to swap the data, or to give a type seen for the first time its tree.
        const bool needTree = m_Swap || m_Trees.find(pending.typeID) == m_Trees.end();
        if (pending.object != nullptr)
        {
            if (!AppendTransferredObject(pathID, *pending.object, needTree, bytes, objectTree))
                return false;
        }
        else
        {
            AppendRawObject(pending, needTree, objectTree);
        }
        m_Written.push_back(WrittenObject{pathID, start, m_Data.size() - start, &pending});
        // Called for a null tree as well, so that the type still gets its place in the type table.
        KeepTypeTree(pending.typeID, objectTree);
    }
    return true;
}

bool SerializedFileWriter::FileBuilder::AppendTransferredObject(int64_t pathID, Object& object, bool needTree,
                                                                dynamic_array<uint8_t>& bytes, TypeTree*& objectTree)
{
    if (needTree)
    {
        objectTree = KAVRI_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        // Built with the same flags as the data below; otherwise the tree could describe fields
        // that the data does not hold.
        BuildTypeTree(object, *objectTree, m_Flags);
    }
    bytes.resize(0);
    WriteObjectData(object, m_Flags, bytes);
    // Swapping always asks for a tree, so objectTree is not null here.
    if (m_Swap && !SwapObjectData(*objectTree, bytes))
    {
        // The tree has not reached m_Trees yet, so the destructor would not free it.
        KAVRI_DELETE(objectTree, kMemTypeTree);
        return Refuse(Format("the data of path ID %lld does not follow its type tree", (long long)pathID));
    }
    Append(m_Data, bytes.data(), bytes.size());
    return true;
}

void SerializedFileWriter::FileBuilder::AppendRawObject(const PendingObject& pending, bool needTree,
                                                        TypeTree*& objectTree)
{
    // Stored without swapping in both byte orders, unlike the data of live objects.
    Append(m_Data, pending.rawData.data(), pending.rawData.size());
    if (pending.rawTree != nullptr && needTree)
        objectTree = CloneTree(*pending.rawTree);
}

// The first object of a type gives the type its tree; the trees of later ones are dropped.
void SerializedFileWriter::FileBuilder::KeepTypeTree(int32_t typeID, TypeTree* objectTree)
{
    // Takes ownership of the tree: it either ends up in m_Trees or is deleted here.
    auto type = m_Trees.find(typeID);
    if (type == m_Trees.end())
        m_Trees[typeID] = objectTree;
    else if (objectTree != nullptr)
        KAVRI_DELETE(objectTree, kMemTypeTree);
}

bool SerializedFileWriter::FileBuilder::WriteMetadata()
{
    // The values carry no tags, so the reader knows them by their order alone and each version
    // must get exactly its own set. Version 4, for instance, holds just the types, the objects and
    // the externals.
    MetadataWriter writer(m_Metadata, m_Swap);
    if (m_Version >= 7)
        writer.WriteString(m_Writer.m_EngineVersion);
    if (m_Version >= 8)
        writer.Write(int32_t(m_Writer.m_TargetPlatform));
    WriteTypes(writer);
    if (m_Version >= 7 && m_Version <= 13)
        writer.Write(int32_t(0));
    if (!WriteObjectTable(writer) || !WriteScriptTypes(writer))
        return false;
    WriteExternals(writer);
    if (m_Version >= 5)
        writer.WriteString(m_Writer.m_UserInformation);
    return true;
}

void SerializedFileWriter::FileBuilder::WriteTypes(MetadataWriter& writer)
{
    const bool typeTrees = m_Writer.m_TypeTrees;
    if (m_Version >= 13)
    {
        writer.Write(uint8_t(typeTrees ? 1 : 0));
        writer.Write(int32_t(m_Trees.size()));
    }
    else
    {
        // Before version 13 an entry is little more than its tree, so without trees the list is
        // empty. Later versions list the types anyway, because their entries carry hashes.
        writer.Write(int32_t(typeTrees ? m_Trees.size() : 0));
    }
    if (m_Version < 13 && !typeTrees)
        return;
    for (const auto& [typeID, tree] : m_Trees)
    {
        writer.Write(typeID);
        if (m_Version >= 13)
        {
            auto hashes = m_Writer.m_TypeHashes.find(typeID);
            const TypeHashes stored = hashes != m_Writer.m_TypeHashes.end() ? hashes->second : TypeHashes();
            // The script's hash comes before the type's: an entry takes 4 + 16 = 20 bytes ahead of
            // its tree, or 36 for a script type.
            if (typeID < 0)
                writer.WriteHash(stored.scriptID);
            writer.WriteHash(stored.typeHash);
            if (!typeTrees)
                continue;
        }
        if (tree != nullptr)
            WriteTypeTree(*tree, m_Metadata, m_Version, m_Swap);
        else
            WriteRootOnlyTree(typeID);
    }
}

// A raw object without a tree: a root node alone, which describes no fields.
void SerializedFileWriter::FileBuilder::WriteRootOnlyTree(int32_t typeID)
{
    TypeTree rootOnly(kMemTypeTree);
    const KavriStr& className = Object::ClassIDToString(typeID);
    // A new tree already has its root node, which only lacks its names. A type ID without a
    // registered class falls back to "Object".
    rootOnly.m_Nodes[0].m_TypeStrOffset = rootOnly.InternString(className.empty() ? "Object" : className.c_str());
    rootOnly.m_Nodes[0].m_NameStrOffset = rootOnly.InternString("Base");
    WriteTypeTree(rootOnly, m_Metadata, m_Version, m_Swap);
}

bool SerializedFileWriter::FileBuilder::WriteObjectTable(MetadataWriter& writer)
{
    const size_t objectBase = ObjectBase();
    writer.Write(int32_t(m_Written.size()));
    // An entry takes 20 bytes before version 14 and 24 in it, where the identifier is 8 bytes
    // wide. As 24 is a multiple of 4, only the first entry can need padding.
    for (const WrittenObject& object : m_Written)
    {
        writer.WriteLocalIdentifier(m_Version, object.pathID); // checked to fit by WriteObjects
        // Tests the object's end, which bounds both its start and its size, so neither cast below
        // can overflow.
        if (objectBase + object.start + object.size > size_t(INT32_MAX))
            return Refuse("the objects' data passes the format's 2 GB limit");
        writer.Write(int32_t(objectBase + object.start));
        writer.Write(int32_t(object.size));
        writer.Write(int32_t(object.pending->typeID));
        writer.Write(int16_t(object.pending->classID));
        // Older versions keep the field but get a zero, so that the entry's length stays the same.
        writer.Write(int16_t(m_Version >= 11 ? object.pending->scriptTypeIndex : 0));
    }
    return true;
}

bool SerializedFileWriter::FileBuilder::WriteScriptTypes(MetadataWriter& writer)
{
    // There is no such table before version 11, and leaving it out is not a failure.
    if (m_Version < 11)
        return true;
    writer.Write(int32_t(m_Writer.m_ScriptTypes.size()));
    for (const LocalSerializedObjectIdentifier& script : m_Writer.m_ScriptTypes)
    {
        writer.Write(script.localSerializedFileIndex);
        // Checked here because WriteObjects looked only at the objects' own path IDs. It can fail
        // for versions 11 to 13, which store 32 bits.
        if (!writer.WriteLocalIdentifier(m_Version, script.localIdentifierInFile))
            return Refuse("a script identifier does not fit the 32 bits of the version");
    }
    return true;
}

void SerializedFileWriter::FileBuilder::WriteExternals(MetadataWriter& writer)
{
    writer.Write(int32_t(m_Writer.m_Externals.size()));
    for (const ExternalFileRef& external : m_Writer.m_Externals)
    {
        // An entry grows with the version: the path alone at first, GUID and type ahead of it from
        // 5, and an empty string, one zero byte, ahead of these from 6.
        if (m_Version >= 6)
            writer.WriteString(KavriStr());
        if (m_Version >= 5)
        {
            for (uint32_t word : external.guid.data)
                writer.Write(word);
            writer.Write(external.type);
        }
        writer.WriteString(external.pathName);
    }
}

bool SerializedFileWriter::FileBuilder::Assemble(dynamic_array<uint8_t>& output) const
{
    SerializedFileHeader header;
    header.version = m_Version;
    header.endianess = m_Swap ? 1 : 0;
    // Emptied first because resize fills only new bytes: this way the header's space and all
    // padding start as zeros.
    output.clear();
    const bool placed =
        m_Version >= 9 ? PlaceMetadataBeforeData(header, output) : PlaceMetadataAfterData(header, output);
    if (!placed)
        return Refuse("the file passes the format's 4 GB limit");
    uint8_t headerBytes[kSerializedFileHeaderSize];
    // Written last, since the sizes and the offset are known only once the parts are placed.
    WriteSerializedFileHeader(header, headerBytes);
    memcpy(output.data(), headerBytes, sizeof(headerBytes));
    return true;
}

// Versions 9 and later: header, metadata, then the data from a multiple of 16.
bool SerializedFileWriter::FileBuilder::PlaceMetadataBeforeData(SerializedFileHeader& header,
                                                                dynamic_array<uint8_t>& output) const
{
    // A header and metadata of 1001 bytes together put the data at 1008.
    const size_t dataOffset = AlignUp(kSerializedFileHeaderSize + m_Metadata.size(), 16);
    const size_t fileSize = dataOffset + m_Data.size();
    if (fileSize > size_t(UINT32_MAX))
        return false;
    // Without the padding that follows; the data is found through dataOffset instead.
    header.metadataSize = uint32_t(m_Metadata.size());
    header.fileSize = uint32_t(fileSize);
    header.dataOffset = uint32_t(dataOffset);
    output.resize(fileSize, 0);
    memcpy(output.data() + kSerializedFileHeaderSize, m_Metadata.data(), m_Metadata.size());
    if (!m_Data.empty())
        memcpy(output.data() + dataOffset, m_Data.data(), m_Data.size());
    return true;
}

// Earlier versions: header, data, then the endianness byte and the metadata.
bool SerializedFileWriter::FileBuilder::PlaceMetadataAfterData(SerializedFileHeader& header,
                                                               dynamic_array<uint8_t>& output) const
{
    const size_t objectBase = ObjectBase();
    const size_t metadataStart = objectBase + m_Data.size();
    const size_t fileSize = metadataStart + 1 + m_Metadata.size();
    if (fileSize > size_t(UINT32_MAX))
        return false;
    // The endianness byte counts as metadata: 100 bytes are recorded as 101. So fileSize minus
    // metadataSize gives the place of that byte. dataOffset is left alone, as object starts count
    // from the file's beginning.
    header.metadataSize = uint32_t(m_Metadata.size() + 1);
    header.fileSize = uint32_t(fileSize);
    output.resize(fileSize, 0);
    if (!m_Data.empty())
        memcpy(output.data() + objectBase, m_Data.data(), m_Data.size());
    output[metadataStart] = m_Swap ? 1 : 0;
    memcpy(output.data() + metadataStart + 1, m_Metadata.data(), m_Metadata.size());
    return true;
}

bool SerializedFileWriter::Write(dynamic_array<uint8_t>& output, int version, SerializedFileEndianess endianess) const
{
    if (version < kSerializedFileMinimumVersion || version > kSerializedFileCurrentVersion)
        return Refuse(Format("version %d is not one the reader takes (2 to 14)", version));
    // Swapping is on only for big-endian output, which takes the machine itself to be
    // little-endian.
    FileBuilder builder(*this, version, endianess == kBigEndian);
    // Each phase needs the results of the one before, and the first failure stops the rest. The
    // output is touched only by Assemble, so a refusal in the earlier phases leaves it as it was.
    return builder.WriteObjects() && builder.WriteMetadata() && builder.Assemble(output);
}

bool SerializedFileWriter::WriteToFile(std::string_view path, int version, SerializedFileEndianess endianess) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The whole file is built in memory first, so refused content never touches a file already at
    // the path.
    if (!Write(bytes, version, endianess))
        return false;
    // The length is passed along because a string_view need not end in a zero.
    if (!WriteBytesToFile(bytes.data(), bytes.size(), path))
        return Refuse(Format("could not write '%.*s'", int(path.size()), path.data()));
    return true;
}

bool ReadWholeFile(std::string_view path, dynamic_array<uint8_t>& output)
{
    const uint64_t length = GetFileLength(path);
    if (!IsFileCreated(path) || length > uint64_t(SIZE_MAX / 2))
        return false;
    output.resize_uninitialized(size_t(length));
    // An empty file succeeds without a read. When the read fails, the output has already been
    // resized, so its contents mean nothing.
    return length == 0 || ReadFromFile(path, output.data(), 0, size_t(length));
}
