/*
 * Runs the Transfer bodies of small structs through ProxyTransfer, which records a type tree
 * instead of moving data, and compares that tree with hand-written node tables. Describe fills the
 * tree from one object and ExpectNodes checks it node by node, parents before their children. The
 * structs cover fixed sizes, alignment, strings, raw blocks, skipped indices and nested
 * containers. Their values hardly matter: containers are left empty and their element nodes are
 * still expected.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using TypeTreeTestSupport::DescribeTree;

namespace
{
// The fields take 4 + 4 + 2 + 2 + 8 = 20 bytes in the stream. In memory the struct can be larger,
// because the compiler may pad before the double, which is why sizes and offsets are checked
// separately.
struct FixedFields
{
    int32_t count;
    float weight;
    int16_t low;
    uint16_t high;
    double precise;

    static const char* GetTypeString() { return "FixedFields"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(low, "m_Low");
        transfer.Transfer(high, "m_High");
        transfer.Transfer(precise, "m_Precise");
    }
};

struct Flagged
{
    int32_t value;
    uint8_t flag;

    static const char* GetTypeString() { return "Flagged"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(flag, "m_Flag");
        // Called right after the flag, so the flag's node takes the alignment mark 0x4000, and the
        // nodes around it take 0x8000.
        transfer.Align();
    }
};

struct Holder
{
    int32_t first;
    Flagged inner;
    std::vector<int32_t> list;

    static const char* GetTypeString() { return "Holder"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version belongs to the node that is open, here the root, so only that row of the
        // expected table has version 3.
        transfer.SetVersion(3);
        transfer.Transfer(first, "m_First");
        transfer.Transfer(inner, "m_Inner", kMetaDependencyPPtr);
        // A flag added by the body lands on the open node (here the root).
        if (transfer.NeedNonCriticalMetaFlags())
            transfer.AddMetaFlag(TransferMetaFlags(0x800));
        transfer.Transfer(list, "m_List");
    }
};

struct Named
{
    std::string name;
    uint32_t blockSize = 0;

    static const char* GetTypeString() { return "Named"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name", kMetaInnerField);
        // The two calls together describe one block: a single m_Block node with a size and a data
        // child. The null data pointer goes with a block size of 0.
        transfer.TransferTypeless(&blockSize, "m_Block", TransferMetaFlags(0x100));
        transfer.TransferTypelessData(blockSize, nullptr);
    }
};

struct Numbered
{
    int32_t a = 0, b = 0, c = 0;

    static const char* GetTypeString() { return "Numbered"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "m_A");
        // The flag sits in the body for both trees of the test; it has an effect only when the
        // transfer is given kApplySkipIndex.
        transfer.Transfer(b, "m_B", kMetaSkipIndex);
        transfer.Transfer(c, "m_C");
    }
};

struct Nested
{
    // The inner elements are bytes, so the inner array needs alignment after it, while the outer
    // one only contains something aligned.
    std::vector<std::vector<uint8_t>> rows;

    static const char* GetTypeString() { return "Nested"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(rows, "m_Rows"); }
};

// Passes the object's address and size along so that a field's address can be turned into an
// offset within the object. The tree is reset first, so one that already holds nodes can be
// reused.
template<class T> void Describe(T& value, TypeTree& tree, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    tree.Reset();
    ProxyTransfer transfer(tree, flags, &value, sizeof(T));
    transfer.Transfer(value, "Base");
}

// One row of an expected table. The array mark and version come last with defaults, so rows spell
// them out only where they differ.
struct ExpectedNode
{
    uint8_t depth;
    const char* name;
    const char* type;
    int32_t byteSize;
    uint32_t metaFlags;
    int32_t index;
    bool isArray = false;
    int16_t version = 1;
};

void ExpectNodes(const TypeTree& tree, std::initializer_list<ExpectedNode> expected)
{
    // A wrong count ends this function before the loop could index past the last node, but the
    // calling test carries on.
    ASSERT_EQ(expected.size(), tree.GetNodeCount()) << DescribeTree(tree);
    size_t i = 0;
    for (const ExpectedNode& node : expected)
    {
        SCOPED_TRACE(testing::Message() << "node " << i << " " << node.name << "\n" << DescribeTree(tree));
        const TypeTreeIterator it(&tree, i);
        EXPECT_EQ(node.depth, it->m_Depth);
        EXPECT_STREQ(node.name, it.Name());
        EXPECT_STREQ(node.type, it.Type());
        EXPECT_EQ(node.byteSize, it->m_ByteSize);
        EXPECT_EQ(node.metaFlags, it->m_MetaFlag);
        EXPECT_EQ(node.index, it->m_Index);
        EXPECT_EQ(node.isArray ? 1 : 0, it->m_IsArray);
        EXPECT_EQ(node.version, it->m_Version);
        ++i;
    }
}
} // namespace

TEST(ProxyTransfer, FixedFieldsAddUpToTheRootSizeAndRecordTheirOffsets)
{
    FixedFields value{};
    TypeTree tree;
    Describe(value, tree);
    // The root's 20 is the sum of its children, not sizeof(FixedFields).
    ExpectNodes(tree, {
                          {0, "Base", "FixedFields", 20, 0, 0},
                          {1, "m_Count", "int", 4, 0, 1},
                          {1, "m_Weight", "float", 4, 0, 2},
                          {1, "m_Low", "SInt16", 2, 0, 3},
                          {1, "m_High", "UInt16", 2, 0, 4},
                          {1, "m_Precise", "double", 8, 0, 5},
                      });
    EXPECT_EQ(0u, tree.GetByteOffset(0));
    // Node 0 is the root, so the second field, m_Weight, is node 2. Offsets are positions in
    // memory and include any padding.
    EXPECT_EQ(offsetof(FixedFields, weight), tree.GetByteOffset(2));
    EXPECT_EQ(offsetof(FixedFields, precise), tree.GetByteOffset(5));
}

TEST(ProxyTransfer, AlignmentMarksTheFieldAndEveryAncestorButKeepsFixedSizes)
{
    Holder value{};
    TypeTree tree;
    Describe(value, tree);
    // m_Inner stays at 4 + 1 = 5 bytes although it ends aligned: padding shows only in the flags.
    // The root is -1 because m_List has no fixed size. The 0x40 given to m_Inner passes down to
    // both its children but not to its siblings.
    ExpectNodes(tree, {
                          {0, "Base", "Holder", -1, 0x8000 | 0x800, 0, false, 3},
                          {1, "m_First", "int", 4, 0, 1},
                          {1, "m_Inner", "Flagged", 5, 0x40 | 0x8000, 2},
                          {2, "m_Value", "int", 4, 0x40, 3},
                          {2, "m_Flag", "UInt8", 1, 0x40 | 0x4000, 4},
                          // Fields opened after the root took 0x800 inherit it.
                          {1, "m_List", "vector", -1, 0x800, 5},
                          {2, "Array", "Array", -1, 0x800, 6, true},
                          {3, "size", "int", 4, 0x800, 7},
                          {3, "data", "int", 4, 0x800, 8},
                      });
    // Members of a member are recorded relative to the described object.
    EXPECT_EQ(offsetof(Holder, inner) + offsetof(Flagged, flag), tree.GetByteOffset(4));
    // Locals of the describing transfer (an array's size) have no offset.
    EXPECT_EQ(TypeTree::kNoByteOffset, tree.GetByteOffset(7));
}

TEST(ProxyTransfer, NonCriticalMetaFlagsAreLeftOutForComparisonTrees)
{
    Holder value{};
    TypeTree tree;
    Describe(value, tree, kNoNonCriticalMetaFlags);
    // The body asks NeedNonCriticalMetaFlags before adding 0x800, so that bit is missing, while
    // the alignment mark coming up from m_Inner remains.
    EXPECT_EQ(0x8000u, tree.m_Nodes[0].m_MetaFlag);
}

TEST(ProxyTransfer, StringsAndRawBlocksAreVariableSizeArrays)
{
    Named value;
    TypeTree tree;
    Describe(value, tree);
    // A string wraps its characters in an Array child, which takes 0x4000 and passes 0x8000 up to
    // m_Name. The raw block is itself the array, so 0x4000 sits directly on m_Block and its size
    // and data are one level higher.
    ExpectNodes(tree, {
                          {0, "Base", "Named", -1, 0x8000, 0},
                          {1, "m_Name", "string", -1, 0x1 | 0x8000, 1},
                          {2, "Array", "Array", -1, 0x1 | 0x4000, 2, true},
                          {3, "size", "int", 4, 0x1, 3},
                          {3, "data", "char", 1, 0x1, 4},
                          {1, "m_Block", "TypelessData", -1, 0x100 | 0x4000, 5, true},
                          {2, "size", "int", 4, 0x100, 6},
                          {2, "data", "UInt8", 1, 0x100, 7},
                      });
}

TEST(ProxyTransfer, SkippedIndicesApplyOnlyWhenAsked)
{
    Numbered value;
    TypeTree numbered;
    // Without the flag each index equals the node's position, the skip mark on m_B
    // notwithstanding.
    Describe(value, numbered);
    EXPECT_EQ(1, numbered.m_Nodes[1].m_Index);
    EXPECT_EQ(2, numbered.m_Nodes[2].m_Index);
    EXPECT_EQ(3, numbered.m_Nodes[3].m_Index);

    TypeTree skipping;
    Describe(value, skipping, kApplySkipIndex);
    EXPECT_EQ(1, skipping.m_Nodes[1].m_Index);
    EXPECT_EQ(-1, skipping.m_Nodes[2].m_Index);
    EXPECT_EQ(2, skipping.m_Nodes[3].m_Index); // the skipped node consumed no number
}

TEST(ProxyTransfer, ContainersOfContainersNestTheirArrays)
{
    Nested value;
    TypeTree tree;
    Describe(value, tree);
    // Only the inner byte array is aligned (0x4000). The 0x8000 climbs from it through data, the
    // outer Array and m_Rows to the root, while the size nodes beside that path keep 0.
    ExpectNodes(tree, {
                          {0, "Base", "Nested", -1, 0x8000, 0},
                          {1, "m_Rows", "vector", -1, 0x8000, 1},
                          {2, "Array", "Array", -1, 0x8000, 2, true},
                          {3, "size", "int", 4, 0, 3},
                          {3, "data", "vector", -1, 0x8000, 4},
                          {4, "Array", "Array", -1, 0x4000, 5, true},
                          {5, "size", "int", 4, 0, 6},
                          {5, "data", "UInt8", 1, 0, 7},
                      });
}
