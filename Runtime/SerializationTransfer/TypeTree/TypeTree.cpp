/*
 * Stores a type tree as a flat pre-order node list and answers questions about it from node depths
 * alone, since nodes hold no links to parents or siblings. Generation fills the tree through
 * InternString and SetByteOffset, while Validate checks the order and offsets of the finished
 * list. The iterator methods scan that list forwards or backwards, and the comparison and path
 * look-up are built on them.
 */
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

#include <algorithm>
#include <cstring>
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

TypeTree::TypeTree(MemLabelId label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_NameIndex(label)
{
    Reset();
}

void TypeTree::Reset()
{
    // Plans go first because they depend on the nodes replaced below.
    m_ReadPlans.Clear();
    m_Nodes.resize_uninitialized(1);
    m_Nodes[0] = TypeNode::Make(0);
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_NameIndex.Clear();
}

TypeTreeIterator TypeTree::Root() const { return m_Nodes.empty() ? TypeTreeIterator() : TypeTreeIterator(this, 0); }

namespace
{
// Bytes first reserved for a tree's own names.
const size_t kFirstNameRoom = 512;
}

uint32_t TypeTree::InternString(const char* text)
{
    const char* common = CommonString::FindInterned(text);
    if (common != nullptr)
        return uint32_t(common - CommonString::BufferBegin()) | kCommonStringFlag;

    const size_t length = strlen(text);
    // A new name is not registered here after it is appended; the look-up is handed the buffer
    // itself each time.
    const uint32_t stored = m_NameIndex.Find(m_StringBuffer, text, length);
    if (stored != TypeTreeNameIndex::kNotFound)
        return stored;

    // The buffer starts with room for a class's usual names and doubles as it grows: a tree
    // takes in its names one at a time.
    const size_t offset = m_StringBuffer.size();
    // The extra byte is the NUL that GetString and Validate rely on. With 500 bytes used of a
    // capacity of 512, a 20-character name needs 521, so the buffer grows to 1024.
    const size_t needed = offset + length + 1;
    if (needed > m_StringBuffer.capacity())
        m_StringBuffer.reserve(std::max({needed, m_StringBuffer.capacity() * 2, size_t(kFirstNameRoom)}));
    m_StringBuffer.resize_uninitialized(needed);
    memcpy(m_StringBuffer.data() + offset, text, length + 1);
    return uint32_t(offset);
}

uint32_t TypeTree::GetByteOffset(size_t nodeIndex) const
{
    return nodeIndex < m_ByteOffsets.size() ? m_ByteOffsets[nodeIndex] : uint32_t(kNoByteOffset);
}

void TypeTree::SetByteOffset(size_t nodeIndex, uint32_t offset)
{
    // Setting node 5 in an empty table creates six entries, the first five without an offset.
    if (nodeIndex >= m_ByteOffsets.size())
        m_ByteOffsets.resize(nodeIndex + 1, uint32_t(kNoByteOffset));
    m_ByteOffsets[nodeIndex] = offset;
}

// Stops at the first faulty node. A tree fresh from Reset does not pass, because its name offsets
// of 0 lie in an empty string buffer.
bool TypeTree::Validate(const char** error) const
{
    const char* fault = nullptr;
    const size_t count = m_Nodes.size();
    const bool ownBufferTerminated = m_StringBuffer.empty() || m_StringBuffer.back() == '\0';
    if (count == 0)
        fault = "the tree has no nodes";
    else if (m_Nodes[0].m_Depth != 0)
        fault = "the root node is not at depth 0";
    else if (!ownBufferTerminated)
        fault = "the string buffer does not end with a NUL";

    for (size_t i = 0; fault == nullptr && i < count; ++i)
    {
        const TypeNode& node = m_Nodes[i];
        // Depths may drop by several levels but rise by just one: 0, 1, 2, 1 passes, while 0, 1, 3
        // fails at the third node because 3 exceeds 1 + 1. A second node at depth 0 would be
        // another root.
        if (i > 0 && (node.m_Depth == 0 || node.m_Depth > m_Nodes[i - 1].m_Depth + 1))
        {
            fault = "a node's depth does not follow its predecessor";
            break;
        }
        for (uint32_t offset : {node.m_TypeStrOffset, node.m_NameStrOffset})
        {
            const bool inside = (offset & kCommonStringFlag) ? (offset & kOffsetMask) < CommonString::kBufferSize
                                                             : offset < m_StringBuffer.size();
            if (!inside)
                fault = "a name offset lies outside its string buffer";
        }
        if (fault == nullptr && node.m_IsArray)
        {
            // The readers take an array's element from its second child.
            TypeTreeIterator size = TypeTreeIterator(this, i).Children();
            // Two children are enough here; their names are not checked.
            if (size.IsNull() || size.Next().IsNull())
                fault = "an array node lacks its size and data children";
        }
    }
    // On success the caller's pointer is set to null.
    if (error != nullptr)
        *error = fault;
    return fault == nullptr;
}

TypeTreeIterator TypeTreeIterator::NextAfterChildren() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const TypeNode* nodes = m_Tree->m_Nodes.data();
    const size_t count = m_Tree->m_Nodes.size();
    const uint8_t depth = nodes[m_Index].m_Depth;
    size_t next = m_Index + 1;
    // In depths 0, 1, 2, 2, 1 the scan from node 1 passes nodes 2 and 3 and returns node 4. Had
    // the list ended at node 3, or continued with a shallower node, there would be no sibling. The
    // cost grows with the size of the subtree.
    while (next < count && nodes[next].m_Depth > depth)
        ++next;
    if (next < count && nodes[next].m_Depth == depth)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const TypeNode* nodes = m_Tree->m_Nodes.data();
    const uint8_t depth = nodes[m_Index].m_Depth;
    if (depth == 0)
        return TypeTreeIterator();
    // Earlier siblings and their subtrees are at this depth or deeper, so the first node one level
    // up is the parent. Meeting a shallower one before it means the depths skip a level, and the
    // search gives up.
    for (size_t i = m_Index; i-- > 0;)
    {
        if (nodes[i].m_Depth == depth - 1)
            return TypeTreeIterator(m_Tree, i);
        if (nodes[i].m_Depth < depth - 1)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    // A node without later siblings returns itself, and a null iterator stays null.
    TypeTreeIterator last = *this;
    for (TypeTreeIterator next = Next(); !next.IsNull(); next = next.Next())
        last = next;
    return last;
}

bool IsTypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const TypeNode& nodeA = a.GetNode();
    const TypeNode& nodeB = b.GetNode();
    // The exclusive or leaves the differing flag bits, of which the mask keeps the alignment bit.
    // It counts because padding shifts the fields that follow.
    if (nodeA.m_ByteSize != nodeB.m_ByteSize || nodeA.m_Version != nodeB.m_Version ||
        ((nodeA.m_MetaFlag ^ nodeB.m_MetaFlag) & kMetaAlignAfter) != 0 || !TypeTreeNamesEqual(a.Name(), b.Name()) ||
        !TypeTreeNamesEqual(a.Type(), b.Type()))
        return false;

    TypeTreeIterator childA = a.Children();
    TypeTreeIterator childB = b.Children();
    for (; !childA.IsNull() && !childB.IsNull(); childA = childA.Next(), childB = childB.Next())
        if (!IsTypeTreeEqual(childA, childB))
            return false;
    // If one list still has a child, the trees differ even though all the compared pairs matched.
    return childA.IsNull() && childB.IsNull();
}

bool IsTypeTreeEqual(const TypeTree& a, const TypeTree& b) { return IsTypeTreeEqual(a.Root(), b.Root()); }

bool IsStoredInEitherByteOrderAlike(const TypeTreeIterator& node)
{
    if (node.IsNull() || node->m_IsArray || std::strcmp(node.Type(), "ColorRGBA") != 0)
        return false;
    const TypeTreeIterator word = node.Children();
    // The type name alone does not decide: a "ColorRGBA" node with more than one child gives
    // false, as does one whose single child has children of its own.
    return !word.IsNull() && word.Next().IsNull() && std::strcmp(word.Name(), "rgba") == 0 && word->m_ByteSize == 4 &&
           word.Children().IsNull();
}

// The start node itself is not matched against the path, and among children of equal name the
// first one wins.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path)
{
    TypeTreeIterator node = start;
    while (!node.IsNull())
    {
        const char* dot = strchr(path, '.');
        const size_t length = dot != nullptr ? size_t(dot - path) : strlen(path);
        TypeTreeIterator child = node.Children();
        for (; !child.IsNull(); child = child.Next())
        {
            const char* name = child.Name();
            // The component is not NUL-terminated inside the path, hence the length. The test for
            // the end of name stops "data" from matching a longer name such as "dataSize".
            if (strncmp(name, path, length) == 0 && name[length] == '\0')
                break;
        }
        // Either the component matched nothing and child is null, or it was the last one and child
        // is the result.
        if (child.IsNull() || dot == nullptr)
            return child;
        node = child;
        path = dot + 1;
    }
    return TypeTreeIterator();
}
