/*
 * Pins the stored layout of the common string buffer, its intern lookup and hash, and the way
 * ConstantString holds texts. The CommonString tests compare the buffer with a table of offsets
 * and names written out by hand. The ConstantString tests allocate through a label of their own,
 * so block counts show when a text is shared, copied or freed. In those tests the strings live in
 * an inner scope: they must be gone before the final count of 0 blocks and before the label's
 * allocator is unregistered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Allocators/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/SerializationTransfer/CommonString.h"

namespace
{
struct CommonName
{
    // Distance in bytes from the buffer's start. Each offset is the previous one plus that name's
    // length and its NUL: "AABB" at 0 takes 4 + 1 bytes, so "AnimationClip" lies at 5, and its 13
    // + 1 bytes put the next name at 19.
    uint32_t offset;
    const char* text;
};

// The stored format: every name of the common buffer at its fixed offset, in order.
const CommonName kCommonNames[] = {
    {0, "AABB"},
    {5, "AnimationClip"},
    {19, "AnimationCurve"},
    {34, "AnimationState"},
    {49, "Array"},
    {55, "Base"},
    {60, "BitField"},
    {69, "bitset"},
    {76, "bool"},
    {81, "char"},
    {86, "ColorRGBA"},
    {96, "Component"},
    {106, "data"},
    {111, "deque"},
    {117, "double"},
    {124, "dynamic_array"},
    {138, "FastPropertyName"},
    {155, "first"},
    {161, "float"},
    {167, "Font"},
    {172, "GameObject"},
    {183, "Generic Mono"},
    {196, "GradientNEW"},
    {208, "GUID"},
    {213, "GUIStyle"},
    {222, "int"},
    {226, "list"},
    {231, "long long"},
    {241, "map"},
    {245, "Matrix4x4f"},
    {256, "MdFour"},
    {263, "MonoBehaviour"},
    {277, "MonoScript"},
    {288, "m_ByteSize"},
    {299, "m_Curve"},
    {307, "m_EditorClassIdentifier"},
    {331, "m_EditorHideFlags"},
    {349, "m_Enabled"},
    {359, "m_ExtensionPtr"},
    {374, "m_GameObject"},
    {387, "m_Index"},
    {395, "m_IsArray"},
    {405, "m_IsStatic"},
    {416, "m_MetaFlag"},
    {427, "m_Name"},
    {434, "m_ObjectHideFlags"},
    {452, "m_PrefabInternal"},
    {469, "m_PrefabParentObject"},
    {490, "m_Script"},
    {499, "m_StaticEditorFlags"},
    {519, "m_Type"},
    {526, "m_Version"},
    {536, "Object"},
    {543, "pair"},
    {548, "PPtr<Component>"},
    {564, "PPtr<GameObject>"},
    {581, "PPtr<Material>"},
    {596, "PPtr<MonoBehaviour>"},
    {616, "PPtr<MonoScript>"},
    {633, "PPtr<Object>"},
    {646, "PPtr<Prefab>"},
    {659, "PPtr<Sprite>"},
    {672, "PPtr<TextAsset>"},
    {688, "PPtr<Texture>"},
    {702, "PPtr<Texture2D>"},
    {718, "PPtr<Transform>"},
    {734, "Prefab"},
    {741, "Quaternionf"},
    {753, "Rectf"},
    {759, "RectInt"},
    {767, "RectOffset"},
    {778, "second"},
    {785, "set"},
    {789, "short"},
    {795, "size"},
    {800, "SInt16"},
    {807, "SInt32"},
    {814, "SInt64"},
    {821, "SInt8"},
    {827, "staticvector"},
    {840, "string"},
    {847, "TextAsset"},
    {857, "TextMesh"},
    {866, "Texture"},
    {874, "Texture2D"},
    {884, "Transform"},
    {894, "TypelessData"},
    {907, "UInt16"},
    {914, "UInt32"},
    {921, "UInt64"},
    {928, "UInt8"},
    {934, "unsigned int"},
    {947, "unsigned long long"},
    {966, "unsigned short"},
    {981, "vector"},
    {988, "Vector2f"},
    {997, "Vector3f"},
    {1006, "Vector4f"},
    {1015, "m_ScriptingClassIdentifier"},
    {1042, ""},
};

// A label of its own for ConstantString's blocks, so the tests can count them.
class CountedLabel
{
public:
    CountedLabel() : m_Allocator(1024 * 1024, 0, true, nullptr, "TEST_CONSTANT_STRING")
    {
        m_Label = GetMemoryManager().AddCustomAllocator(&m_Allocator);
    }
    // Runs before m_Allocator is destroyed, so the memory manager lets go of the pointer while it
    // is still valid.
    ~CountedLabel() { GetMemoryManager().RemoveCustomAllocator(&m_Allocator); }

    MemLabelId Label() const { return m_Label; }
    size_t Blocks() const { return m_Allocator.GetNumberOfAllocations(); }

private:
    DynamicHeapAllocator m_Allocator;
    MemLabelId m_Label;
};

// Reads the 32 bits just before the text: the holder count in the low 16 bits, the label's
// identifier in the high 16. Use it only on a text with a block of its own; a common name has
// other buffer bytes there, and a released value has a null pointer.
uint32_t HeaderOf(const ConstantString& text)
{
    uint32_t header;
    memcpy(&header, text.c_str() - 4, sizeof(header));
    return header;
}
} // namespace

TEST(CommonString, EveryNameLiesAtItsStoredOffset)
{
    // An assertion that stops the test, because the loop below indexes the table up to kCount and
    // would run past its end if the table were shorter.
    ASSERT_EQ(sizeof(kCommonNames) / sizeof(kCommonNames[0]), size_t(CommonString::kCount));
    // The empty text at 1042 takes one byte, its NUL, which makes 1043.
    EXPECT_EQ(1043u, CommonString::kBufferSize);
    for (uint32_t i = 0; i < CommonString::kCount; ++i)
    {
        SCOPED_TRACE(kCommonNames[i].text);
        EXPECT_EQ(kCommonNames[i].offset, CommonString::kOffsets.offsets[i]);
        EXPECT_STREQ(kCommonNames[i].text, CommonString::kBuffer + kCommonNames[i].offset);
        // Every name is found by the intern lookup, from a copy of its text as well.
        const std::string copy(kCommonNames[i].text);
        // Compares addresses, not characters: the copy lies outside the buffer, so only a match by
        // content can lead back to the buffer's own pointer.
        EXPECT_EQ(CommonString::kBuffer + kCommonNames[i].offset, CommonString::FindInterned(copy.c_str()));
    }
    EXPECT_EQ(427u, COMMON_STRING_OFFSET(m_Name));
    EXPECT_STREQ("PPtr<Transform>", COMMON_STRING(PPtr_Transform));
}

TEST(CommonString, InternLookupAnswersTextsOutsideTheBufferWithNull)
{
    EXPECT_EQ(nullptr, CommonString::FindInterned("m_LocalPosition"));
    EXPECT_EQ(nullptr, CommonString::FindInterned("m_name")); // case matters
    EXPECT_EQ(nullptr, CommonString::FindInterned("m_Name "));
    // A pointer into the buffer stands for itself, even in the middle of a name.
    const char* middle = COMMON_STRING(m_Name) + 2;
    // The text here is "Name", which is no entry of the table, so the answer can only come from
    // the address.
    EXPECT_EQ(middle, CommonString::FindInterned(middle));
}

// Texts given by length, not NUL-terminated (names read straight out of a file's bytes).
TEST(CommonString, InternLookupOfALengthTakesExactlyThoseBytes)
{
    const char bytes[] = "m_NameXYZ";
    EXPECT_EQ(COMMON_STRING(m_Name), CommonString::FindInterned(bytes, 6));
    EXPECT_EQ(nullptr, CommonString::FindInterned(bytes, 5)); // "m_Nam": a prefix is no name
    EXPECT_EQ(nullptr, CommonString::FindInterned(bytes, 7));
    EXPECT_EQ(CommonString::Empty(), CommonString::FindInterned(bytes, 0));
    // Inside the buffer a text stands for itself only where it ends as a buffer text ends.
    const char* name = COMMON_STRING(m_Name);
    // These 4 bytes reach the NUL that ends "m_Name"; the 3 bytes of the next check stop before
    // the "e", so there the address alone is not enough.
    EXPECT_EQ(name + 2, CommonString::FindInterned(name + 2, 4));
    EXPECT_EQ(nullptr, CommonString::FindInterned(name + 2, 3)); // "Nam"
    EXPECT_EQ(name, CommonString::FindInterned(name, 6));
    EXPECT_EQ(CommonString::HashText("m_Name"), CommonString::HashText(bytes, 6));
}

TEST(CommonString, HashIsTheElfHashOfSignedCharacters)
{
    // Each step shifts the hash left by 4 and adds the character, so "ab" gives 0x610 + 0x62 =
    // 0x672. For "\xff" the sum is 0xFFFFFFFF; its top nibble, moved down to 0xF0, is XORed in and
    // then cleared, leaving 0x0FFFFF0F. An unsigned character would give 0xFF instead.
    // "abcdefghij" is long enough to fold at several steps, first at "g".
    const struct
    {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0x0},
        {"a", 0x61},
        {"ab", 0x672},
        {"\xff", 0x0FFFFF0F}, // -1 as a signed character; the top nibble folds into bits 4-7
        {"abcdefghij", 0x0ABAA66A},
        {"m_Name", 0x07344835},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, CommonString::HashText(c.text)) << c.text;
}

TEST(ConstantString, TextsOfALengthAreCutAtTheLengthOrAnEarlierNul)
{
    CountedLabel label;
    {
        const struct
        {
            const char* bytes;
            size_t length;
            const char* expected;
            // Whether the result must point into the common buffer instead of a block.
            bool common;
        } cases[] = {
            {"CubeMesh", 4, "Cube", false},
            {"m_NameAndMore", 6, "m_Name", true},
            {"Li\0ght", 6, "Li", false}, // a NUL among the bytes ends the text, as a C string would
            {"anything", 0, "", true},
        };
        for (const auto& c : cases)
        {
            ConstantString name;
            name.AssignText(c.bytes, c.length, label.Label());
            EXPECT_STREQ(c.expected, name.c_str()) << c.expected;
            EXPECT_EQ(c.common, name.IsCommonString()) << c.expected;
        }
        // A value given its own text, or a piece of it, keeps a copy of it.
        ConstantString name("Lantern", label.Label());
        // The source lies in the very block the value is about to give up, so the text has to be
        // copied before that block is released.
        name.AssignText(name.c_str(), label.Label());
        EXPECT_STREQ("Lantern", name.c_str());
        name.AssignText(name.c_str(), 4, label.Label());
        EXPECT_STREQ("Lant", name.c_str());
        // The blocks replaced by the two assignments have been freed; only the one holding "Lant"
        // is left.
        EXPECT_EQ(1u, label.Blocks());
    }
    EXPECT_EQ(0u, label.Blocks());
}

TEST(ConstantString, CommonNamesPointIntoTheBufferWithoutAllocating)
{
    CountedLabel label;
    {
        ConstantString name;
        EXPECT_EQ(CommonString::kBuffer + 1042, name.c_str()); // a new value holds the empty text
        name.AssignText("m_Name", label.Label());
        EXPECT_EQ(CommonString::kBuffer + 427, name.c_str());
        EXPECT_TRUE(name.IsCommonString());
        name.AssignText("", label.Label());
        EXPECT_EQ(CommonString::kBuffer + 1042, name.c_str());
        ConstantString copy(name);
        // Equal pointers: copying a common name copies the address, with no count to raise.
        EXPECT_EQ(name.c_str(), copy.c_str());
        EXPECT_EQ(0u, label.Blocks());
    }
    EXPECT_EQ(0u, label.Blocks());
}

TEST(ConstantString, CopiesShareOneCountedBlockFreedWithItsLabel)
{
    CountedLabel label;
    {
        ConstantString first("Main Camera", label.Label());
        EXPECT_STREQ("Main Camera", first.c_str());
        EXPECT_FALSE(first.IsCommonString());
        EXPECT_EQ(1u, label.Blocks());
        // One holder in the low half, the label above it; an identifier of 5, for example, would
        // give 0x00050001.
        EXPECT_EQ(1u | (uint32_t(label.Label().identifier) << 16), HeaderOf(first));

        ConstantString second;
        second.Assign(first);
        EXPECT_EQ(first.c_str(), second.c_str());
        EXPECT_EQ(2u, HeaderOf(first) & 0xFFFF);
        EXPECT_EQ(1u, label.Blocks());

        // Two assignments of the same text make two blocks; only copies share.
        ConstantString third("Main Camera", label.Label());
        EXPECT_NE(first.c_str(), third.c_str());
        // Equality goes by the text, since the two pointers were just shown to differ.
        EXPECT_TRUE(first == third);
        EXPECT_EQ(2u, label.Blocks());

        // Release leaves a null pointer, whereas Reset below returns to the empty common text.
        // Here the block survives, because second still holds it and the count only drops from 2
        // to 1.
        first.Release();
        EXPECT_EQ(nullptr, first.c_str());
        EXPECT_EQ(1u, HeaderOf(second) & 0xFFFF);
        EXPECT_EQ(2u, label.Blocks());
        second.Reset();
        EXPECT_EQ(CommonString::Empty(), second.c_str());
        // second was the last holder of the first block, so that block is gone and only third's
        // remains.
        EXPECT_EQ(1u, label.Blocks());
        const ConstantString& sameString = third;
        // third is the sole holder of its block, so dropping the old text before taking the new
        // one would free what is being assigned.
        third = sameString; // assigning a value to itself keeps it
        EXPECT_STREQ("Main Camera", third.c_str());
    }
    EXPECT_EQ(0u, label.Blocks());
}

TEST(ConstantString, AFullBlockGivesFurtherHoldersACopyInsteadOfOverflowingTheCount)
{
    CountedLabel label;
    {
        ConstantString original("Terrain Chunk", label.Label());
        // One less than the limit, because original is a holder too; together they fill the count
        // exactly.
        std::vector<ConstantString> holders(ConstantString::kMaxHolders - 1);
        for (ConstantString& holder : holders)
            holder.Assign(original);
        EXPECT_EQ(uint32_t(ConstantString::kMaxHolders), HeaderOf(original) & 0xFFFF);
        EXPECT_EQ(uint32_t(label.Label().identifier), HeaderOf(original) >> 16);

        // One holder too many gets a block of its own with count 1 and the same label. Counting
        // past 16 bits would carry into the identifier above, and the block would then name the
        // wrong label when freed.
        ConstantString extra(original);
        EXPECT_NE(original.c_str(), extra.c_str());
        EXPECT_STREQ("Terrain Chunk", extra.c_str());
        EXPECT_EQ(uint32_t(label.Label().identifier), HeaderOf(original) >> 16); // label untouched
        EXPECT_EQ(1u | (uint32_t(label.Label().identifier) << 16), HeaderOf(extra));
        EXPECT_EQ(2u, label.Blocks());
    }
    EXPECT_EQ(0u, label.Blocks());
}

TEST(ConstantString, CopiesMayBeTakenAndDroppedOnSeveralThreads)
{
    CountedLabel label;
    {
        ConstantString shared("Shared Name", label.Label());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            // The threads use shared by reference, so they must be joined before it goes out of
            // scope. Each pass adds two holders and drops them again, so at most 1 + 4 * 2 = 9
            // exist at once.
            threads.emplace_back([&shared] {
                for (int i = 0; i < 20000; ++i)
                {
                    ConstantString copy(shared);
                    ConstantString another;
                    another.Assign(copy);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // Read after the joins, when no thread can still change it. A lost increment or decrement
        // would leave a count other than 1 or free the block too early.
        EXPECT_EQ(1u, HeaderOf(shared) & 0xFFFF);
        EXPECT_EQ(1u, label.Blocks());
    }
    EXPECT_EQ(0u, label.Blocks());
}
