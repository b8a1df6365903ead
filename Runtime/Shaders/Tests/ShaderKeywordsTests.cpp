// Shader keywords: the fixed numbering, word counts, text conversions, the 128-keyword limit
// and the per-pass keyword scope.
#include <gtest/gtest.h>
#include <string>
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/Foundation/Logging/PrintedOnceMessages.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Checks how shader keywords get their indices and bits. Names go through one shared table, and
// the default pass context counts the 32-bit words their indices need, so both are reset before a
// test. The tests number new names, turn sets into text and back, fill the table to its limit, and
// apply a set to a local context for the length of a scope.
class ShaderKeywords : public testing::Test
{
protected:
    // Every test starts from a table holding only the fixed keywords.
    void SetUp() override
    {
        CleanupShaderKeywordTable();
        GetDefaultPassContext() = Tintral::ShaderPassContext();
    }
    void TearDown() override { CleanupShaderKeywordTable(); }
};

TEST_F(ShaderKeywords, FixedKeywordsComeFirstAndNewOnesFollow)
{
    EXPECT_EQ(CreateShaderKeyword("SPOT"), 0);
    EXPECT_EQ(CreateShaderKeyword("LOD_FADE_CROSSFADE"), 27);
    EXPECT_EQ(CreateShaderKeyword("MY_KEYWORD"), 28);
    EXPECT_EQ(CreateShaderKeyword("MY_KEYWORD"), 28);
    EXPECT_EQ(GetDefaultPassContext().keywordWordCount, 1);
    EXPECT_EQ(GetShaderKeywordName(28), "MY_KEYWORD");
    EXPECT_EQ(GetShaderKeywordName(100), "");
    // Indices 29 to 31 still fit the first 32-bit word; 32 / 32 = 1 puts the last name in the
    // second.
    for (int i = 29; i <= 32; ++i)
        CreateShaderKeyword(("K" + std::to_string(i)).c_str());
    EXPECT_EQ(GetDefaultPassContext().keywordWordCount, 2) << "index 32 needs a second word";
}

TEST_F(ShaderKeywords, TextSplitsAtSingleSpacesOnly)
{
    struct Case
    {
        const char* text;
        int expectBits;
    };
    // Two spaces enclose an empty name, which sets no bit. A tab is part of a name, so the fourth
    // text is one keyword, and a repeated name sets the same bit again.
    const Case cases[] = {{"FOG_EXP  SPOT", 2}, {" ", 0}, {"", 0}, {"A\tB", 1}, {"SPOT SPOT", 1}};
    for (const Case& test : cases)
    {
        ShaderKeywordSet set;
        // A bit set beforehand shows that the call replaces the contents: if it only added to
        // them, each count would be one higher.
        set.Enable(5);
        ShaderKeywordSetFromString(test.text, set);
        int bits = 0;
        for (int i = 0; i < kMaxShaderKeywords; ++i)
            bits += set.IsEnabled(i);
        EXPECT_EQ(bits, test.expectBits) << '"' << test.text << '"';
    }
    ShaderKeywordSet set;
    ShaderKeywordSetFromString("FOG_EXP  SPOT", set);
    EXPECT_TRUE(set.IsEnabled(21) && set.IsEnabled(0));
}

TEST_F(ShaderKeywords, SetsReadBackAsSortedNames)
{
    ShaderKeywordSet set;
    // The three names get 28, 29 and 30, so index order would read ZETA ALPHA BETA; the text must
    // be sorted by name.
    set.Enable(CreateShaderKeyword("ZETA"));
    set.Enable(CreateShaderKeyword("ALPHA"));
    set.Enable(CreateShaderKeyword("BETA"));
    KavriStr text;
    ShaderKeywordSetToString(set, text);
    EXPECT_EQ(text, "ALPHA BETA ZETA");
    // The string still holds the last result, which an empty set has to clear.
    ShaderKeywordSetToString(ShaderKeywordSet(), text);
    EXPECT_EQ(text, "");
    ShaderKeywordNamesToString({"b", "a", "b"}, text);
    EXPECT_EQ(text, "a b b");
    EXPECT_EQ(CountShaderKeywords(set), 3);
}

TEST_F(ShaderKeywords, BeyondTheLimitNewNamesShareTheLastIndexAndAreReportedOnce)
{
    for (int i = 28; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(CreateShaderKeyword(("KW" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(GetDefaultPassContext().keywordWordCount, 4);

    InitializePrintedOnceMessages();
    ConsoleCapture capture;
    EXPECT_EQ(CreateShaderKeyword("ONE_TOO_MANY"), 127);
    EXPECT_EQ(CreateShaderKeyword("ONE_TOO_MANY"), 127);
    EXPECT_EQ(CreateShaderKeyword("ANOTHER"), 127);
    EXPECT_EQ(CreateShaderKeyword("SPOT"), 0) << "known names keep their index";
    const std::string& console = capture.Text();

    const std::string message =
        "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.";
    size_t count = 0;
    // Counted rather than just found, because the same name was refused twice above.
    for (size_t at = console.find(message); at != std::string::npos; at = console.find(message, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << console;
    EXPECT_NE(console.find("keyword ANOTHER will be ignored"), std::string::npos);
    EXPECT_NE(console.find("Keywords used in project now: DIRECTIONAL"), std::string::npos);
    EXPECT_EQ(GetShaderKeywordName(127), "KW127");
}

TEST_F(ShaderKeywords, ScopeAddsOnlyWordsInUseAndRestoresTheContext)
{
    Tintral::ShaderPassContext context;
    context.keywordWordCount = 1;
    context.keywords.Enable(3);
    ShaderKeywordSet extra;
    extra.Enable(7);
    extra.Enable(100); // word 3: not in use
    {
        ShaderKeywordScope scope(context, extra);
        EXPECT_TRUE(context.keywords.IsEnabled(7));
        EXPECT_FALSE(context.keywords.IsEnabled(100));
        // Enabled inside the scope yet gone afterwards: leaving it puts the saved keywords back
        // instead of removing only the added ones.
        context.keywords.Enable(9);
    }
    EXPECT_TRUE(context.keywords.IsEnabled(3));
    EXPECT_FALSE(context.keywords.IsEnabled(7));
    EXPECT_FALSE(context.keywords.IsEnabled(9));
}
}
