/*
 * Runs methods of the managed class ServiceTests and compares the text they return, covering
 * strings passed in both directions, raised exceptions and object arrays copied to managed code.
 */
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(ScriptingServices, StringsInAreUtf8WithNullAsEmptyAndCutAtAZero)
{
    EXPECT_EQ("[] True False [] True True True [cut] [é]", RunManaged("KavriBindingTests.ServiceTests::Strings"));
}

TEST(ScriptingServices, InvalidUtf8OutBecomesAnEmptyString)
{
    EXPECT_EQ("[] []", RunManaged("KavriBindingTests.ServiceTests::InvalidUtf8"));
}

TEST(ScriptingServices, EachRaiseGivesItsManagedExceptionWithTheFormattedMessage)
{
    // A raised exception comes back as its full type name, a colon and the message. "returned"
    // means that the call did not raise and the method ran to its end.
    const struct
    {
        const char* method;
        const char* expected;
    } cases[] = {
        {"RaiseNull", "System.NullReferenceException: Object it is gone"},
        {"RaiseArgument", "System.ArgumentException: bad it"},
        {"RaiseOutOfRange", "System.IndexOutOfRangeException: index it"},
        {"RaiseFormatted", "KavriEngine.KavriException: engine says it"},
        {"RaiseSecurity", "System.Security.SecurityException: denied it"},
        {"RaiseIfNull", "System.NullReferenceException: (null)"},
        {"RaiseNullObject", "System.NullReferenceException: "},
        {"RaiseIfNotNull", "returned"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.ServiceTests::") + c.method).c_str()))
            << c.method;
}

TEST(ScriptingServices, MessagesAreCutToTheFormattingBuffer)
{
    EXPECT_EQ("5119", RunManaged("KavriBindingTests.ServiceTests::RaiseLongMessage"));
}

TEST(ScriptingServices, ARaisedExceptionCanBeCaughtAgainAndAgain)
{
    EXPECT_EQ("3", RunManaged("KavriBindingTests.ServiceTests::CaughtAndContinued"));
}

// In the first result two objects fill a five-element array: a and b at the start, then a dash for
// each of the three elements set to null.
TEST(ScriptingServices, CopyObjectArrayToManagedFillsFromTheStartAndNullsTheRest)
{
    EXPECT_EQ("2:a,b,-,-,- b,a filler,a,-,- 0 True", RunManaged("KavriBindingTests.ServiceTests::CopyObjects"));
}
