/*
 * Checks how options and their values are looked up in the process-wide command line. A test
 * stores a set of arguments through SetupArgv and then queries it by option name without the dash.
 * The stored arguments outlive a test, so the fixture resets them after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/CommandLine.h"

namespace
{
// Takes the vector by value so the program name can be put in front, where argv holds it. The
// pointer array dies on return, so later queries depend on SetupArgv having made its own copy.
void UseArguments(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "kavri-player");
    SetupArgv(static_cast<int>(arguments.size()), arguments.data());
}

std::vector<std::string> Values(const char* name)
{
    std::vector<std::string> values;
    for (const KavriStr& value : GetValuesForARGV(name))
        values.emplace_back(value.c_str());
    return values;
}

class CommandLine : public testing::Test
{
protected:
    // Leaves only the program name, so a "-batchmode" from one test cannot change the answers in
    // the next.
    void TearDown() override { UseArguments({}); }
};
}

TEST_F(CommandLine, MatchesOptionsByDashAndNameWithoutRegardToCase)
{
    struct Case
    {
        const char* argument;
        bool matches;
    };
    // The name after a single dash must match in full: "--batchmode" leaves "-batchmode" to
    // compare, and "-batch" is only a prefix.
    const Case cases[] = {
        {"-batchmode", true},   {"-BatchMode", true},   {"-BATCHMODE", true}, {"batchmode", false},
        {"--batchmode", false}, {"-batchmodes", false}, {"-batch", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        UseArguments({c.argument});
        EXPECT_EQ(HasARGV("batchmode"), c.matches);
        EXPECT_EQ(IsBatchModeFlag(), c.matches);
    }
}

TEST_F(CommandLine, ValuesRunUpToTheNextArgumentThatBeginsWithADash)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* option;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {{"-logfile", "out.txt", "-x"}, "logfile", {"out.txt"}},
        {{"-screen-width", "-1"}, "screen-width", {}}, // "-1" begins with a dash
        {{"-connectserver", "a", "b", "c"}, "connectserver", {"a", "b", "c"}},
        {{"-nolog"}, "nolog", {}},
        {{"-other", "v"}, "logfile", {}},
        {{"-LOGFILE", "first", "-logfile", "second"}, "logfile", {"first"}}, // the first match counts
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        UseArguments(c.arguments);
        EXPECT_EQ(Values(c.option), c.values);
        // An option without values and an option that is absent both give the empty string, as the
        // "nolog" and "-other" rows show.
        EXPECT_EQ(GetFirstValueForARGV(c.option), c.values.empty() ? "" : c.values[0].c_str());
    }
}

TEST_F(CommandLine, IsInteractiveUnlessBatchModeOrAutomated)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batchMode;
        bool interactive;
    };
    // "-Automated" alone ends interactivity while batch mode stays false, so the two queries are
    // not simply opposites.
    const Case cases[] = {
        {{}, false, true},
        {{"-batchmode"}, true, false},
        {{"-Automated"}, false, false},
        {{"-automated", "-batchmode"}, true, false},
    };
    for (const Case& c : cases)
    {
        UseArguments(c.arguments);
        EXPECT_EQ(IsBatchModeFlag(), c.batchMode);
        EXPECT_EQ(IsInteractiveSession(), c.interactive);
    }
}

TEST_F(CommandLine, KeepsItsOwnCopyOfTheArguments)
{
    std::string option = "-logfile";
    std::string value = "kept.txt";
    const char* arguments[] = {"kavri-player", option.c_str(), value.c_str()};
    SetupArgv(3, arguments);
    // The new texts fit in the old strings' buffers, so a stored pointer would now read "-changed"
    // and the lookup of "logfile" would find nothing.
    option = "-changed";
    value = "changed";
    EXPECT_EQ(GetFirstValueForARGV("logfile"), "kept.txt");
}
