/*
 * Tests the type tree: a flat list of nodes in depth-first order, where each node's depth alone
 * gives its place in the hierarchy and its type and name are offsets into text buffers. Small
 * trees are built from rows of literals, then walked, searched by path, compared, or written and
 * read back in the stored versions. Other cases feed the reader damaged bytes and check that it
 * refuses them or yields a valid tree. The helpers do not validate what they build, which lets the
 * same code make both good and malformed input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/CommonString.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

using TypeTreeTestSupport::DescribeTree;
using TypeTreeTestSupport::LogCapture;

namespace
{
// One node as a table row. Rows stand in depth-first order, and a byteSize of -1 marks a node
// without a fixed size.
struct NodeRow
{
    uint8_t depth;
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags = 0;
    uint8_t isArray = 0;
    int16_t version = 1;
};

TypeTree MakeTree(std::initializer_list<NodeRow> nodes)
{
    TypeTree tree;
    // A new tree already holds a root node, so it is removed first; otherwise the first row would
    // become a second root.
    tree.m_Nodes.clear();
    int32_t index = 0;
    for (const NodeRow& row : nodes)
    {
        TypeNode node = TypeNode::Make(row.depth);
        // The type is interned before the name, which fixes the buffer layout that tests with
        // literal offsets expect: "Thing" lands at 0 and a later "m_Value" at 6.
        node.m_TypeStrOffset = tree.InternString(row.type);
        node.m_NameStrOffset = tree.InternString(row.name);
        node.m_ByteSize = row.byteSize;
        node.m_MetaFlag = row.metaFlags;
        node.m_IsArray = row.isArray;
        node.m_Version = row.version;
        node.m_Index = index++;
        tree.m_Nodes.push_back(node);
    }
    return tree;
}

// A small class layout: fixed fields, a string and an array of structures.
TypeTree MakeSampleTree()
{
    // Gives 13 nodes, indexed 0 to 12: m_Count is node 1, m_Points node 6 and m_Flag node 12.
    // Tests rely on these positions and on the mix of fixed sizes, arrays and alignment flags.
    return MakeTree({
        {0, "Sample", "Base", -1, 0x8000, 0, 3},
        {1, "int", "m_Count", 4},
        {1, "string", "m_Label", -1, 0x8000},
        {2, "Array", "Array", -1, 0x4001, 1},
        {3, "int", "size", 4},
        {3, "char", "data", 1},
        {1, "vector", "m_Points", -1},
        {2, "Array", "Array", -1, 0, 1},
        {3, "int", "size", 4},
        {3, "Point", "data", 8},
        {4, "float", "x", 4},
        {4, "float", "y", 4},
        {1, "UInt8", "m_Flag", 1, 0x4000},
    });
}

// Appends the value in the machine's own byte order, so it matches trees written or read without
// swapping.
void Append32(dynamic_array<uint8_t>& bytes, uint32_t value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Reads a tree from the whole array. ReadTypeTree advances position past what it used, so the
// distance from the start is the number of bytes consumed; it is reported on failure too.
bool Read(TypeTree& tree, const dynamic_array<uint8_t>& bytes, int version, bool swap = false,
          size_t* consumed = nullptr)
{
    const uint8_t* position = bytes.data();
    const bool ok = ReadTypeTree(tree, position, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = size_t(position - bytes.data());
    return ok;
}
} // namespace

TEST(TypeTree, NewTreeHoldsOneRoot)
{
    TypeTree tree;
    ASSERT_EQ(1u, tree.GetNodeCount());
    const TypeNode& root = tree.m_Nodes[0];
    EXPECT_EQ(1, root.m_Version);
    EXPECT_EQ(0, root.m_Depth);
    EXPECT_EQ(0, root.m_IsArray);
    EXPECT_EQ(0u, root.m_TypeStrOffset);
    EXPECT_EQ(0u, root.m_NameStrOffset);
    EXPECT_EQ(-1, root.m_ByteSize);
    EXPECT_EQ(-1, root.m_Index);
    EXPECT_EQ(0u, root.m_MetaFlag);
    // A new tree has no byte offset for its root, and the query must answer with the marker value
    // instead of a position.
    EXPECT_EQ(TypeTree::kNoByteOffset, tree.Root().GetByteOffset());
}

TEST(TypeTree, IteratorWalksChildrenSiblingsAndParents)
{
    const TypeTree tree = MakeSampleTree();
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("Sample", root.Type());
    // The root has neither sibling nor parent, and both steps give a null iterator that can be
    // tested.
    EXPECT_TRUE(root.Next().IsNull());
    EXPECT_TRUE(root.Parent().IsNull());

    const TypeTreeIterator count = root.Children();
    const TypeTreeIterator label = count.Next();
    const TypeTreeIterator points = label.Next();
    const TypeTreeIterator flag = points.Next();
    EXPECT_STREQ("m_Count", count.Name());
    EXPECT_STREQ("m_Label", label.Name());
    EXPECT_STREQ("m_Points", points.Name());
    EXPECT_STREQ("m_Flag", flag.Name());
    EXPECT_TRUE(flag.Next().IsNull());
    EXPECT_TRUE(count.Children().IsNull());
    // Last walks to the final sibling, and from the final sibling it stays where it is.
    EXPECT_EQ(flag, count.Last());
    EXPECT_EQ(flag, flag.Last());

    // The steps go from m_Points to Array, size, data, x and finally y, so the walk crosses four
    // depths.
    const TypeTreeIterator y = points.Children().Children().Next().Children().Next();
    EXPECT_STREQ("y", y.Name());
    EXPECT_TRUE(y.Next().IsNull()); // the next node is shallower
    EXPECT_STREQ("data", y.Parent().Name());
    EXPECT_EQ(points, y.Parent().Parent().Parent());
    EXPECT_EQ(root, flag.Parent());
    // Stepping from a null iterator gives null again, so chained steps need no check in between.
    EXPECT_TRUE(TypeTreeIterator().Children().IsNull());
}

TEST(TypeTree, InternStoresCommonNamesByOffsetAndOthersOnce)
{
    TypeTree tree;
    // The top bit marks an offset into the common buffer; the remaining bits are the position
    // there, 427 for "m_Name". Without that bit the offset points into the tree's own buffer.
    EXPECT_EQ(0x80000000u | 427, tree.InternString("m_Name"));
    EXPECT_EQ(0x80000000u | 222, tree.InternString("int"));
    EXPECT_EQ(0u, tree.m_StringBuffer.size()); // a common name never enters the own buffer

    EXPECT_EQ(0u, tree.InternString("m_Speed"));
    // "m_Speed" and its NUL take 8 bytes, so "Speed" starts at 8. It is stored as a name of its
    // own although the same letters end "m_Speed" at offset 2. Its 6 bytes bring the buffer to 14.
    EXPECT_EQ(8u, tree.InternString("Speed"));
    EXPECT_EQ(0u, tree.InternString("m_Speed"));
    EXPECT_EQ(8u, tree.InternString("Speed"));
    EXPECT_EQ(14u, tree.m_StringBuffer.size());
    EXPECT_STREQ("Speed", tree.GetString(8));
    EXPECT_STREQ("m_Name", tree.GetString(0x80000000u | 427));
    // Offsets outside either buffer read as the empty text.
    EXPECT_STREQ("", tree.GetString(14));
    EXPECT_STREQ("", tree.GetString(0x80000000u | 5000));
}

namespace
{
// Interning as a walk over every stored name: the first equal name, else the end of the buffer
// (where the name will go). Common names are left to the tree.
uint32_t FirstStoredOffset(const dynamic_array<char>& buffer, const std::string& name)
{
    const std::string stored(buffer.data(), buffer.size());
    // Moves from the start of one name to the start of the next. The buffer must end with a NUL:
    // without one, find returns npos, and adding 1 wraps back to 0.
    for (size_t at = 0; at < stored.size(); at = stored.find('\0', at) + 1)
        if (stored.compare(at, name.size() + 1, name.c_str(), name.size() + 1) == 0)
            return uint32_t(at);
    return uint32_t(buffer.size());
}
} // namespace

// Thousands of names, many repeated, some the prefix or suffix of others, interned into a new
// tree and into one whose buffer was read with repeated names: every offset is the first stored
// equal name, as a walk over the buffer finds it, and each name enters the buffer once.
TEST(TypeTree, InternFindsTheFirstEqualNameAmongMany)
{
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
    {
        // With 700 stems in three shapes there are at most 2100 different names, so at least 900
        // of the 3000 draws are repeats.
        const std::string stem = "m_Field" + std::to_string(random() % 700);
        const int shape = int(random() % 3);
        names.push_back(shape == 0 ? stem : shape == 1 ? stem + "Suffix" : "Prefix" + stem);
    }

    TypeTree fresh;
    TypeTree read;
    const char stored[] = "m_Field3\0m_Field5\0m_Field3\0Prefixm_Field9\0";
    // Drops only the literal's implicit NUL; the explicit one ending the last name stays. The
    // names start at 0, 9, 18 and 27, with "m_Field3" stored twice.
    read.m_StringBuffer.assign(stored, stored + sizeof(stored) - 1);
    // The buffer was filled directly and not through InternString, so what the tree remembers of
    // its names is dropped before the next lookup.
    read.ForgetInternedNames();
    for (TypeTree* tree : {&fresh, &read})
    {
        for (const std::string& name : names)
        {
            // Both values are taken before InternString runs, because the call may append to the
            // buffer they describe.
            const uint32_t expected = FirstStoredOffset(tree->m_StringBuffer, name);
            const size_t sizeBefore = tree->m_StringBuffer.size();
            ASSERT_EQ(expected, tree->InternString(name.c_str())) << name;
            EXPECT_STREQ(name.c_str(), tree->GetString(expected));
            // An expected offset equal to the old size means the name is new, and the buffer grows
            // by its length plus the NUL. A repeated name leaves the size alone.
            EXPECT_EQ(expected == sizeBefore ? sizeBefore + name.size() + 1 : sizeBefore, tree->m_StringBuffer.size());
        }
    }
    EXPECT_EQ(0u, read.InternString("m_Field3")); // the first of the stored pair
    EXPECT_EQ(9u, read.InternString("m_Field5"));

    // Reset and reading drop what was interned: the same name starts the buffer again.
    fresh.Reset();
    EXPECT_EQ(0u, fresh.InternString(names.back().c_str()));
}

TEST(TypeTree, EqualityComparesSizesVersionsNamesTypesAndAlignment)
{
    // The root's size of 9 is the sum of its fields, 4 + 4 + 1. Each variant below changes a copy
    // of this tree in one respect.
    const TypeTree base = MakeTree({
        {0, "Thing", "Base", 9},
        {1, "int", "m_A", 4},
        {1, "float", "m_B", 4},
        {1, "UInt8", "m_C", 1},
    });
    struct Variant
    {
        const char* what;
        void (*change)(TypeTree&);
        bool equal;
    };
    const Variant variants[] = {
        {"unchanged", [](TypeTree&) {}, true},
        {"another index", [](TypeTree& t) { t.m_Nodes[1].m_Index = 40; }, true},
        {"another meta flag", [](TypeTree& t) { t.m_Nodes[2].m_MetaFlag |= 0x40 | 0x8000; }, true},
        {"array bit", [](TypeTree& t) { t.m_Nodes[3].m_IsArray = 1; }, true},
        {"alignment after a field", [](TypeTree& t) { t.m_Nodes[3].m_MetaFlag |= 0x4000; }, false},
        {"another version", [](TypeTree& t) { t.m_Nodes[2].m_Version = 2; }, false},
        {"another size", [](TypeTree& t) { t.m_Nodes[1].m_ByteSize = 8; }, false},
        {"another name", [](TypeTree& t) { t.m_Nodes[1].m_NameStrOffset = t.InternString("m_X"); }, false},
        {"another type", [](TypeTree& t) { t.m_Nodes[2].m_TypeStrOffset = t.InternString("double"); }, false},
        {"a child more",
         [](TypeTree& t) {
             // Appended last with depth 1, the node becomes the root's fourth child, after m_C.
             TypeNode extra = TypeNode::Make(1);
             extra.m_NameStrOffset = t.InternString("m_D");
             extra.m_TypeStrOffset = t.InternString("int");
             t.m_Nodes.push_back(extra);
         },
         false},
        {"a child less", [](TypeTree& t) { t.m_Nodes.pop_back(); }, false},
        {"a common name spelled in the own buffer",
         [](TypeTree& t) {
             const char typeName[] = "int";
             t.m_StringBuffer.insert(t.m_StringBuffer.end(), typeName, typeName + sizeof(typeName));
             // The appended "int" takes 4 bytes with its NUL, so it starts 4 before the new end.
             // The node now has another offset for the same text, which shows that names are
             // compared as text and not by offset.
             t.m_Nodes[1].m_TypeStrOffset = uint32_t(t.m_StringBuffer.size() - 4);
         },
         true},
    };
    for (const Variant& variant : variants)
    {
        TypeTree changed = base;
        variant.change(changed);
        // Compared in both directions, so that a tree with an extra or missing child is noticed
        // whichever argument it is.
        EXPECT_EQ(variant.equal, IsTypeTreeEqual(base, changed)) << variant.what;
        EXPECT_EQ(variant.equal, IsTypeTreeEqual(changed, base)) << variant.what;
    }
}

TEST(TypeTree, PathLookupFollowsFieldNamesExactly)
{
    const TypeTree tree = MakeSampleTree();
    // The near misses matter most: "m_Point" is only the beginning of m_Points, and "m_Count.x"
    // asks for a child of a node that has none.
    const struct
    {
        const char* path;
        const char* found; // the node's field name and type, or null
        const char* type;
    } cases[] = {
        {"m_Count", "m_Count", "int"},
        {"m_Points.Array.data.y", "y", "float"},
        {"m_Label.Array.size", "size", "int"},
        {"m_Points.Array.data", "data", "Point"},
        {"m_Points.Array.data.z", nullptr, nullptr},
        {"m_Point", nullptr, nullptr},
        {"m_Count.x", nullptr, nullptr},
        {"Base", nullptr, nullptr}, // the path starts below the given node
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        const TypeTreeIterator found = FindTypeTreeNodeByPath(tree.Root(), c.path);
        if (c.found == nullptr)
        {
            EXPECT_TRUE(found.IsNull()) << c.path;
            continue;
        }
        ASSERT_FALSE(found.IsNull()) << c.path;
        EXPECT_STREQ(c.found, found.Name()) << c.path;
        EXPECT_STREQ(c.type, found.Type()) << c.path;
    }
}

TEST(TypeTreeStoredForms, EveryFormRoundTripsInBothByteOrders)
{
    const TypeTree original = MakeSampleTree();
    // These versions cover the nested and the flat stored form. Each runs in both byte orders,
    // which makes 18 round trips.
    for (int version : {2, 3, 5, 9, 10, 11, 12, 13, 14})
    {
        for (bool swap : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (swap ? " swapped" : ""));
            dynamic_array<uint8_t> bytes;
            bytes.push_back(0xAB); // data in front of the tree stays untouched
            // The tree begins at offset 1, so its 32-bit fields do not start on a multiple of 4
            // within the array.
            const size_t start = bytes.size();
            WriteTypeTree(original, bytes, version, swap);
            const size_t written = bytes.size() - start;
            bytes.push_back(0xCD); // and so does data after it

            TypeTree read;
            const uint8_t* position = bytes.data() + start;
            ASSERT_TRUE(ReadTypeTree(read, position, bytes.data() + bytes.size(), version, swap));
            // The reader must stop exactly where the writer did, without taking the trailing 0xCD
            // byte.
            EXPECT_EQ(written, size_t(position - (bytes.data() + start)));
            // Version 3 stores neither indices nor meta flags: they read as -1 and 0.
            TypeTree expected = original;
            // The expected flags have to be cleared as well as the indices, because the comparison
            // below counts the alignment flag 0x4000 that some sample nodes carry.
            if (version == 3)
            {
                for (TypeNode& node : expected.m_Nodes)
                {
                    node.m_Index = -1;
                    node.m_MetaFlag = 0;
                }
            }
            EXPECT_TRUE(IsTypeTreeEqual(expected, read)) << DescribeTree(read);
            ASSERT_EQ(original.GetNodeCount(), read.GetNodeCount());
            // IsTypeTreeEqual ignores the array bit, the index and most meta flags, so these are
            // compared node by node.
            for (size_t i = 0; i < read.GetNodeCount(); ++i)
            {
                EXPECT_EQ(expected.m_Nodes[i].m_IsArray, read.m_Nodes[i].m_IsArray);
                EXPECT_EQ(expected.m_Nodes[i].m_Depth, read.m_Nodes[i].m_Depth);
                EXPECT_EQ(expected.m_Nodes[i].m_Index, read.m_Nodes[i].m_Index);
                EXPECT_EQ(expected.m_Nodes[i].m_MetaFlag, read.m_Nodes[i].m_MetaFlag);
            }
            // Common names keep their common offsets through both forms.
            EXPECT_EQ(0x80000000u | 222, read.m_Nodes[1].m_TypeStrOffset);
        }
    }
}

TEST(TypeTreeStoredForms, FlatFormIsCountsNodesAndStrings)
{
    const TypeTree tree = MakeTree({{0, "Thing", "Base", 4}, {1, "int", "m_Value", 4, 0x40}});
    dynamic_array<uint8_t> bytes;
    WriteTypeTree(tree, bytes, 14, false);
    // Two 32-bit counts take 8 bytes, two nodes 48 and the strings 6 + 8, which gives 70.
    ASSERT_EQ(8u + 2 * 24 + 14, bytes.size()); // "Thing\0m_Value\0"; "Base" and "int" are common
    dynamic_array<uint8_t> expected;
    Append32(expected, 2);
    Append32(expected, 14);
    // The node's fields in order: 16-bit version, depth, isArray, then 32-bit type offset, name
    // offset, size, index and flags. Type offset 0 is "Thing"; 55 with the top bit set is the
    // common name "Base".
    const uint8_t root[24] = {1, 0, 0, 0, 0, 0, 0, 0, 55, 0, 0, 0x80, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), root, root + 24);
    // The name offset is 6 because "Thing" and its NUL come first; the type is the common name
    // "int" at 222.
    const uint8_t child[24] = {1, 0, 1, 0, 222, 0, 0, 0x80, 6, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0x40, 0, 0, 0};
    expected.insert(expected.end(), child, child + 24);
    const char strings[] = "Thing\0m_Value";
    // sizeof counts the literal's implicit NUL, which ends "m_Value" and completes the 14 bytes.
    expected.insert(expected.end(), strings, strings + sizeof(strings));
    EXPECT_TRUE(bytes == expected);

    // Swapped: the counts and every 16- and 32-bit field reversed; depth and isArray as they are.
    dynamic_array<uint8_t> swapped;
    WriteTypeTree(tree, swapped, 14, true);
    ASSERT_EQ(bytes.size(), swapped.size());
    EXPECT_EQ(0, memcmp(swapped.data(), "\0\0\0\x02\0\0\0\x0e\0\x01\0\0", 12));
    // Byte 32 is where the second node starts, after 8 bytes of counts and 24 of root. Its version
    // reads 00 01, and the type offset 0x800000DE is stored high byte first.
    EXPECT_EQ(0, memcmp(swapped.data() + 32, "\0\x01\x01\0\x80\0\0\xde", 8));
}

TEST(TypeTreeStoredForms, NestedFormStoresSizedIntegerNamesAsCommonOnes)
{
    const TypeTree tree = MakeTree({
        {0, "Thing", "Base", 8},
        {1, "SInt32", "m_Signed", 4},
        {1, "UInt32", "m_Unsigned", 4},
    });
    dynamic_array<uint8_t> bytes;
    WriteTypeTree(tree, bytes, 9, false);
    TypeTree read;
    ASSERT_TRUE(Read(read, bytes, 9));
    // The tree was built with "SInt32" and "UInt32", but after the trip through the nested form
    // the types are the common names at 222 and 934.
    EXPECT_STREQ("int", TypeTreeIterator(&read, 1).Type());
    EXPECT_EQ(0x80000000u | 222, read.m_Nodes[1].m_TypeStrOffset);
    EXPECT_STREQ("unsigned int", TypeTreeIterator(&read, 2).Type());
    EXPECT_EQ(0x80000000u | 934, read.m_Nodes[2].m_TypeStrOffset);
}

namespace
{
// A stored tree that the reader must refuse, made by `make`.
struct MalformedTreeCase
{
    const char* what;
    int version;
    // A plain function pointer, so the lambdas in the table cannot capture anything and each case
    // builds its bytes from scratch.
    dynamic_array<uint8_t> (*make)();
};

// Flat form: counts, then 24-byte nodes, then the strings, of the tree damaged by `damage`.
dynamic_array<uint8_t> MalformedFlatTree(std::initializer_list<NodeRow> nodes, void (*damage)(TypeTree&))
{
    TypeTree tree = MakeTree(nodes);
    // The damage comes after interning, so a case can spoil offsets or text that MakeTree set
    // correctly. The writer stores the damaged tree as it stands.
    damage(tree);
    dynamic_array<uint8_t> bytes;
    WriteTypeTree(tree, bytes, 14, false);
    return bytes;
}

// Nested form: one "int" node with its children's count.
void AppendNestedNode(dynamic_array<uint8_t>& bytes, const char* name, int32_t children)
{
    const char typeName[] = "int";
    bytes.insert(bytes.end(), typeName, typeName + sizeof(typeName));
    bytes.insert(bytes.end(), name, name + strlen(name) + 1);
    for (uint32_t value : {4u, 0u, 0u, 1u, 0u}) // size, index, isArray, version, flags
        Append32(bytes, value);
    // The cast keeps the bit pattern, so a count of -1 is stored as 0xFFFFFFFF.
    Append32(bytes, uint32_t(children));
}

const MalformedTreeCase kMalformedTrees[] = {
    {"no room for the counts", 14,
     [] {
         dynamic_array<uint8_t> bytes;
         // Supplies 4 of the 8 bytes that the two counts need.
         Append32(bytes, 1);
         return bytes;
     }},
    {"a negative node count", 14,
     [] {
         dynamic_array<uint8_t> bytes;
         Append32(bytes, uint32_t(-1));
         Append32(bytes, 0);
         return bytes;
     }},
    {"a negative string size", 14,
     [] {
         dynamic_array<uint8_t> bytes;
         Append32(bytes, 0);
         Append32(bytes, uint32_t(-5));
         return bytes;
     }},
    {"a node count beyond the data", 14,
     [] {
         dynamic_array<uint8_t> bytes;
         // At 24 bytes a node, this count wraps in 32-bit arithmetic to -24, so a size check done
         // in that width could let it through. The data has room for two nodes.
         Append32(bytes, 0x7FFFFFFF);
         Append32(bytes, 0);
         bytes.resize(8 + 48);
         return bytes;
     }},
    {"a string size beyond the data", 14,
     [] {
         dynamic_array<uint8_t> bytes = MalformedFlatTree({{0, "Thing", "Base", -1}}, [](TypeTree&) {});
         // The header still announces the 6 bytes of "Thing" and its NUL, but only 5 are left.
         bytes.resize(bytes.size() - 1);
         return bytes;
     }},
    {"no nodes at all", 14,
     [] {
         dynamic_array<uint8_t> bytes;
         // The sizes agree with the data here; the tree is refused because it has no root.
         Append32(bytes, 0);
         Append32(bytes, 0);
         return bytes;
     }},
    {"a root below depth 0", 14,
     [] {
         return MalformedFlatTree({{1, "Thing", "Base", -1}}, [](TypeTree&) {});
     }},
    {"a second root", 14,
     [] {
         return MalformedFlatTree({{0, "Thing", "Base", -1}, {0, "int", "m_A", 4}}, [](TypeTree&) {});
     }},
    {"a depth that skips a level", 14,
     [] {
         return MalformedFlatTree({{0, "Thing", "Base", -1}, {2, "int", "m_A", 4}}, [](TypeTree&) {});
     }},
    {"a name beyond the string buffer", 14,
     [] {
         // The own buffer holds the 6 bytes of "Thing" with its NUL, so 5 is the last offset
         // inside it and 6 the first beyond.
         return MalformedFlatTree({{0, "Thing", "Base", -1}}, [](TypeTree& t) { t.m_Nodes[0].m_NameStrOffset = 6; });
     }},
    {"a common name beyond the common buffer", 14,
     [] {
         return MalformedFlatTree({{0, "Thing", "Base", -1}},
                                  [](TypeTree& t) { t.m_Nodes[0].m_TypeStrOffset = 0x80000000u | 1043; });
     }},
    {"a string buffer without its final NUL", 14,
     [] {
         // The buffer becomes "Thingx", so a reader of that name would run on past its end.
         return MalformedFlatTree({{0, "Thing", "Base", -1}}, [](TypeTree& t) { t.m_StringBuffer.back() = 'x'; });
     }},
    {"an array without its children", 14,
     [] {
         // The array node has its size child but no element child after it.
         return MalformedFlatTree({{0, "Thing", "Base", -1}, {1, "Array", "Array", -1, 0, 1}, {2, "int", "size", 4}},
                                  [](TypeTree&) {});
     }},
    {"a nested node cut short", 9,
     [] {
         dynamic_array<uint8_t> bytes;
         AppendNestedNode(bytes, "Base", 0);
         // Leaves 2 of the 4 bytes of the child count, the node's last field.
         bytes.resize(bytes.size() - 2);
         return bytes;
     }},
    {"a nested child count beyond the data", 9,
     [] {
         dynamic_array<uint8_t> bytes;
         // Announces three children, while the data holds one.
         AppendNestedNode(bytes, "Base", 3);
         AppendNestedNode(bytes, "m_A", 0);
         return bytes;
     }},
    {"a negative nested child count", 9,
     [] {
         dynamic_array<uint8_t> bytes;
         AppendNestedNode(bytes, "Base", -1);
         return bytes;
     }},
    {"more than 5000 children", 9,
     [] {
         dynamic_array<uint8_t> bytes;
         AppendNestedNode(bytes, "Base", 5001);
         return bytes;
     }},
    {"nesting deeper than 50 levels", 9,
     [] {
         dynamic_array<uint8_t> bytes;
         // Writes a complete chain of 52 nodes at depths 0 to 51, the last without children, so
         // depth is the only thing wrong with it.
         for (int level = 0; level <= 51; ++level)
             AppendNestedNode(bytes, "m_Inner", level < 51 ? 1 : 0);
         return bytes;
     }},
    {"an empty metadata block", 9, [] { return dynamic_array<uint8_t>(); }},
};
} // namespace

TEST(TypeTreeStoredForms, MalformedTreesAreRefusedWithAnError)
{
    for (const MalformedTreeCase& c : kMalformedTrees)
    {
        SCOPED_TRACE(c.what);
        const dynamic_array<uint8_t> bytes = c.make();
        // Starting from 13 nodes shows that a refused read clears the earlier content; an empty
        // start would pass without that.
        TypeTree tree = MakeSampleTree();
        // The starting value differs from the expected 0, so the check passes only if a failed
        // read leaves the position at the start.
        size_t consumed = 99;
        LogCapture log;
        EXPECT_FALSE(Read(tree, bytes, c.version, false, &consumed));
        EXPECT_EQ(0u, consumed);
        EXPECT_EQ(1u, tree.GetNodeCount()); // left as a new tree
        EXPECT_FALSE(log.GetText().empty());
    }

    // The two limits of the nested form have their own message.
    dynamic_array<uint8_t> wide;
    // The children are missing as well, so the message checked below tells the limit apart from
    // data that merely ends early.
    AppendNestedNode(wide, "Base", 5001);
    TypeTree tree;
    LogCapture log;
    EXPECT_FALSE(Read(tree, wide, 5));
    EXPECT_TRUE(log.Contains("Fatal error while reading file. Header is invalid!"));

    // 5000 children and 50 levels are still read.
    dynamic_array<uint8_t> deep;
    // One level less than the refused chain: 51 nodes at depths 0 to 50.
    for (int level = 0; level <= 50; ++level)
        AppendNestedNode(deep, "m_Inner", level < 50 ? 1 : 0);
    EXPECT_TRUE(Read(tree, deep, 5));
    EXPECT_EQ(51u, tree.GetNodeCount());
}

TEST(TypeTreeStoredForms, RandomDamageNeverBreaksTheReader)
{
    const TypeTree original = MakeSampleTree();
    // A fixed seed keeps the damage the same from run to run.
    std::mt19937 random(12345);
    for (int version : {9, 14})
    {
        dynamic_array<uint8_t> valid;
        WriteTypeTree(original, valid, version, false);
        for (int round = 0; round < 1500; ++round)
        {
            dynamic_array<uint8_t> bytes = valid;
            // Applies one to four changes, each of which overwrites a byte, flips one bit or cuts
            // the end off.
            const int damage = 1 + int(random() % 4);
            for (int d = 0; d < damage; ++d)
            {
                const size_t at = random() % bytes.size();
                switch (random() % 3)
                {
                    case 0: bytes[at] = uint8_t(random()); break;
                    case 1: bytes[at] ^= uint8_t(1u << (random() % 8)); break;
                    // Keeps at least one byte, so the modulo by bytes.size() in the next pass
                    // never divides by zero.
                    default: bytes.resize(at + 1); break;
                }
            }
            TypeTree tree;
            LogCapture quiet;
            // Refusal is an acceptable result and is not checked further, since damage may or may
            // not leave a readable tree.
            if (Read(tree, bytes, version))
            {
                // Whatever was accepted is a usable tree.
                ASSERT_TRUE(tree.Validate());
                // The results are discarded: the calls follow every node's text to its NUL and
                // take its sibling and parent links, which must work on any accepted tree.
                for (size_t i = 0; i < tree.GetNodeCount(); ++i)
                {
                    TypeTreeIterator node(&tree, i);
                    (void)strlen(node.Name());
                    (void)strlen(node.Type());
                    (void)node.Next();
                    (void)node.Parent();
                }
                (void)IsTypeTreeEqual(tree, original);
            }
        }
    }
}

namespace
{
// A record with a packed colour between plain scalars, as stored record lists hold them.
struct ColouredRecord
{
    uint32_t before = 0;
    ColorRGBA32 colour;
    float after = 0;
    static const char* GetTypeString() { return "ColouredRecord"; }
    static constexpr bool MightContainPPtr() { return false; }
    // The names given here become the node names in the described tree, and the path lookups in
    // the test below depend on them.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(colour, "colour");
        transfer.Transfer(after, "after");
    }
};
} // namespace

TEST(TypeTree, OnlyThePackedColourIsStoredAlikeInBothByteOrders)
{
    ColouredRecord record;
    // The trees are kept in locals because the iterators in the table point into them and must not
    // outlive them.
    const TypeTree recordTree = TypeTreeTestSupport::DescribeRoot(record);
    ColorRGBAf floatColour;
    const TypeTree floatTree = TypeTreeTestSupport::DescribeRoot(floatColour);
    Vector4f vector;
    const TypeTree vectorTree = TypeTreeTestSupport::DescribeRoot(vector);
    const struct
    {
        TypeTreeIterator node;
        const char* what;
        bool alike;
    } cases[] = {
        {FindTypeTreeNodeByPath(recordTree.Root(), "colour"), "the packed colour", true},
        {FindTypeTreeNodeByPath(recordTree.Root(), "colour.rgba"), "its word alone, a plain scalar", false},
        {FindTypeTreeNodeByPath(recordTree.Root(), "before"), "a 32-bit scalar", false},
        {recordTree.Root(), "the record holding it", false},
        {floatTree.Root(), "a float colour", false},
        {vectorTree.Root(), "a vector", false},
        {TypeTreeIterator(), "no node", false},
    };
    // A null iterator is among the cases and must give false.
    for (const auto& c : cases)
        EXPECT_EQ(IsStoredInEitherByteOrderAlike(c.node), c.alike) << c.what;
}
