#pragma once
// A type tree describes the stored layout of one serialized class: one node per field, in
// transfer order (depth-first pre-order: every node is followed by its whole subtree, the root
// is node 0), each with its type and field name, byte size, version and meta flags.
//
// Names are stored as 32-bit offsets: bit 31 set, the low bits index the common string buffer
// (CommonString.h); clear, they index the tree's own string buffer of NUL-terminated names.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlanTable.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeNameIndex.h"

// 24 bytes; the same layout in memory and in stored type trees.
struct TypeNode
{
    int16_t m_Version;        // the version the class declared with SetVersion (1 when none)
    uint8_t m_Depth;          // 0 for the root, parent depth + 1 for a child
    uint8_t m_IsArray;        // 1 for an array node (its children are "size" and "data")
    uint32_t m_TypeStrOffset; // type name (see above for the encoding)
    uint32_t m_NameStrOffset; // field name
    int32_t m_ByteSize;       // stored size in bytes when fixed, -1 when variable
    int32_t m_Index;          // running number of the field in the object, -1 when not numbered
    uint32_t m_MetaFlag;      // TransferMetaFlags

    // A node at the given depth as generation appends it: version 1, not an array, both names
    // at offset 0, variable size, not numbered, no flags.
    static TypeNode Make(uint8_t depth) { return TypeNode{1, depth, 0, 0, 0, -1, -1, 0}; }
};
static_assert(sizeof(TypeNode) == 24, "TypeNode is stored as it lies in memory");

class TypeTreeIterator;
class TypeTree
{
public:
    enum : uint32_t
    {
        kCommonStringFlag = 0x80000000u,
        kOffsetMask = 0x7FFFFFFFu,
        kNoByteOffset = 0xFFFFFFFFu
    };

    // One root node (see Reset); storage is allocated with the label.
    explicit TypeTree(MemLabelId label = kMemTypeTree);

    // Back to a new tree: the single root {version 1, depth 0, not an array, offsets 0,
    // byteSize -1, index -1, flags 0}; no names, no byte offsets, no read plans.
    void Reset();

    TypeTreeIterator Root() const;
    size_t GetNodeCount() const { return m_Nodes.size(); }
    bool IsEmpty() const { return m_Nodes.empty(); }

    // The text of a stored name offset. An offset that lies outside the buffer it names gives
    // the empty text (read trees are validated, so this only guards against misuse).
    const char* GetString(uint32_t offset) const
    {
        if (offset & kCommonStringFlag)
        {
            const uint32_t common = offset & kOffsetMask;
            return common < CommonString::kBufferSize ? CommonString::kBuffer + common : CommonString::Empty();
        }
        // The own buffer ends with a NUL (Validate), so any offset inside it ends in one.
        if (offset < m_StringBuffer.size() && m_StringBuffer.back() == '\0')
            return m_StringBuffer.data() + offset;
        return CommonString::Empty();
    }

    // The offset under which a name is stored: a common name as its buffer offset with bit 31
    // set; else the first equal name already in the tree's buffer; else the name appended to
    // it. A hash look-up (m_NameIndex), whatever the number of names.
    uint32_t InternString(const char* text);
    // For whoever writes the string buffer other than by InternString (reading a stored tree):
    // the names interned so far are forgotten, the buffer's own names indexed anew.
    void ForgetInternedNames() { m_NameIndex.Clear(); }

    // The byte offset recorded for a node by generation, or kNoByteOffset.
    uint32_t GetByteOffset(size_t nodeIndex) const;
    // Records a byte offset, growing the table to cover the node (new entries kNoByteOffset).
    void SetByteOffset(size_t nodeIndex, uint32_t offset);

    // Checks what a stored tree must satisfy before it is used: at least one node; the root at
    // depth 0 and alone at that depth; each later node at most one level deeper than the one
    // before it; every name offset inside its buffer; the own buffer NUL-terminated; every
    // array node with its "size" and "data" children. On failure names the first fault.
    bool Validate(const char** error = nullptr) const;

    MemLabelId GetMemoryLabel() const { return m_Nodes.get_memory_label(); }

    dynamic_array<TypeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets; // by node; filled only by generation, never stored
    // Filled by checked reading; the nodes must not change while a tree holds plans (Reset, and
    // reading a tree, drop them).
    mutable ReadPlanSlot m_ReadPlans;

private:
    TypeTreeNameIndex m_NameIndex;
};

// A position in a tree: {tree, node index}; a null tree means "no node".
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }

    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }
    const TypeNode& GetNode() const { return m_Tree->m_Nodes[m_Index]; }
    const TypeNode* operator->() const { return &m_Tree->m_Nodes[m_Index]; }

    // The next node when it is one level deeper, else null.
    TypeTreeIterator Children() const
    {
        if (m_Tree == nullptr)
            return TypeTreeIterator();
        const size_t next = m_Index + 1;
        if (next < m_Tree->m_Nodes.size() && m_Tree->m_Nodes[next].m_Depth == GetNode().m_Depth + 1)
            return TypeTreeIterator(m_Tree, next);
        return TypeTreeIterator();
    }
    TypeTreeIterator FirstChild() const { return Children(); }
    // The next sibling: the next node that is not deeper than this one, when it is at this
    // node's depth; null when it is shallower or the nodes end.
    TypeTreeIterator Next() const
    {
        // A node without children is directly followed by its sibling or by a shallower node
        // (most fields are such nodes; readers step over siblings field by field).
        if (m_Tree != nullptr && m_Index + 1 < m_Tree->m_Nodes.size())
        {
            const uint8_t depth = GetNode().m_Depth;
            const uint8_t nextDepth = m_Tree->m_Nodes[m_Index + 1].m_Depth;
            if (nextDepth == depth)
                return TypeTreeIterator(m_Tree, m_Index + 1);
            if (nextDepth < depth)
                return TypeTreeIterator();
        }
        return NextAfterChildren();
    }
    // The nearest earlier node one level up, else null.
    TypeTreeIterator Parent() const;
    // The last sibling reached by Next from this node.
    TypeTreeIterator Last() const;

    const char* Type() const { return m_Tree->GetString(GetNode().m_TypeStrOffset); }
    const char* Name() const { return m_Tree->GetString(GetNode().m_NameStrOffset); }
    uint32_t GetByteOffset() const { return m_Tree->GetByteOffset(m_Index); }

    friend bool operator==(const TypeTreeIterator& a, const TypeTreeIterator& b)
    {
        return a.m_Tree == b.m_Tree && (a.m_Tree == nullptr || a.m_Index == b.m_Index);
    }
    friend bool operator!=(const TypeTreeIterator& a, const TypeTreeIterator& b) { return !(a == b); }

private:
    // Next for a node with children: past its whole subtree.
    TypeTreeIterator NextAfterChildren() const;

    const TypeTree* m_Tree;
    size_t m_Index;
};

// Two names of type trees are equal when both lie in the common buffer and are the same
// pointer, or else when their bytes are equal. Names are short: compared in place.
inline bool TypeTreeNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a[0] != b[0] || (CommonString::Contains(a) && CommonString::Contains(b)))
        return false;
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Structural equality: equal byteSize, version, field name, type name and meta flag 0x4000,
// then the children pairwise in order, both child lists ending together. isArray, index and
// the other meta flags are not compared.
bool IsTypeTreeEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);
bool IsTypeTreeEqual(const TypeTree& a, const TypeTree& b);

// Whether a node's stored bytes read the same in files of either byte order, so that a swap
// driven by a type tree must leave them as they are: the packed colour ("ColorRGBA" holding the
// one 4-byte word "rgba"), whose word keeps r, g, b, a in memory order in both byte orders
// (MathSerializeTraits.h). Reversing it as a plain 32-bit scalar would read the channels back to
// front.
bool IsStoredInEitherByteOrderAlike(const TypeTreeIterator& node);

// A descendant by field names, components separated by "." ("m_Component.Array.data");
// each component is matched exactly against the children of the node reached so far. Null
// when a component matches no child.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path);
