#pragma once
// Helpers shared by the type-tree, checked-reading and blob tests.
#include <cstdio>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tests/Support/LogCapture.h"

namespace TypeTreeTestSupport
{
using KavriTestSupport::LogCapture;

// One line per node: depth-indented "name (type) size index version flags", for readable
// failure output and whole-tree comparisons.
inline std::string DescribeTree(const TypeTree& tree)
{
    std::string text;
    char line[256];
    for (size_t i = 0; i < tree.m_Nodes.size(); ++i)
    {
        const TypeNode& node = tree.m_Nodes[i];
        TypeTreeIterator it(&tree, i);
        snprintf(line, sizeof(line), "%*s%s (%s) size=%d index=%d version=%d flags=0x%x%s\n", node.m_Depth * 2, "",
                 it.Name(), it.Type(), node.m_ByteSize, node.m_Index, node.m_Version, node.m_MetaFlag,
                 node.m_IsArray ? " array" : "");
        text += line;
    }
    return text;
}
// The layout of a value as a file describes it, the value as the root "Base".
template<class T> TypeTree DescribeRoot(T& value)
{
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, &value, sizeof(T));
    transfer.Transfer(value, "Base");
    return tree;
}

// A value's bytes as a file holds them (StreamedBinaryWrite<kSwap>), the value as the root "Base".
template<bool kSwap, class T> dynamic_array<uint8_t> WriteRoot(T& value)
{
    dynamic_array<uint8_t> bytes;
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    transfer.Transfer(value, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}
} // namespace TypeTreeTestSupport
