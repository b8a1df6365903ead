#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Serialization/FileSystem/FileOperations.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileMetadata.h"
#include "Runtime/Serialization/Transfer/MemoryCacher.h"
#include "Runtime/Serialization/Transfer/StreamedBinaryWrite.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeIO.h"

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Sets the array's size to newSize (new bytes zero), growing its storage geometrically:
// dynamic_array's resize reserves exactly, which for a file of many objects would move the
// whole buffer on every append.
void GrowTo(dynamic_array<uint8_t>& array, size_t newSize)
{
    if (newSize > array.capacity())
        array.reserve(std::max(newSize, array.capacity() * 2));
    array.resize(newSize, 0);
}

// Appends bytes with geometric growth.
void Append(dynamic_array<uint8_t>& array, const uint8_t* bytes, size_t size)
{
    const size_t at = array.size();
    if (at + size > array.capacity())
        array.reserve(std::max(at + size, array.capacity() * 2));
    array.resize_uninitialized(at + size);
    if (size != 0)
        memcpy(array.data() + at, bytes, size);
}

// Appends metadata values in the file's byte order.
class MetadataWriter
{
public:
    MetadataWriter(dynamic_array<uint8_t>& output, bool swap) : m_Output(output), m_Swap(swap) {}

    template<class T>
    void Write(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        Append(m_Output, reinterpret_cast<const uint8_t*>(&value), sizeof(T));
    }
    void WriteHash(const Hash128& hash)
    {
        for (uint32_t word : hash.hashData.u32)
            Write(word);
    }
    void WriteString(const KavriStr& text)
    {
        Append(m_Output, reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    }
    // An identifier of an object in a file: version 14 pads to a multiple of 4 from the
    // metadata's start and stores 64 bits, earlier versions 32 bits. False when it does not fit.
    bool WriteLocalIdentifier(int version, int64_t identifier)
    {
        if (version >= 14)
        {
            AlignFromStart();
            Write(identifier);
            return true;
        }
        if (identifier < INT32_MIN || identifier > INT32_MAX)
            return false;
        Write(int32_t(identifier));
        return true;
    }
    // Zero bytes up to the next multiple of 4 from the metadata's first byte.
    void AlignFromStart()
    {
        GrowTo(m_Output, AlignUp(m_Output.size(), 4));
    }

private:
    dynamic_array<uint8_t>& m_Output;
    bool m_Swap;
};

bool FitsInt32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

void WriteObjectData(Object& object, TransferInstructionFlags flags, dynamic_array<uint8_t>& output)
{
    ArrayCacheWriter cacher(output);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
}

// Objects transfer only in the machine's byte order (the engine has no byte-swapping writer
// for them), so big-endian data is made from the written bytes by walking them along the
// object's type tree and reversing every 2-, 4- and 8-byte scalar in place, element counts
// included. False when the bytes do not follow the tree.
bool SwapNodeData(const TypeTreeIterator& node, uint8_t* data, size_t size, size_t& position)
{
    if (node->m_IsArray)
    {
        const TypeTreeIterator countNode = node.Children();
        const TypeTreeIterator element = countNode.IsNull() ? TypeTreeIterator() : countNode.Next();
        if (element.IsNull() || size - position < 4)
            return false;
        int32_t count;
        memcpy(&count, data + position, 4);
        uint32_t swapped = SwapEndianBytes32(uint32_t(count));
        memcpy(data + position, &swapped, 4);
        position += 4;
        if (count < 0)
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!SwapNodeData(element, data, size, position))
                return false;
        }
    }
    else if (!node.Children().IsNull())
    {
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
        if (byteSize == 2 || byteSize == 4 || byteSize == 8)
            std::reverse(at, at + byteSize);
        position += size_t(byteSize);
    }
    if (node->m_MetaFlag & kMetaAlignAfter)
        position = std::min(size, (position + 3) & ~size_t(3));
    return true;
}

bool SwapObjectData(const TypeTree& tree, dynamic_array<uint8_t>& data)
{
    size_t position = 0;
    return SwapNodeData(tree.Root(), data.data(), data.size(), position) && position == data.size();
}

TypeTree* CloneTree(const TypeTree& tree)
{
    TypeTree* copy = KAVRI_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    copy->m_Nodes.assign(tree.m_Nodes.begin(), tree.m_Nodes.end());
    copy->m_StringBuffer.assign(tree.m_StringBuffer.begin(), tree.m_StringBuffer.end());
    return copy;
}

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
        m_Previous = SetSerializedObjectIdentifierRemapper(this);
    }
    ~Remapper() { SetSerializedObjectIdentifierRemapper(m_Previous); }

    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID, LocalSerializedObjectIdentifier& identifier) override
    {
        auto found = m_Map.find(instanceID);
        identifier = found != m_Map.end() && instanceID != 0 ? found->second : LocalSerializedObjectIdentifier();
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int32_t& instanceID) override
    {
        instanceID = 0;
    }

private:
    const std::map<int32_t, LocalSerializedObjectIdentifier>& m_Map;
    SerializedObjectIdentifierRemapper* m_Previous;
};

SerializedFileWriter::SerializedFileWriter()
    : m_ScriptTypes(kMemDynamicArray), m_EngineVersion(KAVRI_SERIALIZED_FILE_ENGINE_VERSION), m_TargetPlatform(5), m_TypeTrees(true), m_TransferFlags(kNoTransferInstructionFlags)
{
}

SerializedFileWriter::~SerializedFileWriter()
{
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
    return int32_t(m_Externals.size());
}

void SerializedFileWriter::AddObject(Object& object, int64_t pathID)
{
    PendingObject& pending = m_Objects[pathID];
    if (pending.rawTree != nullptr)
        KAVRI_DELETE(pending.rawTree, kMemTypeTree);
    pending = PendingObject();
    pending.object = &object;
    pending.classID = object.GetClassID();
    pending.typeID = pending.classID;
    if (object.GetInstanceID() != 0)
        m_InstanceIDMap[object.GetInstanceID()] = LocalSerializedObjectIdentifier{0, pathID};
}

void SerializedFileWriter::AddRawObject(int64_t pathID, int classID, const dynamic_array<uint8_t>& data, const TypeTree* tree,
                                        int16_t scriptTypeIndex, int32_t typeID)
{
    PendingObject& pending = m_Objects[pathID];
    if (pending.rawTree != nullptr)
        KAVRI_DELETE(pending.rawTree, kMemTypeTree);
    pending = PendingObject();
    pending.classID = classID;
    pending.typeID = typeID == kTypeIDFromClassID ? classID : typeID;
    pending.scriptTypeIndex = scriptTypeIndex;
    pending.rawData.assign(data.begin(), data.end());
    if (tree != nullptr)
        pending.rawTree = CloneTree(*tree);
}

void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t localFileIndex, int64_t pathID)
{
    m_InstanceIDMap[instanceID] = LocalSerializedObjectIdentifier{localFileIndex, pathID};
}

int16_t SerializedFileWriter::AddScriptType(const LocalSerializedObjectIdentifier& script)
{
    m_ScriptTypes.push_back(script);
    return int16_t(m_ScriptTypes.size() - 1);
}

void SerializedFileWriter::SetScriptTypeIndex(int64_t pathID, int16_t scriptTypeIndex)
{
    auto found = m_Objects.find(pathID);
    if (found != m_Objects.end())
        found->second.scriptTypeIndex = scriptTypeIndex;
}

void SerializedFileWriter::SetTypeHash(int32_t typeID, const Hash128& typeHash, const Hash128& scriptID)
{
    m_TypeHashes[typeID] = TypeHashes{typeHash, scriptID};
}

bool SerializedFileWriter::Write(dynamic_array<uint8_t>& output, int version, SerializedFileEndianess endianess) const
{
    if (version < kSerializedFileMinimumVersion || version > kSerializedFileCurrentVersion)
        return Refuse(Format("version %d is not one the reader takes (2 to 14)", version));
    const bool swap = endianess == kBigEndian;
    const TransferInstructionFlags flags = m_TransferFlags | kInstanceIDRemapping;

    // The objects' data, each at a multiple of 8 of the data area, and one tree per type.
    struct WrittenObject
    {
        int64_t pathID;
        size_t start;
        size_t size;
        const PendingObject* pending;
    };
    dynamic_array<uint8_t> data(kMemTempAlloc);
    dynamic_array<uint8_t> bytes(kMemTempAlloc); // one object's data, storage reused
    dynamic_array<WrittenObject> written(kMemTempAlloc);
    written.reserve(m_Objects.size());
    std::map<int32_t, TypeTree*> trees; // null: a type without tree
    auto freeTrees = [&trees]() {
        for (auto& [typeID, tree] : trees)
        {
            if (tree != nullptr)
                KAVRI_DELETE(tree, kMemTypeTree);
        }
    };
    {
        Remapper remapper(m_InstanceIDMap);
        for (const auto& [pathID, pending] : m_Objects)
        {
            if (version < 14 && !FitsInt32(pathID))
            {
                freeTrees();
                return Refuse(Format("path ID %lld does not fit the 32 bits of version %d", (long long)pathID, version));
            }
            GrowTo(data, AlignUp(data.size(), 8));
            const size_t start = data.size();
            TypeTree* objectTree = nullptr;
            // The tree is needed to swap the data, or to give a type seen for the first time its tree.
            const bool needTree = swap || trees.find(pending.typeID) == trees.end();
            if (pending.object != nullptr)
            {
                if (needTree)
                {
                    objectTree = KAVRI_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
                    BuildTypeTree(*pending.object, *objectTree, flags);
                }
                bytes.resize(0);
                WriteObjectData(*pending.object, flags, bytes);
                if (swap && !SwapObjectData(*objectTree, bytes))
                {
                    KAVRI_DELETE(objectTree, kMemTypeTree);
                    freeTrees();
                    return Refuse(Format("the data of path ID %lld does not follow its type tree", (long long)pathID));
                }
                Append(data, bytes.data(), bytes.size());
            }
            else
            {
                Append(data, pending.rawData.data(), pending.rawData.size());
                if (pending.rawTree != nullptr && needTree)
                    objectTree = CloneTree(*pending.rawTree);
            }
            written.push_back(WrittenObject{pathID, start, data.size() - start, &pending});

            // The first object of a type gives the type its tree.
            auto type = trees.find(pending.typeID);
            if (type == trees.end())
                trees[pending.typeID] = objectTree;
            else if (objectTree != nullptr)
                KAVRI_DELETE(objectTree, kMemTypeTree);
        }
    }

    // Versions up to 8 put the objects after the header and count their starts from offset 0.
    const size_t objectBase = version < 9 ? AlignUp(kSerializedFileHeaderSize, 8) : 0;

    dynamic_array<uint8_t> metadata(kMemTempAlloc);
    MetadataWriter writer(metadata, swap);
    if (version >= 7)
        writer.WriteString(m_EngineVersion);
    if (version >= 8)
        writer.Write(int32_t(m_TargetPlatform));

    if (version >= 13)
    {
        writer.Write(uint8_t(m_TypeTrees ? 1 : 0));
        writer.Write(int32_t(trees.size()));
    }
    else
    {
        writer.Write(int32_t(m_TypeTrees ? trees.size() : 0));
    }
    if (version >= 13 || m_TypeTrees)
    {
        for (const auto& [typeID, tree] : trees)
        {
            writer.Write(typeID);
            if (version >= 13)
            {
                auto hashes = m_TypeHashes.find(typeID);
                const TypeHashes stored = hashes != m_TypeHashes.end() ? hashes->second : TypeHashes();
                if (typeID < 0)
                    writer.WriteHash(stored.scriptID);
                writer.WriteHash(stored.typeHash);
                if (!m_TypeTrees)
                    continue;
            }
            if (tree != nullptr)
            {
                WriteTypeTree(*tree, metadata, version, swap);
            }
            else
            {
                // A raw object without a tree: a root node alone, which describes no fields.
                TypeTree rootOnly(kMemTypeTree);
                const KavriStr& className = Object::ClassIDToString(typeID);
                rootOnly.m_Nodes[0].m_TypeStrOffset = rootOnly.InternString(className.empty() ? "Object" : className.c_str());
                rootOnly.m_Nodes[0].m_NameStrOffset = rootOnly.InternString("Base");
                WriteTypeTree(rootOnly, metadata, version, swap);
            }
        }
    }
    freeTrees();

    if (version >= 7 && version <= 13)
        writer.Write(int32_t(0));

    writer.Write(int32_t(written.size()));
    for (const WrittenObject& object : written)
    {
        writer.WriteLocalIdentifier(version, object.pathID); // checked to fit above
        if (objectBase + object.start + object.size > size_t(INT32_MAX))
            return Refuse("the objects' data passes the format's 2 GB limit");
        writer.Write(int32_t(objectBase + object.start));
        writer.Write(int32_t(object.size));
        writer.Write(int32_t(object.pending->typeID));
        writer.Write(int16_t(object.pending->classID));
        writer.Write(int16_t(version >= 11 ? object.pending->scriptTypeIndex : 0));
    }

    if (version >= 11)
    {
        writer.Write(int32_t(m_ScriptTypes.size()));
        for (const LocalSerializedObjectIdentifier& script : m_ScriptTypes)
        {
            writer.Write(script.localSerializedFileIndex);
            if (!writer.WriteLocalIdentifier(version, script.localIdentifierInFile))
                return Refuse("a script identifier does not fit the 32 bits of the version");
        }
    }

    writer.Write(int32_t(m_Externals.size()));
    for (const ExternalFileRef& external : m_Externals)
    {
        if (version >= 6)
            writer.WriteString(KavriStr());
        if (version >= 5)
        {
            for (uint32_t word : external.guid.data)
                writer.Write(word);
            writer.Write(external.type);
        }
        writer.WriteString(external.pathName);
    }
    if (version >= 5)
        writer.WriteString(m_UserInformation);

    // Assemble header, metadata and data.
    SerializedFileHeader header;
    header.version = version;
    header.endianess = swap ? 1 : 0;
    output.clear();
    if (version >= 9)
    {
        const size_t dataOffset = AlignUp(kSerializedFileHeaderSize + metadata.size(), 16);
        const size_t fileSize = dataOffset + data.size();
        if (fileSize > size_t(UINT32_MAX))
            return Refuse("the file passes the format's 4 GB limit");
        header.metadataSize = uint32_t(metadata.size());
        header.fileSize = uint32_t(fileSize);
        header.dataOffset = uint32_t(dataOffset);
        output.resize(fileSize, 0);
        memcpy(output.data() + kSerializedFileHeaderSize, metadata.data(), metadata.size());
        if (!data.empty())
            memcpy(output.data() + dataOffset, data.data(), data.size());
    }
    else
    {
        const size_t metadataStart = objectBase + data.size();
        const size_t fileSize = metadataStart + 1 + metadata.size();
        if (fileSize > size_t(UINT32_MAX))
            return Refuse("the file passes the format's 4 GB limit");
        header.metadataSize = uint32_t(metadata.size() + 1);
        header.fileSize = uint32_t(fileSize);
        output.resize(fileSize, 0);
        if (!data.empty())
            memcpy(output.data() + objectBase, data.data(), data.size());
        output[metadataStart] = swap ? 1 : 0;
        memcpy(output.data() + metadataStart + 1, metadata.data(), metadata.size());
    }
    uint8_t headerBytes[kSerializedFileHeaderSize];
    WriteSerializedFileHeader(header, headerBytes);
    memcpy(output.data(), headerBytes, sizeof(headerBytes));
    return true;
}

bool SerializedFileWriter::WriteToFile(std::string_view path, int version, SerializedFileEndianess endianess) const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!Write(bytes, version, endianess))
        return false;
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
    return length == 0 || ReadFromFile(path, output.data(), 0, size_t(length));
}
