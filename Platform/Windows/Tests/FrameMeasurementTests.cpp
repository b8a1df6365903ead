// "-measure-frames": the thread stat lines it reads, the frames it measures (after the warm-up,
// exactly the count asked for, then a quit request) and a count that is not one.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Platform/Windows/Startup/FrameMeasurement.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Tests/Support/ConsoleCapture.h"

namespace
{
// Drives frame measurement through its public functions, with the command line as the only input.
// ScopedArguments installs a command line for one test, SetupFrameMeasurement reads it, and
// OnFrameMeasured is then called once per frame with a rising number. Results show in two places,
// the captured console and the player's quit request. All of this is process-wide state, so the
// destructor installs a bare command line, runs the setup again on it and withdraws the quit
// request, in that order, before the next test.
class ScopedArguments
{
public:
    explicit ScopedArguments(std::vector<const char*> arguments)
    {
        arguments.insert(arguments.begin(), "kavri-player");
        SetupArgv(static_cast<int>(arguments.size()), arguments.data());
    }
    ~ScopedArguments()
    {
        const char* bare[] = {"kavri-player"};
        SetupArgv(1, bare);
        SetupFrameMeasurement();
        SetPlayerQuitRequested(false);
    }
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;
};
} // namespace

TEST(FrameMeasurement, ReadsTheNameAndTheUserAndSystemTicksOfAThreadStatLine)
{
    struct Case
    {
        const char* text;
        bool parsed;
        const char* name;
        unsigned long long ticks;
    };
    // Ten numbers follow the state letter, then come the two that are added: 120 + 30 = 150 in the
    // first line, 5 + 6 = 11 in the second. A line that ends before the second number, or has a
    // word in place of the first, is refused.
    const Case cases[] = {
        {"4242 (kavri-player) R 1 2 3 4 5 6 7 8 9 10 120 30 0 0 20 0 9 0", true, "kavri-player", 150},
        // A name with spaces and parentheses ends at the last ')'.
        {"77 (gfx (worker) 1) S 1 2 3 4 5 6 7 8 9 10 5 6 0 0", true, "gfx (worker) 1", 11},
        {"77 (short) S 1 2 3 4 5 6 7 8 9 10 5", false, "", 0},
        {"77 (bad) S 1 2 3 4 5 6 7 8 9 10 x 6", false, "", 0},
        {"no parentheses at all", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases)
    {
        std::string name;
        unsigned long long ticks = 0;
        EXPECT_EQ(c.parsed, ParseThreadStat(c.text, name, ticks)) << c.text;
        if (c.parsed)
        {
            EXPECT_EQ(c.name, name) << c.text;
            EXPECT_EQ(c.ticks, ticks) << c.text;
        }
    }
}

TEST(FrameMeasurement, MeasuresTheFramesAfterTheWarmUpThenAsksToQuit)
{
    ScopedArguments arguments({"-measure-frames", "3", "2"});
    ConsoleCapture console;
    ASSERT_TRUE(SetupFrameMeasurement());
    // Three frames are measured after two of warm-up, so the report is due at frame 2 + 3 = 5 and
    // the first four must stay silent.
    for (int frame = 1; frame <= 4; ++frame)
    {
        OnFrameMeasured(frame);
        EXPECT_FALSE(IsPlayerQuitRequested()) << "after frame " << frame;
    }
    EXPECT_FALSE(console.Contains("Frame CPU"));
    OnFrameMeasured(5);
    EXPECT_TRUE(IsPlayerQuitRequested());
    EXPECT_TRUE(console.Contains("us per frame over 3 frames")) << console.Text();
    EXPECT_TRUE(console.Contains("Frame CPU thread ")) << console.Text();
    // Reported once.
    OnFrameMeasured(6);
    EXPECT_EQ(1, console.Count("Frame CPU process:"));
}

TEST(FrameMeasurement, ACountThatIsNotAPositiveNumberIsRefusedAndNothingIsMeasured)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* message;
    };
    // A value that starts with a dash counts as no value, so "-4" gets the same message as the
    // bare option, while "0" and "many" are quoted back.
    const Case cases[] = {
        {{"-measure-frames", "0"}, "'0' is not a number of frames above 0"},
        {{"-measure-frames", "many"}, "'many' is not a number of frames above 0"},
        {{"-measure-frames", "-4"}, "no number of frames above 0 follows"},
        {{"-measure-frames"}, "no number of frames above 0 follows"},
    };
    for (const Case& c : cases)
    {
        const char* count = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
        ScopedArguments arguments(c.arguments);
        ConsoleCapture console;
        EXPECT_FALSE(SetupFrameMeasurement()) << count;
        EXPECT_TRUE(console.Contains(c.message)) << console.Text();
        // Twenty frames give a measurement started by mistake the time to report and ask to quit.
        for (int frame = 1; frame <= 20; ++frame)
            OnFrameMeasured(frame);
        EXPECT_FALSE(IsPlayerQuitRequested()) << count;
        EXPECT_FALSE(console.Contains("Frame CPU")) << count;
    }
}
