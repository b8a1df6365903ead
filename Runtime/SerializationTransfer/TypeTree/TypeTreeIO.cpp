/*
 * Converts type trees between their stored bytes and the in-memory TypeTree. ReadTypeTree clears
 * what was derived from the old contents, picks the flat or nested reader by file version,
 * validates the result and only then moves the caller's position; a failure on the way resets the
 * tree. TypeTreeReader and TypeTreeWriter carry the cursor and the byte-swap choice, so the nested
 * code deals in native values, while flat nodes are copied whole and swapped field by field. A
 * change to the layout on one side has to be mirrored on the other.
 */
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

#include <cstring>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
uint32_t Swap32(uint32_t value) { return __builtin_bswap32(value); }

uint16_t Swap16(uint16_t value) { return __builtin_bswap16(value); }

void ReportInvalidTree(const char* reason)
{
    std::string message = "Invalid type tree: ";
    message += reason;
    ErrorString(message.c_str());
}

// Reads the values of one stored tree from [position, end); every read checks what remains.
class TypeTreeReader
{
public:
    TypeTreeReader(const uint8_t* position, const uint8_t* end, bool swapEndian)
        : m_Position(position), m_End(end), m_Swap(swapEndian)
    {
    }

    size_t Remaining() const { return size_t(m_End - m_Position); }
    const uint8_t* Position() const { return m_Position; }

    bool Read32(uint32_t& value)
    {
        // On a short read neither the value nor the position changes, so defaults set by the
        // caller survive.
        if (Remaining() < 4)
            return false;
        // Copied bytewise because names of varying length come before the integers, so the
        // position need not be 4-byte aligned.
        memcpy(&value, m_Position, 4);
        if (m_Swap)
            value = Swap32(value);
        m_Position += 4;
        return true;
    }
    bool ReadSigned32(int32_t& value)
    {
        uint32_t raw;
        if (!Read32(raw))
            return false;
        value = int32_t(raw);
        return true;
    }

    // A name runs to its NUL or to the end of the data.
    const char* ReadName(std::string& storage)
    {
        // The search is bounded by Remaining(), so a missing NUL cannot carry it past the end of
        // the data.
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(m_Position, 0, Remaining()));
        const uint8_t* stop = nul != nullptr ? nul : m_End;
        storage.assign(reinterpret_cast<const char*>(m_Position), size_t(stop - m_Position));
        m_Position = nul != nullptr ? nul + 1 : m_End;
        return storage.c_str();
    }

    // The count must not exceed Remaining(); ReadFlatForm compares both of its sizes with it
    // before skipping.
    void Skip(size_t count) { m_Position += count; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Swap;
};

bool ReadFlatForm(TypeTree& tree, TypeTreeReader& reader)
{
    int32_t nodeCount;
    int32_t stringSize;
    if (!reader.ReadSigned32(nodeCount) || !reader.ReadSigned32(stringSize))
    {
        ReportInvalidTree("the metadata ends inside the tree's counts.");
        return false;
    }
    // Negative counts are refused first, since the casts would turn them into huge sizes. The sum
    // is formed in 64 bits so that it cannot wrap: 3 nodes and 10 string bytes need 3 * 24 + 10 =
    // 82 remaining bytes.
    if (nodeCount < 0 || stringSize < 0 ||
        uint64_t(nodeCount) * sizeof(TypeNode) + uint64_t(stringSize) > reader.Remaining())
    {
        ReportInvalidTree("its node count or string buffer size exceeds the remaining metadata.");
        return false;
    }

    // The memory may stay uninitialized because the copy below overwrites every byte of it.
    tree.m_Nodes.resize_uninitialized(size_t(nodeCount));
    if (nodeCount > 0)
        memcpy(tree.m_Nodes.data(), reader.Position(), size_t(nodeCount) * sizeof(TypeNode));
    reader.Skip(size_t(nodeCount) * sizeof(TypeNode));
    tree.m_StringBuffer.resize_uninitialized(size_t(stringSize));
    if (stringSize > 0)
        memcpy(tree.m_StringBuffer.data(), reader.Position(), size_t(stringSize));
    reader.Skip(size_t(stringSize));
    tree.m_ByteOffsets.clear();
    return true;
}

void SwapFlatNodes(TypeTree& tree)
{
    // Only fields wider than one byte are swapped; the string buffer is plain characters and has
    // no byte order. Signed fields pass through unsigned types so that the swap moves bits without
    // sign extension.
    for (TypeNode& node : tree.m_Nodes)
    {
        node.m_Version = int16_t(Swap16(uint16_t(node.m_Version)));
        node.m_TypeStrOffset = Swap32(node.m_TypeStrOffset);
        node.m_NameStrOffset = Swap32(node.m_NameStrOffset);
        node.m_ByteSize = int32_t(Swap32(uint32_t(node.m_ByteSize)));
        node.m_Index = int32_t(Swap32(uint32_t(node.m_Index)));
        node.m_MetaFlag = Swap32(node.m_MetaFlag);
    }
}

// One node of the nested form and, recursively, its children. `depth` belongs to this read.
bool ReadNestedNode(TypeTree& tree, TypeTreeReader& reader, int fileVersion, int depth)
{
    // The root has depth 0, so depths 0 to 50 are accepted. The test bounds the recursion and also
    // guarantees that the depth fits the uint8_t cast below.
    if (depth > kTypeTreeMaxNestingDepth)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    if (reader.Remaining() == 0)
    {
        ReportInvalidTree("the metadata ends inside a node.");
        return false;
    }

    // A name cut off by the end of the data is not refused here: it leaves nothing to read, so the
    // first integer read below fails and reports the tree.
    std::string typeName;
    std::string fieldName;
    reader.ReadName(typeName);
    reader.ReadName(fieldName);

    // The node is appended before its children, which puts parents ahead of their subtrees in
    // m_Nodes.
    const size_t index = tree.m_Nodes.size();
    tree.m_Nodes.push_back(TypeNode::Make(uint8_t(depth)));

    // Older writers stored the 32-bit integers under their sized names.
    const char* type = typeName.c_str();
    if (typeName == "SInt32")
        type = COMMON_STRING(int);
    else if (typeName == "UInt32")
        type = COMMON_STRING(unsigned_int);

    int32_t byteSize = 0;
    // Version 3 stores neither the index nor the meta flags, so for it these defaults, -1 and 0,
    // are what the node gets.
    int32_t nodeIndex = -1;
    uint32_t isArray = 0;
    uint32_t version = 1;
    uint32_t metaFlags = 0;
    uint32_t skipped;
    // Once one read fails, `complete` stays false and the later reads are not tried, so a single
    // test after the last field is enough.
    bool complete = reader.ReadSigned32(byteSize);
    // The value is read only to move past it to the next field.
    if (complete && fileVersion == 2)
        complete = reader.Read32(skipped);
    if (complete && fileVersion != 3)
        complete = reader.ReadSigned32(nodeIndex);
    complete = complete && reader.Read32(isArray) && reader.Read32(version);
    if (complete && fileVersion != 3)
        complete = reader.Read32(metaFlags);
    int32_t childCount = 0;
    complete = complete && reader.ReadSigned32(childCount);
    if (!complete)
    {
        ReportInvalidTree("the metadata ends inside a node.");
        return false;
    }
    // 5000 children pass and 5001 do not. A count within the limit but beyond the stored data
    // fails when a child finds no bytes left.
    if (childCount > kTypeTreeMaxChildCount)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    if (childCount < 0)
    {
        ReportInvalidTree("a node has a negative child count.");
        return false;
    }

    {
        // The reference is confined to this block because push_back in the recursion below can
        // move the nodes; the index stays valid.
        TypeNode& node = tree.m_Nodes[index];
        node.m_TypeStrOffset = tree.InternString(type);
        node.m_NameStrOffset = tree.InternString(fieldName.c_str());
        node.m_ByteSize = byteSize;
        node.m_Index = nodeIndex;
        node.m_IsArray = uint8_t(isArray);
        node.m_Version = int16_t(uint16_t(version));
        node.m_MetaFlag = metaFlags;
    }

    for (int32_t child = 0; child < childCount; ++child)
        if (!ReadNestedNode(tree, reader, fileVersion, depth + 1))
            return false;
    return true;
}

class TypeTreeWriter
{
public:
    TypeTreeWriter(dynamic_array<uint8_t>& output, bool swapEndian) : m_Output(output), m_Swap(swapEndian) {}

    void Write32(uint32_t value)
    {
        if (m_Swap)
            value = Swap32(value);
        WriteBytes(&value, 4);
    }
    // The extra byte is the terminating NUL, which ReadName looks for.
    void WriteName(const char* text) { WriteBytes(text, strlen(text) + 1); }
    void WriteBytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Output.insert(m_Output.end(), bytes, bytes + size);
    }

private:
    dynamic_array<uint8_t>& m_Output;
    bool m_Swap;
};

void WriteNestedNode(const TypeTreeIterator& node, TypeTreeWriter& writer, int fileVersion)
{
    const TypeNode& data = node.GetNode();
    writer.WriteName(node.Type());
    writer.WriteName(node.Name());
    writer.Write32(uint32_t(data.m_ByteSize));
    // Fills the place of the value that the reader skips in this version.
    if (fileVersion == 2)
        writer.Write32(0);
    if (fileVersion != 3)
        writer.Write32(uint32_t(data.m_Index));
    writer.Write32(data.m_IsArray);
    // Going through uint16_t stops sign extension: a version of -1 is stored as 0x0000FFFF and
    // reads back as -1.
    writer.Write32(uint32_t(uint16_t(data.m_Version)));
    if (fileVersion != 3)
        writer.Write32(data.m_MetaFlag);

    // The count is stored ahead of the children, so the siblings are walked once to count them and
    // again to write them.
    uint32_t childCount = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        ++childCount;
    writer.Write32(childCount);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        WriteNestedNode(child, writer, fileVersion);
}
} // namespace

bool ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int fileVersion, bool swapEndian)
{
    if (position == nullptr || end == nullptr || end < position)
    {
        ReportInvalidTree("no metadata to read it from.");
        tree.Reset();
        return false;
    }

    tree.m_ReadPlans.Clear();
    // Needed before the contents change: an index over the old string buffer would not notice a
    // replacement of the same or greater length.
    tree.ForgetInternedNames();
    TypeTreeReader reader(position, end, swapEndian);
    bool success;
    if (IsFlatTypeTreeFormat(fileVersion))
    {
        success = ReadFlatForm(tree, reader);
        // Has to come before Validate, which must see the nodes in native byte order.
        if (success && swapEndian)
            SwapFlatNodes(tree);
    }
    else
    {
        // ReadNestedNode only appends, so the old contents must go first; the flat reader resizes
        // and overwrites instead.
        tree.m_Nodes.clear();
        tree.m_StringBuffer.clear();
        tree.m_ByteOffsets.clear();
        success = ReadNestedNode(tree, reader, fileVersion, 0);
    }

    const char* fault = nullptr;
    if (success && !tree.Validate(&fault))
    {
        ReportInvalidTree(fault);
        success = false;
    }
    if (!success)
    {
        tree.Reset();
        return false;
    }
    position = reader.Position();
    return true;
}

void WriteTypeTree(const TypeTree& tree, dynamic_array<uint8_t>& output, int fileVersion, bool swapEndian)
{
    TypeTreeWriter writer(output, swapEndian);
    if (!IsFlatTypeTreeFormat(fileVersion))
    {
        // An empty tree adds no bytes in the nested form, whereas the flat form below still writes
        // its two zero counts.
        if (!tree.IsEmpty())
            WriteNestedNode(tree.Root(), writer, fileVersion);
        return;
    }

    writer.Write32(uint32_t(tree.m_Nodes.size()));
    writer.Write32(uint32_t(tree.m_StringBuffer.size()));
    // Iterates over copies, so swapping leaves the tree itself untouched.
    for (TypeNode node : tree.m_Nodes)
    {
        if (swapEndian)
        {
            node.m_Version = int16_t(Swap16(uint16_t(node.m_Version)));
            node.m_TypeStrOffset = Swap32(node.m_TypeStrOffset);
            node.m_NameStrOffset = Swap32(node.m_NameStrOffset);
            node.m_ByteSize = int32_t(Swap32(uint32_t(node.m_ByteSize)));
            node.m_Index = int32_t(Swap32(uint32_t(node.m_Index)));
            node.m_MetaFlag = Swap32(node.m_MetaFlag);
        }
        writer.WriteBytes(&node, sizeof(node));
    }
    writer.WriteBytes(tree.m_StringBuffer.data(), tree.m_StringBuffer.size());
}
