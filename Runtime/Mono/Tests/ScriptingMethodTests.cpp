// Method look-up by name on real managed classes: hiding, argument counts, flags, generics.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"

namespace
{
// An invalid result maps to null, so the table can use a null class to mean that no method was
// found, and the runtime is not asked about a null method.
MonoClass* DeclaringClass(const ScriptingMethodMono& method)
{
    return method.IsValid() ? MonoApi::mono_method_get_class(method.method) : nullptr;
}
} // namespace

TEST(ScriptingMethod, SearchFollowsHidingCountsAndFlags)
{
    MonoClass* derived = GetTestClass("DerivedUpdater");
    MonoClass* base = GetTestClass("BaseUpdater");
    struct Case
    {
        const char* name;
        int argumentCount;
        int flags;
        MonoClass* expectedClass; // null: no method
    };
    // The searches start at the derived class. With a count of 0 the derived Update does not fit
    // and the search goes on to the base, but with any count it is the first match and ends the
    // search. DeclaredOnly stops before the base, so the same count of 0 then finds nothing.
    const Case cases[] = {
        {"Update", 0, 0, base},                    // the derived one takes 1
        {"Update", kAnyArgumentCount, 0, derived}, // the derived one hides
        {"Update", 1, 0, derived},
        {"Update", kAnyArgumentCount, kScriptingMethodWithoutArguments, base},
        {"Update", 0, kScriptingMethodDeclaredOnly, nullptr},
        {"Reset", kAnyArgumentCount, kScriptingMethodInstanceOnly, nullptr},
        {"Reset", kAnyArgumentCount, kScriptingMethodStaticOnly, base},
        {"Tick", 0, kScriptingMethodStaticOnly, nullptr},
        {"update", kAnyArgumentCount, 0, nullptr}, // names are case-sensitive
    };
    for (const Case& item : cases)
    {
        const ScriptingMethodMono found =
            scripting_method_find_by_name(derived, item.name, item.argumentCount, item.flags);
        EXPECT_EQ(item.expectedClass, DeclaringClass(found))
            << item.name << " " << item.argumentCount << " " << item.flags;
    }
    EXPECT_TRUE(scripting_method_find_any(derived, "Tick", 0).isInstance);
    EXPECT_FALSE(scripting_method_find_any(derived, "Reset", 0).isInstance);
}

TEST(ScriptingMethod, GenericDefinitionsAreSkippedAndInstancesFound)
{
    // Any argument count is accepted here, so a wrong count cannot be the reason for the miss.
    EXPECT_FALSE(scripting_method_find_any(GetTestClass("GenericHolder"), "Pick", kAnyArgumentCount).IsValid());
    EXPECT_TRUE(scripting_method_find_any(GetTestClass("IntWorker"), "Work", 0).IsValid());
}

TEST(ScriptingMethod, ArgumentTypesStopAtTheParameterCount)
{
    MonoMethod* add = scripting_method_find_any(GetTestClass("Calls"), "Add", 2).method;
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(2, scripting_method_get_argument_count(add));
    EXPECT_NE(nullptr, scripting_method_get_argument_type(add, 1));
    // Indices start at 0, so with two parameters 1 is the last valid index and 2 must give null
    // instead of reading past the signature.
    EXPECT_EQ(nullptr, scripting_method_get_argument_type(add, 2));
}

TEST(ScriptingArguments, KeepsValuesTypesAndAdjustsToTheMethod)
{
    ScriptingArguments arguments;
    arguments.AddInt(5);
    arguments.AddFloat(2.5F);
    // This value needs more than 32 bits, so storage that cut it to an int would show up in the
    // comparison below.
    arguments.AddInt64(int64_t(1) << 40);
    arguments.AddEnum(3);
    EXPECT_EQ(5, arguments.GetIntAt(0));
    EXPECT_EQ(2.5F, arguments.GetFloatAt(1));
    EXPECT_EQ(int64_t(1) << 40, arguments.GetInt64At(2));
    const int expectedTypes[] = {ScriptingArguments::kInt, ScriptingArguments::kFloat, ScriptingArguments::kInt64,
                                 ScriptingArguments::kEnum};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedTypes[i], arguments.GetTypeAt(i));
    // An enum argument is read back through the int getter; only its type tag differs.
    EXPECT_EQ(3, arguments.GetIntAt(3));

    const ScriptingMethodMono half = scripting_method_find_any(GetTestClass("Calls"), "Half", 1);
    // Half is looked up with one parameter, so the four stored arguments shrink to one. The first
    // is kept and the surplus is dropped from the end.
    arguments.AdjustArgumentsToMatchMethod(half);
    EXPECT_EQ(1, arguments.GetCount());
    EXPECT_EQ(5, arguments.GetIntAt(0));
}
