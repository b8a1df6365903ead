// JsonUtility from scripts on the real runtime: the text it writes, what it reads back, which
// fields take part, and its refusals of broken text, unsuitable values, hostile nesting and
// types without fields. The scripts check their own values and answer "ok" per check.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(JsonUtilityBindings, WritesReadsAndRefusesAsTheScriptsExpect)
{
    struct Case
    {
        const char* method;
        int checks;
    };
    const Case cases[] = {
        {"WritesCompactAndPrettyText", 3}, {"WritesTheStoredFieldsOnly", 15}, {"RoundTripsEveryFieldKind", 29},
        {"RoundTripsNonFiniteNumbers", 5}, {"ReadsWhatUsersWrite", 11},       {"OverwritesScriptsAndPlainObjects", 6},
        {"RecursiveTypesEnd", 3},          {"RefusesWhatItCannotDo", 33},
    };
    for (const Case& c : cases)
    {
        std::string expected = "ok";
        for (int i = 1; i < c.checks; ++i)
            expected += " ok";
        EXPECT_EQ(expected, RunManaged((std::string("KavriBindingTests.JsonUtilityTests::") + c.method).c_str()))
            << c.method;
    }
}
