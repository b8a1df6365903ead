// The wrapper layer on real managed values: strings both ways, arrays, the class word.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

TEST(ScriptingWrappers, StringsRoundTripOnBothConversionPaths)
{
    ASSERT_TRUE(GetScriptingLayout().valid);
    // The lengths 256 and 257 differ by a single character to catch an off-by-one at a size limit.
    // The last two texts hold a two-byte and a three-byte UTF-8 sequence.
    const std::string cases[] = {
        "", "plain", std::string(256, 'a'), std::string(257, 'b'), "caf\xC3\xA9", "\xE2\x82\xAC"};
    for (const std::string& text : cases)
    {
        MonoString* managed = scripting_string_new(text.c_str());
        ASSERT_NE(nullptr, managed);
        EXPECT_EQ(text, std::string(scripting_cpp_string_for(managed).c_str()));
    }
    EXPECT_EQ(5, scripting_string_length(scripting_string_new("plain")));
    // Null reads as an empty text, so callers may pass on a missing managed string unchecked.
    EXPECT_EQ("", std::string(scripting_cpp_string_for(nullptr).c_str()));
    // Invalid UTF-8 is refused by the runtime: an empty string, never null.
    MonoString* refused = scripting_string_new("\xC3\x28");
    ASSERT_NE(nullptr, refused);
}

TEST(ScriptingWrappers, ArraysReportLengthsAndElements)
{
    MonoClass* int32 = MonoApi::mono_class_from_name(scripting_get_corlib(), "System", "Int32");
    MonoArray* array = scripting_array_new(int32, 5);
    EXPECT_EQ(5u, mono_array_length_safe_wrapper(array));
    EXPECT_EQ(0u, mono_array_length_safe_wrapper(nullptr));
    *static_cast<int*>(scripting_array_element_ptr(array, 4, sizeof(int))) = 9;
    // The wrapper's address must equal the runtime's own. Mind the argument order: the runtime
    // takes the element size before the index, the wrapper the index before the size.
    EXPECT_EQ(MonoApi::mono_array_addr_with_size(array, sizeof(int), 4),
              scripting_array_element_ptr(array, 4, sizeof(int)));
    MonoArray* grid = scripting_array_new_2d(int32, 3, 4);
    ASSERT_NE(nullptr, grid);
    // The class of the array object has to report two dimensions, not a flat array of 12 elements.
    EXPECT_EQ(2u, static_cast<unsigned>(
                      MonoApi::mono_class_get_rank(scripting_object_get_class(reinterpret_cast<MonoObject*>(grid)))));
}

TEST(ScriptingWrappers, ClassWordCarriesTheClassIDAndTheSealedFlag)
{
    MonoClass* klass = GetTestClass("Counter");
    scripting_class_set_class_id(klass, 114, true);
    // The word is the ID times four, plus 2 for sealed, plus 1 in both cases: 114 * 4 = 456, so
    // sealed gives 459 and unsealed 457.
    EXPECT_EQ(459u, scripting_class_get_class_id_word(klass));
    scripting_class_set_class_id(klass, 114, false);
    EXPECT_EQ(457u, scripting_class_get_class_id_word(klass));
    // Going from the class to its System.Type object and back must end at the same class pointer.
    EXPECT_EQ(klass, scripting_class_from_systemtype(scripting_class_get_object(klass)));
    EXPECT_EQ(nullptr, scripting_class_get_object(nullptr));
}

namespace
{
MonoClass* CorlibClass(const char* name)
{
    return MonoApi::mono_class_from_name(scripting_get_corlib(), "System", name);
}

// Lets a managed method read the array, so the tests see the length that scripts see and not just
// the one the native wrapper reports. A failed call returns null, which converts to an empty text
// and fails the comparison.
std::string DescribeFloatsInManagedCode(MonoArray* values)
{
    ScriptingInvocation describe =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Calls", "DescribeFloats");
    describe.arguments.AddArray(values);
    return scripting_cpp_string_for(reinterpret_cast<MonoString*>(describe.InvokeChecked())).c_str();
}

// The tests also use this past the visible length, so it relies on the element address being
// computed without a check against that length.
float& FloatAt(MonoArray* array, size_t index)
{
    return *static_cast<float*>(scripting_array_element_ptr(array, index, sizeof(float)));
}
} // namespace

TEST(ScriptingWrappers, ResizableArraysShowManagedCodeTheLengthWrittenInPlace)
{
    MonoArray* values = scripting_array_new_resizable(CorlibClass("Single"), 4096);
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(4096u, mono_array_length_safe_wrapper(values));
    // With every element at 1, the sum that managed code reports equals the number of elements it
    // walked.
    for (size_t i = 0; i < 4096; ++i)
        FloatAt(values, i) = 1.0F;
    struct Case
    {
        uintptr_t length;
        const char* seen; // length, sum, the element past the end
    };
    // Going from 3 back to 4096 shows that growing again brings the old elements back; 0 covers
    // the empty array.
    const Case cases[] = {{3, "3 3 refused"}, {4096, "4096 4096 refused"}, {0, "0 0 refused"}, {1, "1 1 refused"}};
    for (const Case& test : cases)
    {
        scripting_array_set_length(values, test.length);
        EXPECT_EQ(test.length, mono_array_length_safe_wrapper(values));
        EXPECT_EQ(test.seen, DescribeFloatsInManagedCode(values)) << test.length;
    }
    // The elements past a shortened length keep their values.
    FloatAt(values, 4095) = 5.0F;
    // The length was 1 when the last element was written. Full length again gives 4095 ones plus
    // 5, which is 4100.
    scripting_array_set_length(values, 4096);
    EXPECT_EQ("4096 4100 refused", DescribeFloatsInManagedCode(values));
}

TEST(ScriptingWrappers, ResizableArraysAreNeverSmallerThanTheLargeObjectSize)
{
    struct Case
    {
        const char* elementClass;
        uintptr_t capacity;
        uintptr_t made;
    };
    // The smallest storage is 16384 bytes: 4096 floats of 4 bytes, 2048 longs of 8 or 16384 single
    // bytes. 5000 floats take 20000 bytes, so that capacity stays as asked.
    const Case cases[] = {{"Single", 8, 4096}, {"Int64", 10, 2048}, {"Single", 5000, 5000}, {"Byte", 0, 16384}};
    for (const Case& test : cases)
        EXPECT_EQ(test.made, mono_array_length_safe_wrapper(
                                 scripting_array_new_resizable(CorlibClass(test.elementClass), test.capacity)))
            << test.elementClass << " " << test.capacity;
}

// A shortened array must keep its whole storage through collections: new objects allocated after
// them must not land in the elements past its visible length.
TEST(ScriptingWrappers, ShortenedPinnedArraysKeepTheirTailThroughCollections)
{
    MonoArray* values = scripting_array_new_resizable(CorlibClass("Single"), 64);
    ASSERT_NE(nullptr, values);
    // The array is larger than the 64 elements asked for, so the real length is kept for filling
    // and checking the whole storage.
    const uintptr_t made = mono_array_length_safe_wrapper(values);
    const uint32_t pin = scripting_gchandle_new(reinterpret_cast<MonoObject*>(values));
    for (size_t i = 0; i < made; ++i)
        FloatAt(values, i) = static_cast<float>(i);
    scripting_array_set_length(values, 1);
    for (int round = 0; round < 4; ++round)
    {
        // Even rounds collect only generation 0, odd rounds the oldest one, so both kinds run
        // twice.
        MonoApi::mono_gc_collect(round % 2 == 0 ? 0 : MonoApi::mono_gc_max_generation());
        for (int i = 0; i < 2000; ++i)
        {
            // The fillers hold -1, a value no element of the checked array has, so one placed in
            // the hidden tail would be counted as damage.
            MonoArray* filler = scripting_array_new(CorlibClass("Single"), 16);
            for (size_t j = 0; j < 16; ++j)
                FloatAt(filler, j) = -1.0F;
        }
    }
    // The handle must still lead to the same address, as the raw pointer is used again below.
    EXPECT_EQ(reinterpret_cast<MonoObject*>(values), scripting_gchandle_get_target(pin));
    scripting_array_set_length(values, made);
    size_t damaged = 0;
    for (size_t i = 0; i < made; ++i)
        damaged += FloatAt(values, i) != static_cast<float>(i) ? 1 : 0;
    EXPECT_EQ(0u, damaged);
    scripting_gchandle_free(pin);
}
