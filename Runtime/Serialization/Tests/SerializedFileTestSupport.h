#pragma once
// Hand-made serialized files for the reader's tests. The bytes are composed here field by
// field, following the format as documented in SerializedFile.h, without any of the engine's
// writing code, so that a fault shared by the tools' writer and the reader cannot hide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Tests/StandInClasses/StandInClasses.h"
#include "Tests/Support/LogCapture.h"

namespace SerializedFileTests
{
using Bytes = std::vector<uint8_t>;

inline void EnsureClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// Appends values in one byte order.
class ByteWriter
{
public:
    explicit ByteWriter(bool bigEndian) : m_Big(bigEndian) {}

    ByteWriter& U8(uint8_t v)
    {
        m_Bytes.push_back(v);
        return *this;
    }
    ByteWriter& I16(int16_t v) { return Int(uint64_t(uint16_t(v)), 2); }
    ByteWriter& I32(int32_t v) { return Int(uint64_t(uint32_t(v)), 4); }
    ByteWriter& I64(int64_t v) { return Int(uint64_t(v), 8); }
    // NUL-terminated.
    ByteWriter& Str(const std::string& s)
    {
        m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
        m_Bytes.push_back(0);
        return *this;
    }
    ByteWriter& Raw(const Bytes& b)
    {
        m_Bytes.insert(m_Bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& Zeros(size_t n)
    {
        m_Bytes.insert(m_Bytes.end(), n, 0);
        return *this;
    }
    // Zero padding to a multiple of `alignment` counted from `origin`.
    ByteWriter& PadFrom(size_t origin, size_t alignment)
    {
        while ((m_Bytes.size() - origin) % alignment != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    size_t Size() const { return m_Bytes.size(); }
    Bytes& Get() { return m_Bytes; }

private:
    ByteWriter& Int(uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
        {
            const int shift = m_Big ? (width - 1 - i) * 8 : i * 8;
            m_Bytes.push_back(uint8_t(v >> shift));
        }
        return *this;
    }

    bool m_Big;
    Bytes m_Bytes;
};

// One node of a hand-written type tree, in pre-order.
struct Node
{
    const char* type;
    const char* name;
    int32_t byteSize;
    uint8_t depth;
    uint8_t isArray;
    uint32_t metaFlags;
    int32_t index;
};

// The stored layout of a named asset with nothing but its name (TextAsset, Mesh, ...) as the
// running code describes it.
inline std::vector<Node> NamedAssetTree(const char* className)
{
    return {
        {className, "Base", -1, 0, 0, 0x8000, 0}, {"string", "m_Name", -1, 1, 0, 0x8001, 1},
        {"Array", "Array", -1, 2, 1, 0x4001, 2},  {"int", "size", 4, 3, 0, 0x1, 3},
        {"char", "data", 1, 3, 0, 0x1, 4},
    };
}

struct FixtureType
{
    int32_t typeID;
    std::vector<Node> tree; // empty: no tree stored
    uint32_t typeHash[4] = {0, 0, 0, 0};
    uint32_t scriptID[4] = {0, 0, 0, 0};
};

struct FixtureObject
{
    int64_t pathID;
    int32_t typeID;
    int16_t classID;
    int16_t scriptTypeIndex;                           // versions 11+
    Bytes data;                                        // already in the file's byte order
    std::optional<int32_t> storedStart = std::nullopt; // stored instead of the real byte start / size
    std::optional<int32_t> storedSize = std::nullopt;
};

struct FixtureExternal
{
    std::string path;
    uint32_t guid[4];
    int32_t type;
};

struct Fixture
{
    int version = 14;
    bool bigEndian = false;
    bool typeTreesPresent = true; // versions 13+ (earlier versions: a non-empty type table)
    std::string engineVersion = "5.0.0f4";
    int32_t target = 5;
    std::vector<FixtureType> types;
    std::vector<FixtureObject> objects;
    std::vector<std::pair<int32_t, int64_t>> scripts;
    std::vector<FixtureExternal> externals;
    std::string userInformation;
};

// Nested form: type, name, byteSize, [v2: skipped 32], [not v3: index], isArray, version,
// [not v3: meta flags], child count, then the children.
inline void WriteNestedNode(ByteWriter& w, const std::vector<Node>& nodes, size_t& at, int version)
{
    const Node& node = nodes[at];
    w.Str(node.type).Str(node.name).I32(node.byteSize);
    if (version == 2)
        w.I32(0); // skipped
    if (version != 3)
        w.I32(node.index);
    w.I32(node.isArray).I32(1); // isArray, version
    if (version != 3)
        w.I32(int32_t(node.metaFlags));
    int32_t children = 0;
    for (size_t i = at + 1; i < nodes.size() && nodes[i].depth > node.depth; ++i)
        children += nodes[i].depth == node.depth + 1;
    w.I32(children);
    ++at;
    for (int32_t c = 0; c < children; ++c)
        WriteNestedNode(w, nodes, at, version);
}

// Flat form: node count, string buffer size, 24-byte nodes, the string buffer (own names only).
inline void WriteFlatTree(ByteWriter& w, const std::vector<Node>& nodes)
{
    std::string strings;
    auto offsetOf = [&strings](const char* text) {
        const size_t found = strings.find(std::string(text) + '\0');
        if (found != std::string::npos && (found == 0 || strings[found - 1] == '\0'))
            return uint32_t(found);
        const uint32_t at = uint32_t(strings.size());
        strings += text;
        strings += '\0';
        return at;
    };
    std::vector<std::pair<uint32_t, uint32_t>> offsets;
    for (const Node& node : nodes)
    {
        const uint32_t type = offsetOf(node.type);
        offsets.emplace_back(type, offsetOf(node.name));
    }
    w.I32(int32_t(nodes.size())).I32(int32_t(strings.size()));
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const Node& node = nodes[i];
        w.I16(1).U8(node.depth).U8(node.isArray);                         // version, depth, isArray
        w.I32(int32_t(offsets[i].first)).I32(int32_t(offsets[i].second)); // type, name
        w.I32(node.byteSize).I32(node.index).I32(int32_t(node.metaFlags));
    }
    w.Raw(Bytes(strings.begin(), strings.end()));
}

inline Bytes MetadataOf(const Fixture& f, const std::vector<int32_t>& starts)
{
    ByteWriter w(f.bigEndian);
    const int v = f.version;
    if (v >= 7)
        w.Str(f.engineVersion); // engine version
    if (v >= 8)
        w.I32(f.target); // build target
    if (v >= 13)
        w.U8(f.typeTreesPresent ? 1 : 0).I32(int32_t(f.types.size()));
    else
        w.I32(int32_t(f.types.size())); // type count (positive: trees follow)
    for (const FixtureType& type : f.types)
    {
        w.I32(type.typeID);
        if (v >= 13)
        {
            if (type.typeID < 0)
                for (uint32_t word : type.scriptID)
                    w.I32(int32_t(word));
            for (uint32_t word : type.typeHash)
                w.I32(int32_t(word));
            if (!f.typeTreesPresent)
                continue;
        }
        if (v == 10 || v >= 12)
            WriteFlatTree(w, type.tree);
        else
        {
            size_t at = 0;
            WriteNestedNode(w, type.tree, at, v);
        }
    }
    if (v >= 7 && v <= 13)
        w.I32(0); // skipped
    w.I32(int32_t(f.objects.size()));
    for (size_t i = 0; i < f.objects.size(); ++i)
    {
        const FixtureObject& o = f.objects[i];
        if (v >= 14)
            w.PadFrom(0, 4).I64(o.pathID); // padding from the metadata start, path ID
        else
            w.I32(int32_t(o.pathID));
        w.I32(o.storedStart.value_or(starts[i]));             // byte start
        w.I32(o.storedSize.value_or(int32_t(o.data.size()))); // byte size
        w.I32(o.typeID).I16(o.classID);                       // type ID, class ID
        w.I16(v >= 11 ? o.scriptTypeIndex : 0);
    }
    if (v >= 11)
    {
        w.I32(int32_t(f.scripts.size()));
        for (const auto& [file, id] : f.scripts)
        {
            w.I32(file);
            if (v >= 14)
                w.PadFrom(0, 4).I64(id);
            else
                w.I32(int32_t(id));
        }
    }
    w.I32(int32_t(f.externals.size()));
    for (const FixtureExternal& e : f.externals)
    {
        if (v >= 6)
            w.Str(""); // discarded
        if (v >= 5)
        {
            for (uint32_t word : e.guid)
                w.I32(int32_t(word));
            w.I32(e.type);
        }
        w.Str(e.path);
    }
    if (v >= 5)
        w.Str(f.userInformation);
    return w.Get();
}

inline void PutBig32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// The whole file: header, metadata (at the start from version 9, at the end before), objects
// each at a multiple of 8.
inline Bytes BuildFile(const Fixture& f)
{
    // Lay out the data first, to know each object's byte start.
    std::vector<int32_t> starts;
    Bytes data;
    const size_t base = f.version < 9 ? 24 : 0; // versions < 9 count from the file start
    for (const FixtureObject& o : f.objects)
    {
        while (data.size() % 8 != 0)
            data.push_back(0);
        starts.push_back(int32_t(base + data.size()));
        data.insert(data.end(), o.data.begin(), o.data.end());
    }
    const Bytes metadata = MetadataOf(f, starts);

    Bytes file(20, 0);
    if (f.version >= 9)
    {
        size_t dataOffset = 20 + metadata.size();
        dataOffset = (dataOffset + 15) / 16 * 16;
        file.insert(file.end(), metadata.begin(), metadata.end());
        file.resize(dataOffset, 0);
        file.insert(file.end(), data.begin(), data.end());
        PutBig32(file, 0, uint32_t(metadata.size())); // metadata size
        PutBig32(file, 4, uint32_t(file.size()));     // file size
        PutBig32(file, 8, uint32_t(f.version));       // version
        PutBig32(file, 12, uint32_t(dataOffset));     // data offset
        file[16] = f.bigEndian ? 1 : 0;               // endianness
    }
    else
    {
        file.resize(base, 0);
        file.insert(file.end(), data.begin(), data.end());
        file.push_back(f.bigEndian ? 1 : 0); // endianness, first byte of the metadata
        file.insert(file.end(), metadata.begin(), metadata.end());
        PutBig32(file, 0, uint32_t(metadata.size() + 1));
        PutBig32(file, 4, uint32_t(file.size()));
        PutBig32(file, 8, uint32_t(f.version));
    }
    return file;
}

// A stored string field: length, bytes, padding to 4.
inline Bytes StringData(const std::string& text, bool bigEndian)
{
    ByteWriter w(bigEndian);
    w.I32(int32_t(text.size())).Raw(Bytes(text.begin(), text.end())).PadFrom(0, 4);
    return w.Get();
}

// A file opened from bytes in memory; released with the holder.
class OpenedFile
{
public:
    explicit OpenedFile(const Bytes& bytes, TransferInstructionFlags options = kNoTransferInstructionFlags)
        : m_Bytes(kMemTempAlloc)
    {
        m_Bytes.assign(bytes.begin(), bytes.end());
        m_Cacher = KAVRI_NEW(ArrayCacheReader, kMemFile)(m_Bytes);
        m_File = KAVRI_NEW(SerializedFile, kMemSerialization)();
        m_Ok = m_File->InitWithCacher(m_Cacher, true, ResourceImageGroup(), options);
    }
    ~OpenedFile() { m_File->Release(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool Ok() const { return m_Ok; }
    SerializedFile& operator*() { return *m_File; }
    SerializedFile* operator->() { return m_File; }
    // Blocks of the file's bytes held right now.
    int LockedBlocks() const { return m_Cacher->GetLockCount(); }

private:
    dynamic_array<uint8_t> m_Bytes;
    ArrayCacheReader* m_Cacher;
    SerializedFile* m_File;
    bool m_Ok;
};
} // namespace SerializedFileTests
