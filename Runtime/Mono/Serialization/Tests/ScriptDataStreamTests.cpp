// Script fields written and read by the streamed kinds: the exact bytes of each field kind,
// read-back in both byte orders, and stored counts that cannot be trusted.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/Tests/ScriptDataTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"
#include "Tests/Support/LogCapture.h"

using namespace ScriptDataTest;

namespace
{
struct Float3
{
    float x, y, z;
};

struct PairValue
{
    int32_t a;
    int16_t b;
};

std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values)
    {
        uint32_t word;
        memcpy(&word, &value, 4);
        AppendWord(bytes, word);
    }
    return bytes;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

void* FieldAddress(MonoObject* object, const char* name)
{
    return reinterpret_cast<char*>(object) + MonoApi::mono_field_get_offset(FieldOf(object, name));
}

MonoArray* ArrayField(MonoObject* object, const char* name) { return GetField<MonoArray*>(object, name); }

size_t ArrayLength(MonoArray* array) { return array != nullptr ? size_t(mono_array_length_safe_wrapper(array)) : 0; }

template<class T> T Element(MonoArray* array, size_t index)
{
    T value;
    memcpy(&value, scripting_array_element_ptr(array, index, sizeof(T)), sizeof(T));
    return value;
}

// The list's element count and element array.
int32_t ListCount(MonoObject* list)
{
    int32_t size = -1;
    ScriptRuntimeCalls::FieldGetValue(list, FieldOf(list, "_size"), &size);
    return size;
}
MonoArray* ListItems(MonoObject* list)
{
    MonoArray* items = nullptr;
    ScriptRuntimeCalls::FieldGetValue(list, FieldOf(list, "_items"), &items);
    return items;
}
} // namespace

TEST(ScriptDataStream, BoolThenIntIsOneBytePaddedThenFourBytes)
{
    MonoObject* script = NewScript("BoolThenInt");
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 4, 3, 2, 1}), ToVector(Write(script)));
}

TEST(ScriptDataStream, StringsAreLengthBytesAndPaddingAndNullIsEmpty)
{
    MonoObject* script = NewScript("StringFields");
    std::vector<uint8_t> expected;
    AppendWord(expected, 5);
    Append(expected, {'h', 'e', 'l', 'l', 'o', 0, 0, 0});
    AppendWord(expected, 0); // the null string
    AppendWord(expected, 9);
    const dynamic_array<uint8_t> bytes = Write(script);
    EXPECT_EQ(expected, ToVector(bytes));

    MonoObject* readBack = NewScript("StringFields");
    SetObjectField(readBack, "text", nullptr);
    EXPECT_EQ(bytes.size(), Read<false>(bytes, readBack).endPosition);
    EXPECT_EQ("hello", GetStringField(readBack, "text"));
    EXPECT_EQ("", GetStringField(readBack, "missing")); // a string, no longer null
}

TEST(ScriptDataStream, MathValuesAreStoredAsTheEngineValues)
{
    MonoObject* script = NewScript("MathFields");
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    memcpy(FieldAddress(script, "color"), color, sizeof(color));
    const uint8_t color32[4] = {1, 2, 3, 4};
    memcpy(FieldAddress(script, "color32"), color32, sizeof(color32));
    // Row 0, column 1 is word 4 of the column-major memory.
    float matrix[16] = {};
    matrix[4] = 5.0f;
    memcpy(FieldAddress(script, "matrix"), matrix, sizeof(matrix));
    SetField<int32_t>(script, "mask", 0x30);

    const dynamic_array<uint8_t> bytes = Write(script);
    // v2 8, v3 12, v4 16, rotation 16, rect 16, matrix 64, bounds 24, colour 16, colour32 4, mask 4.
    ASSERT_EQ(180u, bytes.size());
    const size_t matrixAt = 8 + 12 + 16 + 16 + 16;
    float second;
    memcpy(&second, &bytes[matrixAt + 4], 4);
    EXPECT_EQ(5.0f, second); // streamed row by row: e00, e01, ...
    const size_t colorAt = matrixAt + 64 + 24;
    EXPECT_EQ(0, memcmp(&bytes[colorAt], color, sizeof(color)));
    EXPECT_EQ(0, memcmp(&bytes[colorAt + 16], color32, 4));
    EXPECT_EQ(0x30, bytes[colorAt + 20]);

    MonoObject* readBack = NewScript("MathFields");
    Read<false>(bytes, readBack);
    EXPECT_EQ(0, memcmp(FieldAddress(readBack, "matrix"), matrix, sizeof(matrix)));
    EXPECT_EQ(0, memcmp(FieldAddress(readBack, "color32"), color32, 4));
    EXPECT_EQ(0x30, GetField<int32_t>(readBack, "mask"));
}

TEST(ScriptDataStream, ArraysAndListsAreCountThenElements)
{
    MonoObject* script = NewScript("ArrayFields");
    std::vector<uint8_t> expected;
    AppendWord(expected, 3);
    Append(expected, {1, 2, 3, 0}); // bytes, padded
    AppendWord(expected, 5);
    Append(expected, {1, 0, 1, 1, 0, 0, 0, 0}); // bools, padded
    AppendWord(expected, 2);
    Append(expected, {0xFF, 0xFF, 2, 0}); // shorts
    AppendWord(expected, 0);              // the null int array
    AppendWord(expected, 2);
    Append(expected, Floats({1, 2, 3, 4, 5, 6})); // Vector3 elements back to back
    AppendWord(expected, 1);
    AppendWord(expected, 7);
    Append(expected, {8, 0, 0, 0}); // a struct element: int, short, padding
    AppendWord(expected, 2);
    AppendWord(expected, 2);
    Append(expected, {'a', 'b', 0, 0});
    AppendWord(expected, 0); // a null string element
    AppendWord(expected, 3); // a list of 3 in a capacity of 8
    AppendWord(expected, 1);
    AppendWord(expected, 2);
    AppendWord(expected, 3);
    AppendWord(expected, 0); // the null list
    EXPECT_EQ(expected, ToVector(Write(script)));
}

TEST(ScriptDataStream, ArraysAndListsReadBackIntoNewAndReusedContainers)
{
    MonoObject* written = NewScript("ArrayFields");
    const dynamic_array<uint8_t> bytes = Write(written);

    MonoObject* empty = NewScript("EmptyArrays");
    const ReadResult result = Read<false>(bytes, empty);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(bytes.size(), result.endPosition);
    EXPECT_EQ(3u, ArrayLength(ArrayField(empty, "bytes")));
    EXPECT_EQ(3, Element<uint8_t>(ArrayField(empty, "bytes"), 2));
    EXPECT_EQ(1, Element<uint8_t>(ArrayField(empty, "flags"), 3));
    EXPECT_EQ(-1, Element<int16_t>(ArrayField(empty, "shorts"), 0));
    ASSERT_NE(nullptr, ArrayField(empty, "numbers")); // 0 elements read: a new empty array
    EXPECT_EQ(0u, ArrayLength(ArrayField(empty, "numbers")));
    EXPECT_EQ(6.0f, (Element<Float3>(ArrayField(empty, "points"), 1).z));
    const PairValue pair = Element<PairValue>(ArrayField(empty, "pairs"), 0);
    EXPECT_EQ(7, pair.a);
    EXPECT_EQ(8, pair.b);
    MonoArray* names = ArrayField(empty, "names");
    ASSERT_EQ(2u, ArrayLength(names));
    EXPECT_EQ("", std::string(scripting_cpp_string_for(
                                  *static_cast<MonoString**>(scripting_array_element_ptr(names, 1, sizeof(void*))))
                                  .c_str()));
    MonoObject* list = GetField<MonoObject*>(empty, "list");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, ListCount(list));
    EXPECT_EQ(3u, ArrayLength(ListItems(list))); // exactly the stored count
    MonoObject* nullList = GetField<MonoObject*>(empty, "nullList");
    ASSERT_NE(nullptr, nullList); // a null list reads as an empty list
    EXPECT_EQ(0, ListCount(nullList));

    // Reading into arrays of the stored lengths overwrites them in place; a list of the same
    // count keeps its element array and capacity.
    MonoObject* same = NewScript("ArrayFields");
    MonoArray* bytesBefore = ArrayField(same, "bytes");
    MonoArray* itemsBefore = ListItems(GetField<MonoObject*>(same, "list"));
    Read<false>(bytes, same);
    EXPECT_EQ(bytesBefore, ArrayField(same, "bytes"));
    EXPECT_EQ(itemsBefore, ListItems(GetField<MonoObject*>(same, "list")));
    EXPECT_EQ(8u, ArrayLength(ListItems(GetField<MonoObject*>(same, "list"))));
}

// The byte-swapped reader: every 2-, 4- and 8-byte value reversed, single bytes kept.
TEST(ScriptDataStream, SwappedReadReversesEveryWiderValue)
{
    std::vector<uint8_t> stored = {1, 0, 0, 0, 1, 2, 3, 4};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MonoObject* script = NewScript("BoolThenInt");
    Read<true>(bytes, script);
    EXPECT_TRUE(GetField<uint8_t>(script, "flag") == 1);
    EXPECT_EQ(0x01020304, GetField<int32_t>(script, "number"));

    // A whole class written in the native order, swapped value by value, reads back the same.
    MonoObject* original = NewScript("Primitives");
    const dynamic_array<uint8_t> native = Write(original);
    std::vector<uint8_t> swapped(native.begin(), native.end());
    // Layout: s8 pad, s16 pad, u16 pad, char pad, u32, s64, u64, float, double.
    const struct
    {
        size_t at;
        size_t width;
    } kValues[] = {{4, 2}, {8, 2}, {12, 2}, {16, 4}, {20, 8}, {28, 8}, {36, 4}, {40, 8}};
    for (const auto& value : kValues)
        std::reverse(swapped.begin() + value.at, swapped.begin() + value.at + value.width);
    dynamic_array<uint8_t> swappedBytes(kMemTempAlloc);
    swappedBytes.assign(swapped.begin(), swapped.end());
    MonoObject* readBack = NewScript("Primitives");
    SetField<int8_t>(readBack, "s8", 0);
    SetField<double>(readBack, "dbl", 0);
    SetField<uint16_t>(readBack, "letter", 0);
    EXPECT_EQ(native.size(), Read<true>(swappedBytes, readBack).endPosition);
    EXPECT_EQ(-2, GetField<int8_t>(readBack, "s8"));
    EXPECT_EQ(-3, GetField<int16_t>(readBack, "s16"));
    EXPECT_EQ('A', GetField<uint16_t>(readBack, "letter"));
    EXPECT_EQ(-6, GetField<int64_t>(readBack, "s64"));
    EXPECT_EQ(2.25, GetField<double>(readBack, "dbl"));
    EXPECT_EQ(ToVector(swappedBytes), ToVector(Write<true>(original)));

    // Arrays, strings, lists and struct elements written swapped read back swapped.
    MonoObject* arrays = NewScript("ArrayFields");
    const dynamic_array<uint8_t> swappedArrays = Write<true>(arrays);
    MonoObject* arraysBack = NewScript("EmptyArrays");
    const ReadResult result = Read<true>(swappedArrays, arraysBack);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(ToVector(Write(arrays)), ToVector(Write(arraysBack)));
}

// Stored counts come from files that may be damaged or crafted: a count that cannot fit in
// the data that remains makes nothing and stops the read the reader's way.
TEST(ScriptDataStream, CountsThatCannotFitAreRefused)
{
    const struct
    {
        const char* field;
        int wordsBefore; // zero counts of the fields before it
        uint32_t count;
    } kCases[] = {
        {"numbers", 0, 0x80000000u}, {"numbers", 0, 0x7FFFFFFFu}, {"text", 1, 0x80000000u},   {"pairs", 2, 0x7FFFFFFFu},
        {"list", 3, 0x40000000u},    {"inners", 4, 0x80000000u},  {"inners", 4, 0x10000000u},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(std::string(test.field) + " " + std::to_string(test.count));
        std::vector<uint8_t> stored;
        for (int i = 0; i < test.wordsBefore; ++i)
            AppendWord(stored, 0);
        AppendWord(stored, test.count);
        AppendWord(stored, 1);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stored.begin(), stored.end());
        MonoObject* script = NewScript("CountTargets");
        KavriTestSupport::LogCapture log;
        const ReadResult result = Read<false>(bytes, script);
        EXPECT_TRUE(result.outOfBounds);
        MonoObject* value = GetField<MonoObject*>(script, test.field);
        if (value != nullptr && strcmp(test.field, "text") != 0 && strcmp(test.field, "list") != 0)
        {
            EXPECT_EQ(0u, ArrayLength(reinterpret_cast<MonoArray*>(value)));
        }
        if (value != nullptr && strcmp(test.field, "list") == 0)
        {
            EXPECT_EQ(0, ListCount(value));
        }
    }
}
