/*
 * Turns one run of a class's Transfer body into type-tree nodes by means of a stack of open node
 * indices. Opening a node appends it, which yields pre-order, and closing it folds its size and
 * alignment mark into the node below it on the stack. Begin and end calls must pair up, because
 * Align, SetVersion and AddMetaFlag act on whichever node is open.
 */
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectStart, size_t objectSize)
    : m_Tree(tree), m_ActiveIndex(0), m_OpenNodes(kMemTypeTree),
      m_ObjectStart(reinterpret_cast<uintptr_t>(objectStart)), m_ObjectSize(objectStart != nullptr ? objectSize : 0),
      m_ScriptStart(0), m_ScriptSize(0), m_Index(0)
{
    m_Flags = flags;
    // The nodes are about to change: plans compiled against the old ones no longer hold.
    m_Tree.m_ReadPlans.Clear();
}

void ProxyTransfer::SetScriptingObject(void* start, size_t size)
{
    m_ScriptStart = reinterpret_cast<uintptr_t>(start);
    m_ScriptSize = start != nullptr ? size : 0;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeString, char* data, uint32_t metaFlags)
{
    size_t index;
    if (m_OpenNodes.empty())
    {
        // The root: the tree's first node.
        if (m_Tree.m_Nodes.empty())
            m_Tree.Reset();
        index = 0;
        m_Tree.m_Nodes[0].m_MetaFlag = metaFlags;
    }
    else
    {
        const TypeNode& parent = m_Tree.m_Nodes[m_ActiveIndex];
        // The child is completed before push_back, which may move the nodes and leave parent
        // dangling.
        TypeNode child = TypeNode::Make(uint8_t(parent.m_Depth + 1));
        child.m_MetaFlag = (metaFlags | parent.m_MetaFlag) & ~uint32_t(kMetaDescendantAligns);
        index = m_Tree.m_Nodes.size();
        m_Tree.m_Nodes.push_back(child);
    }

    const uint32_t typeOffset = m_Tree.InternString(typeString);
    const uint32_t nameOffset = m_Tree.InternString(name);
    TypeNode& node = m_Tree.m_Nodes[index];
    node.m_TypeStrOffset = typeOffset;
    node.m_NameStrOffset = nameOffset;
    // Make starts a node at -1, but closing children add to this value, so the sum has to begin at
    // 0.
    node.m_ByteSize = 0;
    if (HasFlag(m_Flags, kApplySkipIndex) && (node.m_MetaFlag & kMetaSkipIndex) != 0)
        node.m_Index = -1;
    else
        node.m_Index = m_Index++;

    if (data != nullptr)
    {
        // Testing against the start first keeps the unsigned subtraction from wrapping. A field 16
        // bytes into the object records 16, one 16 bytes into the script data 0x80000010.
        const uintptr_t address = reinterpret_cast<uintptr_t>(data);
        if (m_ObjectSize != 0 && address >= m_ObjectStart && address - m_ObjectStart < m_ObjectSize)
            m_Tree.SetByteOffset(index, uint32_t(address - m_ObjectStart));
        else if (m_ScriptSize != 0 && address >= m_ScriptStart && address - m_ScriptStart < m_ScriptSize)
            m_Tree.SetByteOffset(index, uint32_t(address - m_ScriptStart) | TypeTree::kCommonStringFlag);
    }

    m_OpenNodes.push_back(uint32_t(index));
    m_ActiveIndex = index;
}

void ProxyTransfer::EndTransfer()
{
    if (m_OpenNodes.empty())
        return;
    const TypeNode child = m_Tree.m_Nodes[m_OpenNodes.back()];
    m_OpenNodes.pop_back();
    if (m_OpenNodes.empty())
        return; // the root closed: no node is open any more

    m_ActiveIndex = m_OpenNodes.back();
    TypeNode& parent = m_Tree.m_Nodes[m_ActiveIndex];
    // Once -1, a parent stays -1. Padding is not counted: an aligned byte followed by an int sums
    // to 5.
    if (parent.m_ByteSize != -1 && child.m_ByteSize != -1)
        parent.m_ByteSize += child.m_ByteSize;
    else
        parent.m_ByteSize = -1;
    // Align marks just the direct parent, so the flag climbs one level with each close.
    if (child.m_MetaFlag & kMetaDescendantAligns)
        parent.m_MetaFlag |= kMetaDescendantAligns;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeString, int32_t& size, uint32_t metaFlags)
{
    BeginTransfer(name, typeString, nullptr, metaFlags);
    ActiveNode().m_IsArray = 1;
    BeginTransfer("size", "int", reinterpret_cast<char*>(&size), kNoTransferFlags);
    ActiveNode().m_ByteSize = 4;
    // Closing "size" makes the array active again, so the element described next becomes its
    // second child.
    EndTransfer();
}

void ProxyTransfer::EndArrayTransfer()
{
    // Discards the sum gathered from the children; EndTransfer then passes -1 on to the parent.
    ActiveNode().m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::TransferTypeless(uint32_t*, const char* name, TransferMetaFlags metaFlags)
{
    int32_t count = 0;
    BeginArrayTransfer(name, "TypelessData", count, metaFlags);
    uint8_t element = 0;
    BeginTransfer("data", "UInt8", reinterpret_cast<char*>(&element), metaFlags);
    ActiveNode().m_ByteSize = 1;
    EndTransfer();
    EndArrayTransfer();
    // Called after the array has closed, so that the mark lands on the array and not on its
    // element.
    Align();
}

void ProxyTransfer::Align()
{
    if (m_OpenNodes.empty())
        return;
    // The open node's last child is the last node of its subtree at the child depth.
    const TypeNode& active = m_Tree.m_Nodes[m_ActiveIndex];
    const uint8_t childDepth = uint8_t(active.m_Depth + 1);
    // With the open node at depth 1 and depths 2, 3, 3 after it, the depth-2 node is marked.
    // Without children nothing changes.
    for (size_t i = m_Tree.m_Nodes.size(); i-- > m_ActiveIndex + 1;)
    {
        if (m_Tree.m_Nodes[i].m_Depth == childDepth)
        {
            m_Tree.m_Nodes[i].m_MetaFlag |= kMetaAlignAfter;
            m_Tree.m_Nodes[m_ActiveIndex].m_MetaFlag |= kMetaDescendantAligns;
            return;
        }
    }
}

void ProxyTransfer::SetVersion(int version) { ActiveNode().m_Version = int16_t(version); }

// Children opened later inherit these flags; those already appended keep theirs.
void ProxyTransfer::AddMetaFlag(TransferMetaFlags flags) { ActiveNode().m_MetaFlag |= flags; }

TypeTreeIterator ProxyTransfer::GetActiveNode() const
{
    return m_OpenNodes.empty() ? TypeTreeIterator() : TypeTreeIterator(&m_Tree, m_ActiveIndex);
}
