/*
 * Checks that a flag survives a write and a read, and that it is stored as plain registry text.
 * One test writes through the flag API and reads the raw registry string; the other plants raw
 * registry values and reads them back through the flag API. The fixture points XDG_CONFIG_HOME at
 * a fresh folder before either runs.
 */
#include <gtest/gtest.h>

#include <string>
#include "External/Win32/Registry.h"
#include "Runtime/Foundation/Utility/StandaloneFlags.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
const char kFlagsKey[] = "Software\\Kavri\\KavriStandalone";

class StandaloneFlags : public testing::Test
{
protected:
    // Must stay declared before m_ConfigHome, whose initializer reads its path. Destruction runs
    // in reverse, so the variable is restored before the folder is deleted.
    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_ConfigHome{"XDG_CONFIG_HOME", m_Folder.Path().c_str()};
};
}

TEST_F(StandaloneFlags, StoresYesOrNoUnderThePlayersKey)
{
    ASSERT_TRUE(SetStandaloneFlag("StandaloneStatsDone", true));
    std::string text;
    ASSERT_TRUE(RegistryGetString(kFlagsKey, "StandaloneStatsDone", text));
    EXPECT_EQ(text, "yes");
    // The default passed is the opposite of the stored value, so a getter that merely fell back to
    // it would fail.
    EXPECT_TRUE(GetStandaloneFlag("StandaloneStatsDone", false));

    ASSERT_TRUE(SetStandaloneFlag("StandaloneStatsDone", false));
    ASSERT_TRUE(RegistryGetString(kFlagsKey, "StandaloneStatsDone", text));
    EXPECT_EQ(text, "no");
    EXPECT_FALSE(GetStandaloneFlag("StandaloneStatsDone", true));
}

TEST_F(StandaloneFlags, GivesTheDefaultForAMissingFlagOrOtherText)
{
    for (bool defaultValue : {false, true})
    {
        EXPECT_EQ(GetStandaloneFlag("Missing", defaultValue), defaultValue);
        ASSERT_TRUE(RegistrySetString(kFlagsKey, "Other", "YES"));
        EXPECT_EQ(GetStandaloneFlag("Other", defaultValue), defaultValue);
        ASSERT_TRUE(RegistrySetValue(kFlagsKey, "Number", kRegistryDword, "\1\0\0\0", 4));
        EXPECT_EQ(GetStandaloneFlag("Number", defaultValue), defaultValue);
    }
}
