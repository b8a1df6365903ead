/*
 * Builds a type tree and the matching bytes from one sequence of calls. Opening a field pushes its
 * node index on a stack, and closing it folds its size and alignment mark into the parent, so
 * opens and closes must pair up. Two counters split the work for arrays: while m_DescribeOnly is
 * above zero no bytes are stored, and while m_SuppressTree is above zero no nodes are added. Leaf
 * is the base of the scalar writers, which the compound fields build on.
 */
#include "Tools/GameBuilder/ObjectDataBuilder.h"

#include <cstdio>
#include <cstring>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Flags a child does not take over from its parent: they describe the parent's own layout.
constexpr uint32_t kNotInherited = kMetaAlignAfter | kMetaDescendantAligns;
}

ObjectDataBuilder::ObjectDataBuilder(const char* classTypeName, int16_t version)
{
    // The code below counts on Reset leaving a root node at index 0, which then stays at the
    // bottom of the open stack.
    m_Tree.Reset();
    TypeNode& root = m_Tree.m_Nodes[0];
    root.m_TypeStrOffset = m_Tree.InternString(classTypeName);
    root.m_NameStrOffset = m_Tree.InternString("Base");
    root.m_ByteSize = 0;
    root.m_Index = 0;
    root.m_Version = version;
    m_Open.push_back(0);
}

void ObjectDataBuilder::OpenNode(const char* type, const char* name, uint32_t metaFlags, bool isArray)
{
    if (!Recording())
        return;
    // This reference must not be used after the push_back below, which may move the nodes.
    const TypeNode& parent = m_Tree.m_Nodes[m_Open.back()];
    TypeNode node = TypeNode::Make(uint8_t(parent.m_Depth + 1));
    // The mask also drops the two alignment flags when a caller passes them in metaFlags; they are
    // set by Align and passed up by CloseNode.
    node.m_MetaFlag = (metaFlags | parent.m_MetaFlag) & ~kNotInherited;
    node.m_IsArray = isArray ? 1 : 0;
    node.m_ByteSize = 0;
    node.m_Index = m_NextIndex++;
    node.m_TypeStrOffset = m_Tree.InternString(type);
    node.m_NameStrOffset = m_Tree.InternString(name);
    // The index is taken before the node is added, so it is the new node's own.
    m_Open.push_back(m_Tree.m_Nodes.size());
    m_Tree.m_Nodes.push_back(node);
}

void ObjectDataBuilder::CloseNode()
{
    if (!Recording())
        return;
    // Copied, since the parent is changed while the child's values are still needed. A size of -1
    // spreads upwards: three floats give a Vector3f 12 bytes, but one string among a node's fields
    // makes that node and those around it -1.
    const TypeNode child = m_Tree.m_Nodes[m_Open.back()];
    m_Open.pop_back();
    TypeNode& parent = m_Tree.m_Nodes[m_Open.back()];
    if (parent.m_ByteSize != -1 && child.m_ByteSize != -1)
        parent.m_ByteSize += child.m_ByteSize;
    else
        parent.m_ByteSize = -1;
    // Passed on at each close, so a mark deep in the tree reaches the root.
    if (child.m_MetaFlag & kMetaDescendantAligns)
        parent.m_MetaFlag |= kMetaDescendantAligns;
}

void ObjectDataBuilder::Begin(const char* type, const char* name, uint32_t metaFlags)
{
    OpenNode(type, name, metaFlags, false);
}

void ObjectDataBuilder::End() { CloseNode(); }

void ObjectDataBuilder::Version(int16_t version)
{
    if (Recording())
        m_Tree.m_Nodes[m_Open.back()].m_Version = version;
}

void ObjectDataBuilder::Align()
{
    // Rounds up to the next multiple of 4: 13 bytes become 16, and 16 stay 16. Storing and
    // recording are tested apart, because a described element gets the mark without padding, and
    // later elements get the padding without the mark.
    if (Storing())
        m_Bytes.resize((m_Bytes.size() + 3) & ~size_t(3), 0);
    if (!Recording())
        return;
    // The open node's last child is the last node at the child depth.
    const size_t active = m_Open.back();
    const uint8_t childDepth = uint8_t(m_Tree.m_Nodes[active].m_Depth + 1);
    // Searching backwards passes over the deeper nodes inside the last child until the child
    // itself is met. If the open node has no children yet, nothing is marked.
    for (size_t i = m_Tree.m_Nodes.size(); i-- > active + 1;)
    {
        if (m_Tree.m_Nodes[i].m_Depth == childDepth)
        {
            m_Tree.m_Nodes[i].m_MetaFlag |= kMetaAlignAfter;
            m_Tree.m_Nodes[active].m_MetaFlag |= kMetaDescendantAligns;
            return;
        }
    }
}

void ObjectDataBuilder::Leaf(const char* type, const char* name, const void* value, size_t size, uint32_t metaFlags)
{
    OpenNode(type, name, metaFlags, false);
    // Set before CloseNode, which adds the size to the parent's.
    if (Recording())
        m_Tree.m_Nodes[m_Open.back()].m_ByteSize = int32_t(size);
    CloseNode();
    if (Storing())
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
}

void ObjectDataBuilder::Bool(const char* name, bool value, uint32_t metaFlags)
{
    const uint8_t byte = value ? 1 : 0;
    Leaf("bool", name, &byte, 1, metaFlags);
}

void ObjectDataBuilder::UInt8(const char* name, uint8_t value, uint32_t metaFlags)
{
    Leaf("UInt8", name, &value, 1, metaFlags);
}

void ObjectDataBuilder::UInt16(const char* name, uint16_t value, uint32_t metaFlags)
{
    Leaf("UInt16", name, &value, 2, metaFlags);
}

void ObjectDataBuilder::Int(const char* name, int32_t value, uint32_t metaFlags)
{
    Leaf("int", name, &value, 4, metaFlags);
}

void ObjectDataBuilder::UInt(const char* name, uint32_t value, uint32_t metaFlags)
{
    Leaf("unsigned int", name, &value, 4, metaFlags);
}

void ObjectDataBuilder::Int64(const char* name, int64_t value, uint32_t metaFlags)
{
    Leaf("SInt64", name, &value, 8, metaFlags);
}

void ObjectDataBuilder::Float(const char* name, float value, uint32_t metaFlags)
{
    Leaf("float", name, &value, 4, metaFlags);
}

void ObjectDataBuilder::String(const char* name, const std::string& value, uint32_t metaFlags)
{
    OpenNode("string", name, metaFlags, false);
    OpenNode("Array", "Array", kMetaInnerField, true);
    // The length counts bytes, not characters, so UTF-8 text counts each byte of a longer
    // character.
    const int32_t length = int32_t(value.size());
    Leaf("int", "size", &length, 4, kNoTransferFlags);
    if (Recording())
    {
        // The element is described once; its bytes are the text.
        ++m_DescribeOnly;
        Leaf("char", "data", "", 1, kNoTransferFlags);
        --m_DescribeOnly;
        // Replaces the 5 bytes summed from "size" and one "data" element, as the real length
        // varies. CloseNode then carries the -1 to the string node.
        m_Tree.m_Nodes[m_Open.back()].m_ByteSize = -1;
    }
    if (Storing())
        m_Bytes.insert(m_Bytes.end(), value.begin(), value.end());
    CloseNode();
    // Called between the two closes, so the mark lands on the "Array" node inside the string.
    // "Hello" from an aligned start takes 4 + 5 bytes and is padded to 12.
    Align();
    CloseNode();
}

void ObjectDataBuilder::PPtr(const char* className, const char* name, int32_t fileID, int64_t pathID,
                             uint32_t metaFlags)
{
    const std::string type = std::string("PPtr<") + className + ">";
    OpenNode(type.c_str(), name, metaFlags, false);
    // The two fields are stored back to back, 4 + 8 = 12 bytes, with no padding before the 64-bit
    // path ID.
    Int("m_FileID", fileID, kMetaInnerField);
    Int64("m_PathID", pathID, kMetaInnerField);
    CloseNode();
}

void ObjectDataBuilder::Floats(const char* type, const char* name, const char* const* components, const float* values,
                               size_t count, uint32_t metaFlags)
{
    OpenNode(type, name, metaFlags, false);
    for (size_t i = 0; i < count; ++i)
        Float(components[i], values[i]);
    CloseNode();
}

void ObjectDataBuilder::Vector2(const char* name, const float* xy, uint32_t metaFlags)
{
    static const char* const kNames[] = {"x", "y"};
    Floats("Vector2f", name, kNames, xy, 2, metaFlags);
}

void ObjectDataBuilder::Vector3(const char* name, const float* xyz, uint32_t metaFlags)
{
    static const char* const kNames[] = {"x", "y", "z"};
    Floats("Vector3f", name, kNames, xyz, 3, metaFlags);
}

void ObjectDataBuilder::Quaternion(const char* name, const float* xyzw, uint32_t metaFlags)
{
    static const char* const kNames[] = {"x", "y", "z", "w"};
    Floats("Quaternionf", name, kNames, xyzw, 4, metaFlags);
}

void ObjectDataBuilder::Color(const char* name, const float* rgba, uint32_t metaFlags)
{
    static const char* const kNames[] = {"r", "g", "b", "a"};
    Floats("ColorRGBA", name, kNames, rgba, 4, metaFlags);
}

void ObjectDataBuilder::Hash128Zero(const char* name) { Hash128Value(name, Hash128()); }

void ObjectDataBuilder::Hash128Value(const char* name, const Hash128& hash)
{
    OpenNode("Hash128", name, kNoTransferFlags, false);
    for (int i = 0; i < 16; ++i)
    {
        char byteName[16];
        snprintf(byteName, sizeof(byteName), "bytes[%d]", i);
        UInt8(byteName, hash.hashData.bytes[i]);
    }
    CloseNode();
}

void ObjectDataBuilder::Array(const char* type, const char* name, size_t count,
                              const std::function<void(size_t)>& writeElement, uint32_t metaFlags)
{
    OpenNode(type, name, metaFlags, false);
    OpenNode("Array", "Array", kNoTransferFlags, true);
    const int32_t stored = int32_t(count);
    Leaf("int", "size", &stored, 4, kNoTransferFlags);
    // The describing call comes first and runs even for a count of 0, so an empty array still has
    // its element in the tree. The writer must therefore guard any lookup by index, as
    // kDescribeElement lies outside its data.
    ++m_DescribeOnly;
    writeElement(kDescribeElement);
    --m_DescribeOnly;
    if (Recording())
        m_Tree.m_Nodes[m_Open.back()].m_ByteSize = -1;
    // Counters rather than flags let arrays nest: an inner array's describing call inside this
    // loop adds neither nodes nor bytes, and leaves the outer state as it was.
    ++m_SuppressTree;
    for (size_t i = 0; i < count; ++i)
        writeElement(i);
    --m_SuppressTree;
    // No padding is added after the elements; a caller that needs it calls Align after the array.
    CloseNode();
    CloseNode();
}

void ObjectDataBuilder::ByteVector(const char* name, const std::vector<uint8_t>& bytes, uint32_t metaFlags)
{
    OpenNode("vector", name, metaFlags, false);
    OpenNode("Array", "Array", kNoTransferFlags, true);
    const int32_t stored = int32_t(bytes.size());
    Leaf("int", "size", &stored, 4, kNoTransferFlags);
    const uint8_t element = 0;
    ++m_DescribeOnly;
    Leaf("UInt8", "data", &element, 1, kNoTransferFlags);
    --m_DescribeOnly;
    if (Recording())
        m_Tree.m_Nodes[m_Open.back()].m_ByteSize = -1;
    // The bytes go in as one block instead of one Leaf call per element.
    if (Storing())
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    CloseNode();
    Align();
    CloseNode();
}

void ObjectDataBuilder::TypelessData(const char* name, const std::vector<uint8_t>& bytes, uint32_t metaFlags)
{
    // The node is itself the array, so there is a single level to close, and unlike ByteVector it
    // adds no padding of its own.
    OpenNode("TypelessData", name, metaFlags, true);
    const int32_t stored = int32_t(bytes.size());
    Leaf("int", "size", &stored, 4, kNoTransferFlags);
    const uint8_t element = 0;
    ++m_DescribeOnly;
    Leaf("UInt8", "data", &element, 1, metaFlags);
    --m_DescribeOnly;
    if (Recording())
        m_Tree.m_Nodes[m_Open.back()].m_ByteSize = -1;
    if (Storing())
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    CloseNode();
}

void AddBuiltObject(SerializedFileWriter& file, int64_t pathID, int classID, const ObjectDataBuilder& object,
                    int32_t typeID, int16_t scriptTypeIndex)
{
    // The writer takes a dynamic_array, so the bytes are copied over first. AddRawObject takes the
    // script index before the type ID, the reverse of this function's order; swapping them would
    // still compile.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(object.Bytes().begin(), object.Bytes().end());
    file.AddRawObject(pathID, classID, bytes, &object.Tree(), scriptTypeIndex, typeID);
}
