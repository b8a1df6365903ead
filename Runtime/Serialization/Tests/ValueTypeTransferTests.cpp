// The shared value-type and container transfers seen through the type-tree kinds: the layout
// each one describes, and how each reads older or differently stored layouts.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

using namespace TransferTest;

namespace
{
// Builds the type tree by running the value's own transfer against a ProxyTransfer, so the tree
// shows what the transfer code names and not how the C++ type is declared. The value becomes the
// root node.
template<class T> TypeTree Describe(T& value)
{
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, &value, sizeof(T));
    transfer.Transfer(value, "value");
    return tree;
}

// "name:type" of each child of the node.
std::vector<std::string> Children(const TypeTreeIterator& node)
{
    // Goes one level deep only; members of members are not listed.
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    return names;
}

// Reads value through the stored layout of what was written, as a serialized file does when
// the stored layout differs from the current one.
template<bool kSwap, class Stored, class T>
void ReadThroughStoredLayout(Stored& stored, T& value, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    // The tree and the bytes both come from stored, so they agree with each other even when T is
    // laid out differently. kSwap sets the byte order of the writing side and flags that of the
    // reading side, so a caller passing true must also pass kConvertEndianess.
    const TypeTree tree = Describe(stored);
    // Of the flags, only remapping reaches the writer, as byte order is already chosen by kSwap.
    const dynamic_array<uint8_t> bytes = WriteValue<kSwap>(stored, flags & kInstanceIDRemapping);
    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    CachedReader& reader = transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(value, "value");
    // Reading past the end is recorded by the reader rather than reported at the call, so it is
    // queried before reading is ended.
    EXPECT_FALSE(reader.IsOutOfBounds());
    reader.EndReading();
}

// Reading through a stored layout needs the converters, and they are registered once for the
// suite. The count check avoids a second registration when another suite has already filled the
// table.
class ValueTypeTransfer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (GetConverterCount() == 0)
            RegisterStandardConverters();
    }
};
}

TEST(ValueTypeLayout, EachValueTypeDescribesItsNamedMembers)
{
    struct Case
    {
        const char* type;
        std::function<TypeTree()> describe;
        int version;
        uint32_t flags;
        // A size of -1 stands for contents of variable length, as in strings, vectors and maps.
        int32_t byteSize;
        std::vector<std::string> children;
    };
    // Stores a copy of the value and describes it when called. The inner lambda is mutable because
    // Describe takes a non-const reference.
    auto of = [](auto value) { return [value]() mutable { return Describe(value); }; };
    // Two colour types share the name ColorRGBA and differ by version: four floats in version 1,
    // one packed integer in version 2. The gradient's 66 bytes are 8 keys of 4, 16 times of 2 and
    // 2 counts of 1 (32 + 32 + 2).
    const Case cases[] = {
        {"Vector2f", of(Vector2f()), 1, 0x200000, 8, {"x:float", "y:float"}},
        {"Vector3f", of(Vector3f()), 1, 0x200000, 12, {"x:float", "y:float", "z:float"}},
        {"Vector4f", of(Vector4f()), 1, 0x200000, 16, {"x:float", "y:float", "z:float", "w:float"}},
        {"Quaternionf", of(Quaternionf()), 1, 0x200000, 16, {"x:float", "y:float", "z:float", "w:float"}},
        {"ColorRGBA", of(ColorRGBAf()), 1, 0x200000, 16, {"r:float", "g:float", "b:float", "a:float"}},
        {"Rectf", of(RectT<float>()), 2, 0, 16, {"x:float", "y:float", "width:float", "height:float"}},
        {"AABB", of(AABB()), 1, 0, 24, {"m_Center:Vector3f", "m_Extent:Vector3f"}},
        {"Hash128",
         of(Hash128()),
         1,
         0,
         16,
         {"bytes[0]:UInt8", "bytes[1]:UInt8", "bytes[2]:UInt8", "bytes[3]:UInt8", "bytes[4]:UInt8", "bytes[5]:UInt8",
          "bytes[6]:UInt8", "bytes[7]:UInt8", "bytes[8]:UInt8", "bytes[9]:UInt8", "bytes[10]:UInt8", "bytes[11]:UInt8",
          "bytes[12]:UInt8", "bytes[13]:UInt8", "bytes[14]:UInt8", "bytes[15]:UInt8"}},
        {"ColorRGBA", of(ColorRGBA32()), 2, 0, 4, {"rgba:unsigned int"}},
        {"BitField", of(BitField()), 2, 0, 4, {"m_Bits:unsigned int"}},
        {"PPtr<Object>", of(PPtr<Object>()), 1, 0, 12, {"m_FileID:int", "m_PathID:SInt64"}},
        {"string", of(KavriStr("abc")), 1, 0x8000, -1, {"Array:Array"}},
        {"vector", of(std::vector<uint8_t>()), 1, 0x8000, -1, {"Array:Array"}},
        {"vector", of(std::vector<Vector3f>()), 1, 0, -1, {"Array:Array"}},
        {"map", of(std::map<int32_t, float>()), 1, 0, -1, {"Array:Array"}},
        {"pair", of(std::pair<int32_t, float>()), 1, 0, 8, {"first:int", "second:float"}},
        {"GradientNEW",
         of(GradientNEW()),
         1,
         0x8000,
         66,
         {"key0:ColorRGBA",      "key1:ColorRGBA", "key2:ColorRGBA", "key3:ColorRGBA", "key4:ColorRGBA",
          "key5:ColorRGBA",      "key6:ColorRGBA", "key7:ColorRGBA", "ctime0:UInt16",  "ctime1:UInt16",
          "ctime2:UInt16",       "ctime3:UInt16",  "ctime4:UInt16",  "ctime5:UInt16",  "ctime6:UInt16",
          "ctime7:UInt16",       "atime0:UInt16",  "atime1:UInt16",  "atime2:UInt16",  "atime3:UInt16",
          "atime4:UInt16",       "atime5:UInt16",  "atime6:UInt16",  "atime7:UInt16",  "m_NumColorKeys:UInt8",
          "m_NumAlphaKeys:UInt8"}},
    };
    for (const Case& c : cases)
    {
        const TypeTree tree = c.describe();
        const TypeTreeIterator root = tree.Root();
        EXPECT_STREQ(c.type, root.Type());
        EXPECT_EQ(c.version, root.GetNode().m_Version) << c.type;
        // The flags must match exactly, so an unexpected extra bit fails as well as a missing one.
        EXPECT_EQ(c.flags, root.GetNode().m_MetaFlag) << c.type;
        EXPECT_EQ(c.byteSize, root.GetNode().m_ByteSize) << c.type;
        // The lists are compared in order, so swapping two members of a type fails here even if
        // its size stays the same.
        EXPECT_EQ(c.children, Children(root)) << c.type;
    }
}

TEST(ValueTypeLayout, InnerFieldsAndPaddingAreFlagged)
{
    struct Case
    {
        const char* what;
        std::function<TypeTree()> describe;
        const char* path;
        uint32_t flags;
    };
    // Default values are enough, since only the layout is examined. A string's Array has 0x4001,
    // which joins the 0x4000 seen on byte arrays with the 0x1 seen on inner fields such as
    // m_FileID; an array of shorts has neither.
    const Case cases[] = {
        {"packed colour",
         [] {
             ColorRGBA32 v;
             return Describe(v);
         },
         "rgba", 0x1},
        {"bit field",
         [] {
             BitField v;
             return Describe(v);
         },
         "m_Bits", 0x400001},
        {"pointer file index",
         [] {
             PPtr<Object> v;
             return Describe(v);
         },
         "m_FileID", 0x1},
        {"pointer path ID",
         [] {
             PPtr<Object> v;
             return Describe(v);
         },
         "m_PathID", 0x1},
        {"string characters",
         [] {
             KavriStr v;
             return Describe(v);
         },
         "Array", 0x4001},
        {"byte array",
         [] {
             std::vector<uint8_t> v;
             return Describe(v);
         },
         "Array", 0x4000},
        {"short array: no padding",
         [] {
             std::vector<int16_t> v;
             return Describe(v);
         },
         "Array", 0x0},
        {"gradient key count",
         [] {
             GradientNEW v;
             return Describe(v);
         },
         "m_NumAlphaKeys", 0x4000},
    };
    for (const Case& c : cases)
    {
        const TypeTree tree = c.describe();
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), c.path);
        // Stops the test when the path is wrong, because the next line reads the node.
        ASSERT_FALSE(node.IsNull()) << c.what;
        EXPECT_EQ(c.flags, node.GetNode().m_MetaFlag) << c.what;
    }
}

namespace
{
// Earlier layouts of the value types, as older files store them.
struct BitFieldVersion1
{
    // Uses the type name of the current BitField but sets no version, so a reader can tell the two
    // layouts apart by version although the member is the same.
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(bits, "m_Bits"); }
    uint32_t bits = 0;
};

struct RectVersion1
{
    static const char* GetTypeString() { return "Rectf"; }
    // The order differs from the current x, y, width, height on purpose. The floats are stored as
    // 4, 1, 3, 2, so reading by position would give x = 4 and y = 1; only matching by name gives
    // back 1, 2, 3, 4.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(height, "height");
        transfer.Transfer(x, "x");
        transfer.Transfer(width, "width");
        transfer.Transfer(y, "y");
    }
    float x = 1, y = 2, width = 3, height = 4;
};

struct Vector3WithW
{
    static const char* GetTypeString() { return "Vector3f"; }
    // The extra w makes each stored element 16 bytes instead of 12. A reader stepping by 12 would
    // take (4, 5, 6) as the second point.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    float x, y, z, w;
};

struct FileIDOnlyPointer
{
    // Takes the type name of the current pointer, whose path ID has 64 bits. Here the pair fills 8
    // bytes instead of 12, so the reader has to convert the member by its stored type.
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
    int32_t fileID = 0;
    int32_t pathID = 0; // a 32-bit path ID, as older files store it
};

class ValueTypeRemapper : public SerializedObjectIdentifierRemapper
{
public:
    // Shifts the ID by 1000, so that a converted value cannot be mistaken for one passed through
    // unchanged: 7 becomes 1007.
    void InstanceIDToLocalSerializedObjectIdentifier(int32_t instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override
    {
        identifier.localSerializedFileIndex = 0;
        identifier.localIdentifierInFile = instanceID + 1000;
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     int32_t& instanceID) override
    {
        // The inverse of the shift above, so 1007 becomes 7. The file index is ignored, as the
        // other direction sets it to 0 in every case.
        instanceID = int32_t(identifier.localIdentifierInFile - 1000);
    }
};
}

TEST_F(ValueTypeTransfer, BitFieldsOfTheFirstLayoutWidenTheirAllLayersBit)
{
    struct Case
    {
        uint32_t stored, read;
    };
    // Bit 0x20 decides. When it is set, the upper 16 bits are filled in and the lower ones kept,
    // so 0x21 becomes 0xFFFF0021; 0x10 lacks the bit and stays as it is.
    const Case cases[] = {{0x20, 0xFFFF0020}, {0x10, 0x10}, {0x21, 0xFFFF0021}};
    for (const Case& c : cases)
    {
        BitFieldVersion1 stored;
        stored.bits = c.stored;
        BitField value;
        ReadThroughStoredLayout<false>(stored, value);
        EXPECT_EQ(c.read, value.m_Bits) << std::hex << c.stored;
    }
    // The current layout reads as stored.
    BitField current(0x20);
    BitField value;
    ReadThroughStoredLayout<false>(current, value);
    EXPECT_EQ(0x20u, value.m_Bits);
}

TEST_F(ValueTypeTransfer, MembersAreFoundByNameInOlderOrWiderLayouts)
{
    RectVersion1 storedRect;
    RectT<float> rect;
    // Leaves byte order alone, so this case depends on member names only.
    ReadThroughStoredLayout<false>(storedRect, rect);
    EXPECT_EQ(RectT<float>(1, 2, 3, 4), rect);

    std::vector<Vector3WithW> storedPoints = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::vector<Vector3f> points;
    // Combines swapped floats with the wider element, so both the conversion and the step from one
    // element to the next must be right.
    ReadThroughStoredLayout<true>(storedPoints, points, kConvertEndianess);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 2, 3), Vector3f(5, 6, 7)}), points);
}

TEST_F(ValueTypeTransfer, PackedColoursKeepTheirByteOrderInSwappedFiles)
{
    // Each colour has four different bytes, so a wrong order shows. Swapping the packed integer on
    // one side only would turn (1, 2, 3, 4) into (4, 3, 2, 1).
    std::vector<ColorRGBA32> stored = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(200, 150, 100, 50)};
    std::vector<ColorRGBA32> value;
    ReadThroughStoredLayout<true>(stored, value, kConvertEndianess);
    EXPECT_EQ(stored, value);

    GradientNEW gradient;
    gradient.m_Keys[0] = ColorRGBA32(9, 8, 7, 6);
    // The times are 16-bit numbers and do need converting. 40000 is 0x9C40; left swapped it would
    // read as 0x409C, which is 16540.
    gradient.m_AlphaTimes[1] = 40000;
    GradientNEW back;
    ReadThroughStoredLayout<true>(gradient, back, kConvertEndianess);
    // Covers the untouched keys, times and counts too, not only the two that were set.
    EXPECT_EQ(0, memcmp(&gradient, &back, sizeof(GradientNEW)));
}

TEST_F(ValueTypeTransfer, PointersReadThroughTheStoredLayoutWithAndWithoutRemapping)
{
    // Without remapping the file index is the instance ID.
    PPtr<Object> stored(-40);
    PPtr<Object> value;
    ReadThroughStoredLayout<false>(stored, value);
    EXPECT_EQ(-40, value.GetInstanceID());

    // With remapping the pair is converted back, a 32-bit path ID widened first.
    ValueTypeRemapper remapper;
    // The remapper is registered globally while this one lives on the stack, so the previous one
    // is kept and must be put back before the test returns. The check in between is an EXPECT,
    // which does not leave early.
    SerializedObjectIdentifierRemapper* previous = SetSerializedObjectIdentifierRemapper(&remapper);
    FileIDOnlyPointer narrow;
    narrow.pathID = 1007;
    // The stored struct holds plain integers, so nothing is remapped when it is written. Only the
    // read calls the remapper, and 1007 - 1000 gives 7, replacing the -40 left in value.
    ReadThroughStoredLayout<false>(narrow, value, kInstanceIDRemapping);
    EXPECT_EQ(7, value.GetInstanceID());
    SetSerializedObjectIdentifierRemapper(previous);
}

TEST_F(ValueTypeTransfer, GradientCountsAreRepairedAfterReadingThroughALayout)
{
    GradientNEW stored;
    // The two counts fall outside the range on either side: 1 is raised to 2, and 20 is lowered to
    // 8, the number of keys a gradient holds.
    stored.m_NumColorKeys = 1;
    stored.m_NumAlphaKeys = 20;
    GradientNEW value;
    ReadThroughStoredLayout<false>(stored, value);
    EXPECT_EQ(2, value.m_NumColorKeys);
    EXPECT_EQ(8, value.m_NumAlphaKeys);
}
