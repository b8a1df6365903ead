// The combined benchmark program's selection against the benchmark library itself: benchmarks
// registered under awkward names, the library's own filter matching, and the per-group split.
#include <gtest/gtest.h>

#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkSelection.h"

namespace
{
void DoNothing(benchmark::State& state)
{
    // The loop is empty but has to be there: the library reports an error for a benchmark that
    // returns without running its state loop.
    for (auto _ : state)
    {
    }
}

// Names with the regular expressions' special characters, and near misses of each other: a
// prefix, a longer name, the same name in another group.
const std::vector<std::string> kRegistered = {
    "Math/BM_Dot",
    "Math/BM_Dot/8",
    "Math/BM_DotProduct",
    "Culling/BM_Dot",
    "Serialization/StreamedRead/Plain",
    "Allocation/AllocateAndFree<Engine, 2>/16",
    "Odd/f(x)+[1]{2}*?|$^.\\",
    "Odd/fAx",
};

// The library keeps one registry for the whole process, so each test starts by clearing it and
// registering only kRegistered, and ends by leaving it empty. The expected lists below therefore
// depend on nothing else linked into the program.
class BenchmarkSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        benchmark::ClearRegisteredBenchmarks();
        for (const std::string& name : kRegistered)
            benchmark::RegisterBenchmark(name.c_str(), &DoNothing);
    }
    void TearDown() override { benchmark::ClearRegisteredBenchmarks(); }

    static std::vector<std::string> Select(const std::vector<std::string>& options)
    {
        // Element 0 stands where argv holds the program name, so the options under test start at
        // index 1.
        std::vector<std::string> arguments = {"kavri-benchmarks"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<std::string> names;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ListSelectedBenchmarks(arguments, names, error)) << error;
        return names;
    }
};

// A filter made from exact names has to be anchored at both ends and escaped. Without anchors
// "Math/BM_Dot" would also bring in "Math/BM_Dot/8" and "Math/BM_DotProduct"; without escapes the
// "(x)" in the Odd name would be a group matching a bare "x".
TEST_F(BenchmarkSelection, ExactFilterSelectsExactlyTheNamesItWasMadeOf)
{
    const std::vector<std::vector<std::string>> subsets = {
        {"Math/BM_Dot"},
        {"Math/BM_Dot/8", "Culling/BM_Dot"},
        {"Allocation/AllocateAndFree<Engine, 2>/16"},
        {"Odd/f(x)+[1]{2}*?|$^.\\"},
        {"Serialization/StreamedRead/Plain", "Math/BM_DotProduct"},
    };
    for (const std::vector<std::string>& subset : subsets)
    {
        // Expected names follow registration order, not the subset's order. The last subset names
        // Serialization first, yet the result is "Math/BM_DotProduct" and then
        // "Serialization/StreamedRead/Plain".
        std::vector<std::string> expected;
        for (const std::string& name : kRegistered)
            for (const std::string& wanted : subset)
                if (name == wanted)
                    expected.push_back(name);
        EXPECT_EQ(Select({ExactBenchmarkFilter(subset)}), expected) << ExactBenchmarkFilter(subset);
    }
}

TEST_F(BenchmarkSelection, UserFilterIsSearchedInFullNamesAndTheLastOneCounts)
{
    EXPECT_EQ(Select({"--benchmark_filter=^Culling/"}), std::vector<std::string>({"Culling/BM_Dot"}));
    // With no anchor at the start the match may begin after the group, so both groups' BM_Dot are
    // found, while "/8" and "Product" fail at the "$".
    EXPECT_EQ(Select({"--benchmark_filter=BM_Dot$"}), std::vector<std::string>({"Math/BM_Dot", "Culling/BM_Dot"}));
    // If the first filter counted, or both had to match, the selection would be empty.
    EXPECT_EQ(Select({"--benchmark_filter=Nothing", "--benchmark_filter=Plain"}),
              std::vector<std::string>({"Serialization/StreamedRead/Plain"}));
    EXPECT_EQ(Select({}).size(), kRegistered.size());
}

TEST_F(BenchmarkSelection, BadOptionsAndEmptySelectionsSayWhy)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Three separate ways to fail: a pattern that does not compile, a valid pattern that matches
    // no name, and an unknown option. The second string is only a fragment that the error text
    // must contain.
    const Case cases[] = {
        {{"kavri-benchmarks", "--benchmark_filter=("}, "Could not compile"},
        {{"kavri-benchmarks", "--benchmark_filter=NoSuchBenchmark"}, "NoSuchBenchmark"},
        {{"kavri-benchmarks", "--no_such_option"}, "not the benchmark library's"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        std::string error;
        EXPECT_FALSE(ListSelectedBenchmarks(c.arguments, names, error)) << c.arguments.back();
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(names.empty());
    }
}

// The group is the text before the first slash, so "Serialization/StreamedRead/Plain" belongs to
// "Serialization". "Math/B/8" comes after "Culling/A" but still joins the Math group, which stays
// first.
TEST(BenchmarkGroupSplit, GroupsKeepTheOrderOfTheirFirstNameAndAllTheirNames)
{
    const std::vector<BenchmarkGroupSelection> groups =
        SplitByBenchmarkGroup({"Math/A", "Culling/A", "Math/B/8", "Serialization/StreamedRead/Plain", "Culling/B"});
    // Fatal on a mismatch, since the lines below index groups 0 to 2.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].group, "Math");
    EXPECT_EQ(groups[0].benchmarks, std::vector<std::string>({"Math/A", "Math/B/8"}));
    EXPECT_EQ(groups[1].group, "Culling");
    EXPECT_EQ(groups[1].benchmarks, std::vector<std::string>({"Culling/A", "Culling/B"}));
    EXPECT_EQ(groups[2].group, "Serialization");
    EXPECT_EQ(groups[2].benchmarks, std::vector<std::string>({"Serialization/StreamedRead/Plain"}));
}

TEST(BenchmarkOptions, ListAndOutputFileAreReadAsTheLibraryReadsThem)
{
    struct Case
    {
        std::vector<std::string> options;
        bool list;
        bool outputFile;
    };
    // The bare flag means true, and false values are read without regard to case. The last
    // occurrence decides: "false" then "yes" lists, and an empty --benchmark_out= cancels the file
    // named before it. Longer option names that merely share a prefix, such as
    // --benchmark_out_format, do not count.
    const Case cases[] = {
        {{}, false, false},
        {{"--benchmark_list_tests"}, true, false},
        {{"--benchmark_list_tests=true"}, true, false},
        {{"--benchmark_list_tests=FALSE"}, false, false},
        {{"--benchmark_list_tests=0"}, false, false},
        {{"--benchmark_list_tests=off"}, false, false},
        {{"--benchmark_list_tests=false", "--benchmark_list_tests=yes"}, true, false},
        {{"--benchmark_list_tests_extra=true"}, false, false},
        {{"--benchmark_out=results.json"}, false, true},
        {{"--benchmark_out=results.json", "--benchmark_out="}, false, false},
        {{"--benchmark_out_format=json"}, false, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"kavri-benchmarks"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Calling back() on an empty vector is undefined, so the case without options gets a label
        // of its own.
        const std::string shown = c.options.empty() ? "(none)" : c.options.back();
        EXPECT_EQ(AsksForBenchmarkList(arguments), c.list) << shown;
        EXPECT_EQ(AsksForBenchmarkOutputFile(arguments), c.outputFile) << shown;
    }
}
} // namespace
