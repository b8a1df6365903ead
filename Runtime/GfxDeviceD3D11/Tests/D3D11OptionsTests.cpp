/*
 * Checks how command line options steer the choice of feature levels and the GPU count, and how
 * levels and result codes turn into text. The options are process-wide state, so the fixture
 * installs a new argument list for each case and an empty one after each test; without that, a
 * forced level would leak into whatever test runs next.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"

namespace
{
class D3D11Options : public ::testing::Test
{
protected:
    void TearDown() override { Use({}); }
    static void Use(std::vector<const char*> options)
    {
        // The first argument is the program's own name, so a placeholder has to go before the real
        // options.
        options.insert(options.begin(), "player");
        SetupArgv(int(options.size()), options.data());
    }
};
}

TEST_F(D3D11Options, FeatureLevelListPutsForcedLevelsFirst)
{
    struct Case
    {
        std::vector<const char*> options;
        std::vector<uint32_t> levels;
    };
    const Case cases[] = {
        {{}, {kD3D11FeatureLevel11_0, kD3D11FeatureLevel10_1, kD3D11FeatureLevel10_0}},
        {{"-force-feature-level-10-0"},
         {kD3D11FeatureLevel10_0, kD3D11FeatureLevel11_0, kD3D11FeatureLevel10_1, kD3D11FeatureLevel10_0}},
        {{"-force-feature-level-11-0", "-force-feature-level-9-3"},
         {kD3D11FeatureLevel9_3, kD3D11FeatureLevel11_0, kD3D11FeatureLevel11_0, kD3D11FeatureLevel10_1,
          kD3D11FeatureLevel10_0}},
    };
    for (const Case& c : cases)
    {
        Use(c.options);
        EXPECT_EQ(c.levels, GetD3D11FeatureLevels()) << c.options.size() << " options";
    }
}

TEST_F(D3D11Options, FeatureLevelIndexAndVersion)
{
    EXPECT_EQ(0, GetD3D11FeatureLevelIndex(kD3D11FeatureLevel9_1));
    EXPECT_EQ(2, GetD3D11FeatureLevelIndex(kD3D11FeatureLevel9_3));
    EXPECT_EQ(3, GetD3D11FeatureLevelIndex(kD3D11FeatureLevel10_0));
    EXPECT_EQ(5, GetD3D11FeatureLevelIndex(kD3D11FeatureLevel11_0));
    // An unlisted level shares index 0 with level 9.1, so the index alone can't tell the two
    // apart.
    EXPECT_EQ(0, GetD3D11FeatureLevelIndex(0xc000)) << "a level not listed";
    // The leading 11.0 is the same for both levels; only the part in brackets follows the
    // argument.
    EXPECT_EQ("Direct3D 11.0 [level 9.3]", GetD3D11VersionString(kD3D11FeatureLevel9_3));
    EXPECT_EQ("Direct3D 11.0 [level 11.0]", GetD3D11VersionString(kD3D11FeatureLevel11_0));
}

// The result stays within 1 to 4. A missing option, a missing value, 0 and -3 all end at 1, while
// 9 is cut to 4.
TEST_F(D3D11Options, MultiGPUCountIsClamped)
{
    struct Case
    {
        std::vector<const char*> options;
        int count;
    };
    const Case cases[] = {{{}, 1},
                          {{"-force-multigpu"}, 1},
                          {{"-force-multigpu", "0"}, 1},
                          {{"-force-multigpu", "-3"}, 1},
                          {{"-force-multigpu", "2"}, 2},
                          {{"-force-multigpu", "9"}, 4}};
    for (const Case& c : cases)
    {
        Use(c.options);
        EXPECT_EQ(c.count, GetForcedMultiGPUCount()) << (c.options.size() > 1 ? c.options[1] : "none");
    }
}

TEST(D3D11ResultNames, NamesKnownCodes)
{
    EXPECT_STREQ("DXGI_ERROR_UNSUPPORTED", GetD3D11ResultName(0x887A0004u));
    EXPECT_STREQ("E_OUTOFMEMORY", GetD3D11ResultName(0x8007000Eu));
    EXPECT_STREQ("E_INVALIDARG", GetD3D11ResultName(0x80070057u));
    // An unlisted code still gives a printable string rather than null.
    EXPECT_STREQ("unknown result", GetD3D11ResultName(0x12345678u));
}
