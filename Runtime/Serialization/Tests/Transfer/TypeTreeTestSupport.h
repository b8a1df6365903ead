#pragma once
// Helpers shared by the type-tree, checked-reading and blob tests.
#include <cstdio>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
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
} // namespace TypeTreeTestSupport
