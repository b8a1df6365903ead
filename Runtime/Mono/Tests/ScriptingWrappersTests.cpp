// The wrapper layer on real managed values: strings both ways, arrays, the class word.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

TEST(ScriptingWrappers, StringsRoundTripOnBothConversionPaths)
{
    ASSERT_TRUE(GetScriptingLayout().valid);
    const std::string cases[] = {
        "", "plain", std::string(256, 'a'), std::string(257, 'b'), "caf\xC3\xA9", "\xE2\x82\xAC"};
    for (const std::string& text : cases)
    {
        MonoString* managed = scripting_string_new(text.c_str());
        ASSERT_NE(nullptr, managed);
        EXPECT_EQ(text, std::string(scripting_cpp_string_for(managed).c_str()));
    }
    EXPECT_EQ(5, scripting_string_length(scripting_string_new("plain")));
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
    EXPECT_EQ(MonoApi::mono_array_addr_with_size(array, sizeof(int), 4),
              scripting_array_element_ptr(array, 4, sizeof(int)));
    MonoArray* grid = scripting_array_new_2d(int32, 3, 4);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(2u, static_cast<unsigned>(
                      MonoApi::mono_class_get_rank(scripting_object_get_class(reinterpret_cast<MonoObject*>(grid)))));
}

TEST(ScriptingWrappers, ClassWordCarriesTheClassIDAndTheSealedFlag)
{
    MonoClass* klass = GetTestClass("Counter");
    scripting_class_set_class_id(klass, 114, true);
    EXPECT_EQ(459u, scripting_class_get_class_id_word(klass));
    scripting_class_set_class_id(klass, 114, false);
    EXPECT_EQ(457u, scripting_class_get_class_id_word(klass));
    EXPECT_EQ(klass, scripting_class_from_systemtype(scripting_class_get_object(klass)));
    EXPECT_EQ(nullptr, scripting_class_get_object(nullptr));
}
