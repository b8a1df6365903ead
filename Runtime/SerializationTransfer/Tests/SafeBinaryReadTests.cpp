/*
 * Reads stored bytes back through a type tree that describes their layout into classes whose
 * layout may differ, and checks the fields that come out. In most tests an old object yields both
 * the tree and the bytes, and ReadThrough then feeds them to a fresh target object. Other tests
 * build the tree by hand from rows, or damage a valid tree or its data first. Pairs of classes
 * that return one type name stand for two layouts of the same class. The tests rely on a converter
 * table shared by the process, which the fixture fills before the first of them runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"

using TypeTreeTestSupport::DescribeRoot;
using TypeTreeTestSupport::DescribeTree;
using TypeTreeTestSupport::LogCapture;
using TypeTreeTestSupport::WriteRoot;

namespace
{
// --- Writing a value and describing its layout, as a file would hold them ---

template<class T> dynamic_array<uint8_t> Write(T& value) { return WriteRoot<false>(value); }

struct ReadResult
{
    size_t endPosition;
    bool outOfBounds;
};

// Reads value through the stored tree from bytes, the way the serialized file does.
template<class T>
ReadResult ReadThrough(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, T& value,
                       TransferInstructionFlags flags = kNoTransferInstructionFlags,
                       AllowNameConversions* renames = nullptr)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    // Init hands back the cached reader that the transfer pulls its bytes through. It has to be
    // begun on the data before Transfer is called and ended afterwards.
    CachedReader& cache = transfer.Init(stored.Root(), 0, bytes.size(), flags, kMemTempAlloc);
    cache.BeginReading(&reader, 0, bytes.size());
    // A null table does not switch renames off: those entered through RegisterAllowNameConversion
    // still apply, as GlobalRenamesApplyByTypeName shows by passing none.
    transfer.SetAllowNameConversions(renames);
    // The root is asked for as "Base". A stored root of another name is still read, but it logs a
    // message.
    transfer.Transfer(value, "Base");
    ReadResult result;
    // Asked while the read is still open, because EndReading on the next line closes it and gives
    // the final position.
    result.outOfBounds = cache.IsOutOfBounds();
    result.endPosition = cache.EndReading();
    return result;
}

// Makes sure the standard converters are there (the persistent manager enters them).
class SafeBinaryReadTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The table belongs to the process, so it is filled when it is still empty and left alone
        // otherwise. ConvertersFollowTheStandardTable later compares the exact number of entries.
        if (GetConverterCount() == 0)
            RegisterStandardConverters();
    }
};

// --- The old and the new layout of one class ---

struct SampleV1
{
    int32_t speed = 0;
    int16_t count = 0;
    uint8_t enabled = 0;
    float weight = 0;
    std::string title;
    int32_t removed = 0;
    std::vector<int32_t> list;

    // SampleV2 returns the same name. Renames are entered under this type name, so the pair has to
    // stay in step with the "Sample" passed to renames.Add.
    static const char* GetTypeString() { return "Sample"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(enabled, "m_Enabled");
        // The fields so far take 4 + 2 + 1 = 7 bytes, so one byte of padding puts m_Weight at
        // offset 8.
        transfer.Align();
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(title, "m_Title");
        transfer.Transfer(removed, "m_Removed");
        transfer.Transfer(list, "m_List");
    }
};

// Moved, retyped, renamed, removed and added fields.
struct SampleV2
{
    // The starting values differ from everything MakeSampleV1 stores, so a field that was never
    // filled can be told apart from one that was read.
    float weight = -1;
    int32_t count = -1;
    bool enabled = false;
    int32_t velocity = -1;
    std::vector<int32_t> list;
    std::string title;
    int32_t added = 77;

    static const char* GetTypeString() { return "Sample"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(count, "m_Count");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(velocity, "m_Velocity");
        transfer.Transfer(list, "m_List");
        transfer.Transfer(title, "m_Title");
        transfer.Transfer(added, "m_Added");
    }
};

// Fills each field with a value that would show a wrong conversion or a wrong offset. The tests
// compare against these numbers directly, so a change here has to be made there too.
SampleV1 MakeSampleV1()
{
    SampleV1 old;
    old.speed = 1234;
    // Negative, to exercise sign extension: the 16 bits are 0xFFFD, which would turn into 65533 if
    // they were widened with zeros.
    old.count = -3;
    old.enabled = 2;
    old.weight = 2.5f;
    old.title = "Gate";
    old.removed = 99;
    old.list = {5, 6, 7};
    return old;
}

// The stored half of a rename pair. m_Other comes first and RenamedNew never asks for it, so the
// lookup of m_Velocity has to get past a field that matches neither name.
struct RenamedOld
{
    int32_t other = 0;
    int32_t speed = 0;

    static const char* GetTypeString() { return "Renamed"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(other, "m_Other");
        transfer.Transfer(speed, "m_Speed");
    }
};

struct RenamedNew
{
    int32_t velocity = -1;

    static const char* GetTypeString() { return "Renamed"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(velocity, "m_Velocity");
    }
};

struct ListHolder
{
    // Starts with two elements because AnArrayWithoutAStoredSizeKeepsItsSize depends on the size
    // the list has before the read.
    std::vector<int32_t> list{1, 2};

    static const char* GetTypeString() { return "Holder"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(list, "m_List"); }
};

// A single field of one type, for conversions.
template<class T> struct One
{
    T value;

    static const char* GetTypeString() { return "One"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "m_Value"); }
};

// Records what the transfer answers to each version query while it runs, so a test can inspect the
// answers afterwards. The flags are overwritten on writing as well, so they mean something only on
// the object that was read last.
template<class T> struct Versioned
{
    T value{};
    int declared = 2;
    bool current = false, old1 = false, atMost1 = false, atMost2 = false;

    static const char* GetTypeString() { return "Versioned"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Comes before the queries because IsCurrentVersion is answered against the declared
        // number: stored version 1 is current when 1 is declared and not when 2 is.
        transfer.SetVersion(declared);
        current = transfer.IsCurrentVersion();
        old1 = transfer.IsOldVersion(1);
        atMost1 = transfer.IsVersionSmallerOrEqual(1);
        atMost2 = transfer.IsVersionSmallerOrEqual(2);
        transfer.Transfer(value, "m_Value");
    }
};

struct Point3
{
    float x = 0, y = 0, z = 0;
    static const char* GetTypeString() { return "Point"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Shares its type name with Point3 and adds a fourth float, so a stored element takes 16 bytes
// where Point3 has fields for 12. Reading one as the other tests that the reader steps by the
// stored size.
struct Point4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Point"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Covers the element kinds that arrays can hold: strings, structures, plain numbers, further
// arrays and map pairs. Both element types are parameters, so that one instantiation can write and
// another can read under the same field names.
template<class PointType, class Small> struct Collections
{
    std::vector<std::string> names;
    std::vector<PointType> points;
    std::vector<Small> smalls;
    std::vector<std::vector<int32_t>> rows;
    std::map<int32_t, std::string> labels;
    dynamic_array<float> samples;

    static const char* GetTypeString() { return "Collections"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(names, "m_Names");
        transfer.Transfer(points, "m_Points");
        transfer.Transfer(smalls, "m_Smalls");
        // Small may be narrower than four bytes. Three int16_t elements take 6 bytes, so two bytes
        // of padding follow before the count of m_Rows.
        transfer.Align();
        transfer.Transfer(rows, "m_Rows");
        transfer.Transfer(labels, "m_Labels");
        transfer.Transfer(samples, "m_Samples");
    }
};

struct WithBlock
{
    int32_t before = 0;
    std::vector<uint8_t> block;
    int32_t after = 0;

    static const char* GetTypeString() { return "WithBlock"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "m_Before");
        // On writing, this is the size that gets stored. On reading, TransferTypeless replaces it
        // with the stored one, and the old block size no longer matters.
        uint32_t size = uint32_t(block.size());
        transfer.TransferTypeless(&size, "m_Block");
        if (transfer.IsReading())
            block.resize(size);
        // The resize has to come first: data() must point at room for size bytes, and a resize can
        // move the buffer, so the pointer is taken after it.
        transfer.TransferTypelessData(size, block.data());
        transfer.Transfer(after, "m_After");
    }
};

// A stored tree built from (depth, type, name, size) rows.
struct Row
{
    uint8_t depth;
    const char* type;
    const char* name;
    int32_t byteSize;
    // Defaults to 0, so that just the array rows need to spell it out.
    uint8_t isArray = 0;
};

// Turns rows into nodes in the order given. The nesting comes from the depths alone, so a parent
// has to be listed directly before its children.
TypeTree TreeOf(std::initializer_list<Row> rows)
{
    TypeTree tree;
    // Drops whatever nodes a new tree starts with, so that the first row becomes the root at index
    // 0.
    tree.m_Nodes.clear();
    for (const Row& row : rows)
    {
        TypeNode node = TypeNode::Make(row.depth);
        // Nodes hold offsets rather than pointers, and the offsets refer to strings of this tree,
        // so both strings are interned in the same tree that receives the node.
        node.m_TypeStrOffset = tree.InternString(row.type);
        node.m_NameStrOffset = tree.InternString(row.name);
        node.m_ByteSize = row.byteSize;
        node.m_IsArray = row.isArray;
        tree.m_Nodes.push_back(node);
    }
    return tree;
}

// Appends the bytes as they lie in memory, with no count and no padding. Callers have to add
// whatever the tree they pair them with expects.
void Put(dynamic_array<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* raw = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), raw, raw + size);
}

// Reads a single stored value of storedType (its bytes little-endian) as a field of type E;
// the field starts as a pattern of 0x5A bytes. Returns the field's bits.
template<class E> uint64_t ReadConverted(const char* storedType, int32_t width, uint64_t storedBits)
{
    // Root and field have the same width because the structure consists of this one value.
    const TypeTree tree = TreeOf({{0, "One", "Base", width}, {1, storedType, "m_Value", width}});
    dynamic_array<uint8_t> bytes;
    Put(bytes, &storedBits, size_t(width));
    One<E> target;
    // Without a known pattern, a field that the reader leaves alone would hold indeterminate bits
    // and could not be checked.
    memset(&target.value, 0x5A, sizeof(E));
    ReadThrough(tree, bytes, target);
    // Starts at zero because fewer than eight bytes may be copied in. A one-byte field left
    // unchanged thus gives 0x5A, not eight bytes of the pattern.
    uint64_t bits = 0;
    memcpy(&bits, &target.value, sizeof(E));
    return bits;
}

// Picks the template instance from a type name, so the test table can list field types as text.
// The names must match the stored-type spelling exactly. "long long" and "char" have no branch
// since the table uses them as stored types and not as field types.
uint64_t ReadConvertedAs(const char* expectedType, const char* storedType, int32_t width, uint64_t storedBits)
{
    const std::string expected(expectedType);
    if (expected == "UInt64")
        return ReadConverted<uint64_t>(storedType, width, storedBits);
    if (expected == "SInt64")
        return ReadConverted<int64_t>(storedType, width, storedBits);
    if (expected == "int")
        return ReadConverted<int32_t>(storedType, width, storedBits);
    if (expected == "unsigned int")
        return ReadConverted<uint32_t>(storedType, width, storedBits);
    if (expected == "UInt16")
        return ReadConverted<uint16_t>(storedType, width, storedBits);
    if (expected == "SInt16")
        return ReadConverted<int16_t>(storedType, width, storedBits);
    if (expected == "UInt8")
        return ReadConverted<uint8_t>(storedType, width, storedBits);
    if (expected == "SInt8")
        return ReadConverted<int8_t>(storedType, width, storedBits);
    if (expected == "bool")
        return ReadConverted<bool>(storedType, width, storedBits);
    if (expected == "float")
        return ReadConverted<float>(storedType, width, storedBits);
    if (expected == "double")
        return ReadConverted<double>(storedType, width, storedBits);
    // The 0 returned below could equal an expected result, so an unknown name is recorded as a
    // failure of its own.
    ADD_FAILURE() << "no field type for " << expectedType;
    return 0;
}

// Widened to 64 bits with the upper half zero, the same form in which ReadConverted returns a
// four-byte field.
uint64_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

uint64_t DoubleBits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, 8);
    return bits;
}
} // namespace

TEST_F(SafeBinaryReadTest, ReadsMovedRetypedRenamedAndMissingFields)
{
    SampleV1 old = MakeSampleV1();
    const TypeTree stored = DescribeRoot(old);
    const dynamic_array<uint8_t> bytes = Write(old);

    AllowNameConversions renames(true);
    renames.Add("Sample", "m_Speed", "m_Velocity");
    SampleV2 value;
    const ReadResult result = ReadThrough(stored, bytes, value, kNoTransferInstructionFlags, &renames);

    EXPECT_EQ(2.5f, value.weight);   // moved to the front: found from the first child
    EXPECT_EQ(-3, value.count);      // SInt16 sign-extended into an int
    EXPECT_TRUE(value.enabled);      // UInt8 2 read as a bool
    EXPECT_EQ(1234, value.velocity); // found under its old name
    EXPECT_EQ(std::vector<int32_t>({5, 6, 7}), value.list);
    EXPECT_EQ("Gate", value.title);
    EXPECT_EQ(77, value.added); // not stored: keeps its value
    EXPECT_FALSE(result.outOfBounds);
    // Just an upper bound: SampleV2 asks for m_Title after m_List although it is stored before it,
    // so the last field read need not be the last one in the data.
    EXPECT_LE(result.endPosition, bytes.size());

    // Without the rename the field keeps its value.
    SampleV2 unrenamed;
    ReadThrough(stored, bytes, unrenamed);
    EXPECT_EQ(-1, unrenamed.velocity);
    EXPECT_EQ(2.5f, unrenamed.weight);
}

TEST_F(SafeBinaryReadTest, GlobalRenamesApplyByTypeName)
{
    RenamedOld old;
    old.other = 5;
    old.speed = 1234;
    const TypeTree stored = DescribeRoot(old);
    const dynamic_array<uint8_t> bytes = Write(old);

    // Applies to the whole process, and nothing here takes it back. The type name "Renamed" is
    // used by this pair of structures alone, which keeps the entry from affecting the "Sample"
    // tests.
    RegisterAllowNameConversion("Renamed", "m_Speed", "m_Velocity");
    RenamedNew value;
    ReadThrough(stored, bytes, value);
    EXPECT_EQ(1234, value.velocity); // found under its old name after an unrelated field

    // The engine's own changes are entered at start-up, by class name.
    EXPECT_TRUE(GetAllowNameConversions().IsAllowed("PhysicMaterial", "bounciness", "bouncyness"));
    EXPECT_TRUE(
        GetAllowNameConversions().IsAllowed("MonoBehaviour", "m_ScriptingClassIdentifier", "m_EditorClassIdentifier"));
    EXPECT_FALSE(GetAllowNameConversions().IsAllowed("Camera", "orthographic", "bouncyness"));
}

TEST_F(SafeBinaryReadTest, ByteSwappedDataReadsUnderTheSwapFlag)
{
    SampleV1 old = MakeSampleV1();
    const TypeTree stored = DescribeRoot(old);
    // Just the data is swapped. The tree is described in memory and stays in native order, so the
    // flag passed to ReadThrough concerns the values and the counts among them.
    const dynamic_array<uint8_t> bytes = WriteRoot<true>(old);

    AllowNameConversions renames(false);
    renames.Add("Sample", "m_Speed", "m_Velocity");
    SampleV2 value;
    ReadThrough(stored, bytes, value, kConvertEndianess, &renames);
    EXPECT_EQ(2.5f, value.weight);
    // Shows that the swap happens before the widening. The two bytes of -3 are stored as FF FD;
    // widened without a swap on a little-endian machine they would give -513.
    EXPECT_EQ(-3, value.count);
    EXPECT_EQ(1234, value.velocity);
    EXPECT_EQ(std::vector<int32_t>({5, 6, 7}), value.list);
    EXPECT_EQ("Gate", value.title);
}

TEST_F(SafeBinaryReadTest, ConvertersFollowTheStandardTable)
{
    struct Case
    {
        const char* stored;
        int32_t width;
        uint64_t storedBits;
        const char* expected;
        uint64_t expectedBits; // the field's bits afterwards (0x5A... when left unchanged)
    };
    const uint64_t kUnchanged32 = 0x5A5A5A5A;
    // Worked row: SInt16 0xFFFE is stored as FE FF, which is -2. As an int the field becomes
    // 0xFFFFFFFE, and ReadConverted puts those four bytes into a zeroed 64-bit number, so the
    // upper half stays 0. The bool rows use values whose low part is zero: 0x100 has a zero low
    // byte and 0x0000000100000000 has zero low 32 bits, so a converter that cut the value down
    // before testing it would give false.
    const Case cases[] = {
        // Widening by the stored type's signedness.
        {"int", 4, 0xFFFFFFFE, "UInt64", 0xFFFFFFFFFFFFFFFE},
        {"int", 4, 0xFFFFFFFE, "SInt64", 0xFFFFFFFFFFFFFFFE},
        {"unsigned int", 4, 0xFFFFFFFE, "UInt64", 0x00000000FFFFFFFE},
        {"UInt16", 2, 0xFFFE, "int", 0x0000FFFE},
        {"SInt16", 2, 0xFFFE, "int", 0xFFFFFFFE},
        {"SInt16", 2, 0xFFFE, "unsigned int", 0xFFFFFFFE},
        {"UInt8", 1, 0xF0, "SInt16", 0x00F0},
        {"SInt8", 1, 0xF0, "UInt16", 0xFFF0},
        {"SInt8", 1, 0x80, "SInt64", 0xFFFFFFFFFFFFFF80},
        {"bool", 1, 0x01, "int", 0x00000001},
        // Keeping the bits, and keeping only the low bits.
        {"unsigned int", 4, 0x80000001, "int", 0x80000001},
        {"UInt8", 1, 0x80, "SInt8", 0x80},
        {"UInt64", 8, 0x123456789ABCDEF0, "SInt64", 0x123456789ABCDEF0},
        {"UInt64", 8, 0x123456789ABCDEF0, "int", 0x9ABCDEF0},
        {"UInt64", 8, 0x123456789ABCDEF0, "UInt16", 0xDEF0},
        {"int", 4, 0x00012345, "SInt8", 0x45},
        {"SInt16", 2, 0x1234, "UInt8", 0x34},
        // Any non-zero value is true.
        {"int", 4, 0x00000100, "bool", 1},
        {"UInt64", 8, 0x0000000100000000, "bool", 1},
        {"UInt8", 1, 0x00, "bool", 0},
        {"SInt16", 2, 0x8000, "bool", 1},
        // Floating point.
        {"float", 4, FloatBits(1.5f), "double", DoubleBits(1.5)},
        {"double", 8, DoubleBits(-0.25), "float", FloatBits(-0.25f)},
        {"int", 4, 0xFFFFFFFD, "float", FloatBits(-3.0f)},
        // No converter: the field keeps its value.
        {"SInt64", 8, 5, "int", kUnchanged32},
        {"long long", 8, 5, "int", kUnchanged32},
        {"char", 1, 5, "UInt8", 0x5A},
        {"float", 4, FloatBits(2.0f), "int", kUnchanged32},
        {"unsigned int", 4, 7, "float", kUnchanged32},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expectedBits, ReadConvertedAs(c.expected, c.stored, c.width, c.storedBits))
            << c.stored << " -> " << c.expected;
    }
    // The total changes when a converter is added or removed, even if no row above uses it, so
    // this number has to be kept in step with the table.
    EXPECT_EQ(75u, GetConverterCount());
}

TEST_F(SafeBinaryReadTest, VersionQueriesAnswerFromTheStoredNode)
{
    struct Case
    {
        int16_t storedVersion;
        int declared;
        bool current, old1, atMost1, atMost2;
    };
    // IsOldVersion(1) asks for exactly 1, while the smaller-or-equal queries also accept lower
    // versions. Stored version 2 therefore answers false to old1 and atMost1 but true to atMost2,
    // and stored version 3 answers false to all four.
    const Case cases[] = {
        {1, 2, false, true, true, true},
        {2, 2, true, false, false, true},
        {3, 2, false, false, false, false},
        {1, 1, true, true, true, true}, // a class without SetVersion reads version 1 as current
    };
    for (const Case& c : cases)
    {
        Versioned<int32_t> old;
        old.value = 42;
        TypeTree stored = DescribeRoot(old);
        // Overwrites the version in the tree alone. The bytes carry no version, so the same data
        // serves every case.
        stored.m_Nodes[0].m_Version = c.storedVersion;
        const dynamic_array<uint8_t> bytes = Write(old);

        Versioned<int32_t> value;
        value.declared = c.declared;
        ReadThrough(stored, bytes, value);
        SCOPED_TRACE(testing::Message() << "stored " << c.storedVersion << " declared " << c.declared);
        EXPECT_EQ(c.current, value.current);
        EXPECT_EQ(c.old1, value.old1);
        EXPECT_EQ(c.atMost1, value.atMost1);
        EXPECT_EQ(c.atMost2, value.atMost2);
        // The value is read whatever the version, even when the stored one is newer than the
        // declared one.
        EXPECT_EQ(42, value.value);
    }
}

TEST_F(SafeBinaryReadTest, ArraysOfEveryShapeReadElementByElementOrByIndex)
{
    Collections<Point4, int16_t> old;
    old.names = {"alpha", "", "gamma delta"};
    old.points = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    old.smalls = {-1, 2, -3};
    old.rows = {{1}, {}, {2, 3, 4}};
    old.labels = {{3, "three"}, {1, "one"}};
    old.samples = {0.5f, 1.5f, 2.5f, 3.5f};
    const TypeTree stored = DescribeRoot(old);

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        const dynamic_array<uint8_t> bytes = swap ? WriteRoot<true>(old) : WriteRoot<false>(old);
        // Elements that lose a member ("w"), elements of another type (SInt16 into int).
        Collections<Point3, int32_t> value;
        // Begins with an element that is not in the data, so the comparison below fails if reading
        // appends instead of replacing.
        value.samples = {9.0f};
        ReadThrough(stored, bytes, value, swap ? kConvertEndianess : kNoTransferInstructionFlags);
        EXPECT_EQ(old.names, value.names);
        ASSERT_EQ(2u, value.points.size());
        // The stored floats run from 1 to 8. Stepping by the stored 16 bytes lands on 5, whereas
        // stepping by the 12 bytes of a Point3 would land on 4.
        EXPECT_EQ(5.0f, value.points[1].x);
        EXPECT_EQ(7.0f, value.points[1].z);
        EXPECT_EQ(std::vector<int32_t>({-1, 2, -3}), value.smalls);
        EXPECT_EQ(old.rows, value.rows);
        EXPECT_EQ(old.labels, value.labels);
        EXPECT_TRUE(old.samples == value.samples);
    }
}

// Arrays nested ten deep: 32 open entries and 10 open arrays at the innermost value, more than
// the reader holds without allocating, and back out again before the next field.
template<int kDepth> struct NestedVector
{
    typedef std::vector<typename NestedVector<kDepth - 1>::type> type;
};
// Ends the recursion: depth 0 is the plain integer, so NestedVector<1>::type is a vector of
// int32_t.
template<> struct NestedVector<0>
{
    typedef int32_t type;
};

struct DeepHolder
{
    NestedVector<10>::type values;
    int32_t after = 0;

    static const char* GetTypeString() { return "DeepHolder"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(after, "m_After");
    }
};

// Builds a full binary tree of vectors with two elements at each level. A leaf holds the start
// value plus the number of second branches taken to reach it, so MakeNested<2>(5) gives {{5, 6},
// {6, 7}}.
template<int kDepth> typename NestedVector<kDepth>::type MakeNested(int32_t value)
{
    // This has to be decided at compile time. With a plain if, depth 0 would still instantiate
    // depth -1, and so on without end.
    if constexpr (kDepth == 0)
        return value;
    else
        return {MakeNested<kDepth - 1>(value), MakeNested<kDepth - 1>(value + 1)};
}

TEST_F(SafeBinaryReadTest, DeeplyNestedArraysReadBackAndLeaveTheNextFieldInPlace)
{
    DeepHolder old;
    // Gives 2^10 = 1024 integers with values from 5 to 15.
    old.values = MakeNested<10>(5);
    old.after = 1234;
    const TypeTree stored = DescribeRoot(old);
    const dynamic_array<uint8_t> bytes = Write(old);

    DeepHolder value;
    const ReadResult result = ReadThrough(stored, bytes, value);
    EXPECT_FALSE(result.outOfBounds);
    // Exact here, because the fields are read in the order they were stored and m_After is the
    // last of them.
    EXPECT_EQ(bytes.size(), result.endPosition);
    EXPECT_TRUE(old.values == value.values);
    EXPECT_EQ(1234, value.after);
}

TEST_F(SafeBinaryReadTest, AnArrayWithoutAStoredSizeKeepsItsSize)
{
    // "m_List" is stored as an array whose count is missing: its elements start at once.
    const TypeTree stored = TreeOf({
        {0, "Holder", "Base", -1},
        {1, "vector", "m_List", -1},
        {2, "Array", "Array", -1, 1},
        {3, "int", "data", 4},
    });
    // Eight bytes, exactly two integers. Were the first taken for a count, the reader would see
    // seven elements and find 8 as the first.
    dynamic_array<uint8_t> bytes;
    const int32_t values[2] = {7, 8};
    Put(bytes, values, sizeof(values));
    ListHolder value;
    // Supplies the element count, since the data has none. It has to match the two integers stored
    // above.
    value.list = {1, 2};
    ReadThrough(stored, bytes, value);
    EXPECT_EQ(std::vector<int32_t>({7, 8}), value.list);
}

TEST_F(SafeBinaryReadTest, RawBlocksAndNestedReadersFollowTheStoredSize)
{
    WithBlock old;
    old.before = 11;
    old.block = {1, 2, 3, 4, 5};
    old.after = 22;
    const TypeTree stored = DescribeRoot(old);
    const dynamic_array<uint8_t> bytes = Write(old);

    WithBlock value;
    ReadThrough(stored, bytes, value);
    EXPECT_EQ(11, value.before);
    EXPECT_EQ(old.block, value.block);
    EXPECT_EQ(22, value.after);

    // A second reader for the sub-object at the open entry reads the rest of the data.
    ArrayCacheReader reader(bytes);
    SafeBinaryRead outer;
    outer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags).BeginReading(&reader, 0, bytes.size());
    // The entries are opened by hand in the order of their nesting: the root first, then m_Before,
    // which has to be open when the inner reader is attached.
    ASSERT_EQ(SafeBinaryRead::kMatchesType, outer.BeginTransfer("Base", "WithBlock", nullptr, false));
    ASSERT_EQ(SafeBinaryRead::kFastPathMatchesType, outer.BeginTransfer("m_Before", "int", nullptr, false));
    SafeBinaryRead inner;
    // The inner reader takes the open entry as its own root, which is why the next Transfer names
    // m_Before and not "Base".
    inner.Init(outer);
    int32_t before = 0;
    inner.Transfer(before, "m_Before");
    EXPECT_EQ(11, before);
    // The inner read is ended before the outer reader closes the entry that it was started from.
    inner.GetCachedReader().EndReading();
    outer.EndTransfer();
    EXPECT_TRUE(outer.DidReadLastProperty());
    // A lookup that finds nothing also resets the answer of DidReadLastProperty, which was still
    // true for m_Before one line earlier.
    EXPECT_EQ(SafeBinaryRead::kNotFound, outer.BeginTransfer("m_Missing", "int", nullptr, false));
    EXPECT_FALSE(outer.DidReadLastProperty());
    outer.EndTransfer();
    outer.GetCachedReader().EndReading();
}

TEST_F(SafeBinaryReadTest, ARootOfAnotherNameIsReportedAndRead)
{
    One<int32_t> old{5};
    TypeTree stored = DescribeRoot(old);
    // Renames the root in the tree alone. The stored value is untouched, so a result of 5 shows
    // that the mismatch is reported without stopping the read.
    stored.m_Nodes[0].m_NameStrOffset = stored.InternString("Other");
    const dynamic_array<uint8_t> bytes = Write(old);
    One<int32_t> value{0};
    LogCapture log;
    ReadThrough(stored, bytes, value);
    EXPECT_TRUE(log.Contains("name != m_OldBaseType.Name ()"));
    EXPECT_EQ(5, value.value);
}

TEST_F(SafeBinaryReadTest, StoredCountsBeyondTheDataStopTheReadWithoutAllocating)
{
    Collections<Point3, int32_t> old;
    old.names = {"a", "b"};
    old.points = {{1, 2, 3}};
    old.rows = {{1, 2}};
    old.samples = {1.0f};
    const TypeTree stored = DescribeRoot(old);
    const dynamic_array<uint8_t> valid = Write(old);

    // The offsets of the stored counts: names (0), then after "a" and "b" the points' count.
    struct Case
    {
        const char* what;
        size_t at;
        int32_t count;
    };
    // How the offsets come about: the count of names takes bytes 0 to 3 and the length of "a"
    // bytes 4 to 7. Its one character is padded up to offset 12, "b" ends the same way at 20, and
    // there the count of points begins. Changing the strings above moves that last offset.
    const Case cases[] = {
        {"a huge count of strings", 0, 0x7FFFFFFF},
        {"a negative count of strings", 0, -5},
        {"a huge length of one string", 4, 0x40000000},
        {"a huge count of fixed-size structures", 20, 0x10000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint8_t> bytes = valid;
        memcpy(bytes.data() + c.at, &c.count, 4);
        Collections<Point3, int32_t> value;
        LogCapture log;
        const ReadResult result = ReadThrough(stored, bytes, value);
        EXPECT_TRUE(result.outOfBounds);
        EXPECT_TRUE(log.Contains("[Position out of bounds!]"));
        // The valid data holds two names and one point, so a damaged count must not leave more
        // elements behind than were really stored.
        EXPECT_LE(value.names.size(), 2u);
        EXPECT_LE(value.points.size(), 1u);
    }

    // A raw block whose size exceeds the data reads as empty.
    WithBlock block;
    block.block = {1, 2, 3};
    const TypeTree blockTree = DescribeRoot(block);
    dynamic_array<uint8_t> bytes = Write(block);
    const int32_t huge = 0x7FFFFFF0;
    // m_Before fills the first four bytes, so the block's size begins at offset 4.
    memcpy(bytes.data() + 4, &huge, 4);
    WithBlock value;
    LogCapture log;
    ReadThrough(blockTree, bytes, value);
    // WithBlock resizes to the number TransferTypeless hands back, so an empty block means that
    // the oversized count came back as 0.
    EXPECT_TRUE(value.block.empty());
}

TEST_F(SafeBinaryReadTest, RandomDamageToDataOrTreeEndsInBoundedTime)
{
    Collections<Point4, int16_t> old;
    old.names = {"alpha", "beta"};
    old.points = {{1, 2, 3, 4}};
    old.smalls = {1, 2, 3};
    old.rows = {{1, 2}, {3}};
    old.labels = {{1, "one"}};
    old.samples = {1.0f, 2.0f};
    const TypeTree validTree = DescribeRoot(old);
    const dynamic_array<uint8_t> validData = Write(old);
    dynamic_array<uint8_t> validTreeBytes;
    WriteTypeTree(validTree, validTreeBytes, 14, false);

    // A fixed seed makes each run produce the same damage, so a failing round can be repeated.
    std::mt19937 random(777);
    for (int round = 0; round < 600; ++round)
    {
        dynamic_array<uint8_t> data = validData;
        dynamic_array<uint8_t> treeBytes = validTreeBytes;
        // Even rounds damage the data and odd rounds the tree. The reference points at this
        // round's copy, so damage does not build up from one round to the next.
        dynamic_array<uint8_t>& target = (round % 2 == 0) ? data : treeBytes;
        for (int d = 0; d < 3; ++d)
            target[random() % target.size()] = uint8_t(random());

        TypeTree tree;
        LogCapture quiet;
        const uint8_t* position = treeBytes.data();
        // The format arguments have to equal those given to WriteTypeTree above. A damaged tree
        // may be refused, which is an acceptable end of the round, as there is then nothing to
        // read through.
        if (!ReadTypeTree(tree, position, treeBytes.data() + treeBytes.size(), 14, false))
            continue;
        Collections<Point3, int32_t> value;
        ReadThrough(tree, data, value);
        // Damage can change any value, so just the sizes are checked: an element count larger than
        // the number of bytes would mean that a damaged count was believed.
        EXPECT_LE(value.names.size(), data.size());
        EXPECT_LE(value.rows.size(), data.size());
    }
}
