/*
 * Checks how the data, persistent and cache paths follow from the settings names and the
 * environment, and that the last two exist on disk. Each case runs twice, with the virtual file
 * system up and down, and expects the same results. The fixture installs its own settings object
 * and base folders first; a case then sets names or a data path, asks for the results and compares
 * them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/UserFolders.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Asks the operating system directly, so the answer does not depend on the virtual file system
// being up. A missing path or a plain file gives false.
bool IsFolderOnDisk(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Settings with the given names in slot 0, the per-user bases in a private temporary tree, and
// the virtual file system up or down, as the case asks; all put back afterwards.
class UserFolders : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_HadFileSystem = IsFileSystemCreated();
        if (GetParam())
            CreateFileSystem();
        else
            DestroyFileSystem();
        m_SavedSettings = GetPlayerSettingsPtr();
        SetPlayerSettings(&m_Settings);
    }
    void TearDown() override
    {
        // This must happen before the fixture is destroyed, since the global pointer would
        // otherwise still refer to its m_Settings member.
        SetPlayerSettings(m_SavedSettings);
        if (m_HadFileSystem)
            CreateFileSystem();
        else
            DestroyFileSystem();
    }
    void Name(const char* company, const char* product)
    {
        m_Settings.companyName = company;
        m_Settings.productName = product;
    }

    // Declared before the two variables, whose initializers build paths from it; members are
    // destroyed in reverse order, so it also outlives them.
    TemporaryFolder m_Root;
    ScopedEnvironmentVariable m_DataHome{"XDG_DATA_HOME", (m_Root / "LocalLow").c_str()};
    ScopedEnvironmentVariable m_Temp{"TMPDIR", (m_Root / "Temp").c_str()};
    PlayerSettings m_Settings;
    PlayerSettings* m_SavedSettings = nullptr;
    bool m_HadFileSystem = false;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(FileSystem, UserFolders, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Up" : "Down"; });

TEST_P(UserFolders, DataAndStreamingAssetsPathsComeFromThePlayersDataFolder)
{
    SetApplicationDataPath("/games/Demo_Data");
    EXPECT_EQ("/games/Demo_Data", GetApplicationDataPath());
    EXPECT_EQ("/games/Demo_Data/StreamingAssets", GetStreamingAssetsPath());
    // TearDown does not restore this path, so the case clears it itself.
    SetApplicationDataPath("");
}

TEST_P(UserFolders, NamesFollowTheSettingsInSlotZero)
{
    Name("Acme", "Rocket");
    EXPECT_EQ("Acme/Rocket", GetCompanyProductFolder(false));
    SetPlayerSettings(nullptr);
    EXPECT_EQ("", GetCompanyProductFolder(false));
}

TEST_P(UserFolders, PersistentAndCachePathsAreCreatedUnderTheSafeNames)
{
    Name("A&B", "My Game");
    EXPECT_EQ("A_B/My Game", GetCompanyProductFolder(false));
    // The legacy rule keeps the & and replaces the character after it, so A&B gives A&_, where the
    // current rule replaces the & itself.
    EXPECT_EQ("A&_/My Game", GetCompanyProductFolder(true));

    const KavriStr persistent = GetPersistentDataPath();
    EXPECT_EQ(m_Root / "LocalLow/A_B/My Game", persistent.c_str()); // parents created too
    EXPECT_TRUE(IsFolderOnDisk(persistent.c_str()));

    const KavriStr cache = GetTemporaryCachePath();
    EXPECT_EQ(m_Root / "Temp/A_B/My Game", cache.c_str());
    EXPECT_TRUE(IsFolderOnDisk(cache.c_str()));
}

TEST_P(UserFolders, AFolderMadeUnderTheLegacyNamesIsStillUsed)
{
    Name("A&B", "Game");
    // mkdir makes one level at a time, so parents come first.
    for (const char* folder : {"LocalLow", "LocalLow/A&_", "LocalLow/A&_/Game"})
        ASSERT_EQ(0, mkdir((m_Root / folder).c_str(), 0755));
    EXPECT_EQ(m_Root / "LocalLow/A&_/Game", GetPersistentDataPath().c_str());
    EXPECT_FALSE(IsFolderOnDisk(m_Root / "LocalLow/A_B"));

    // Names that need no change give one folder under both rules.
    Name("Plain", "Game");
    EXPECT_EQ(GetCompanyProductFolder(true), GetCompanyProductFolder(false));
}

TEST_P(UserFolders, PathsAreEmptyWithoutABaseOrWhenTheFolderCannotBeMade)
{
    Name("Co", "Game");
    ScopedEnvironmentVariable noDataHome("XDG_DATA_HOME", nullptr);
    // HOME is unset too, so that no base is left for the persistent path.
    ScopedEnvironmentVariable noHome("HOME", nullptr);
    // A file where the company folder would go.
    ScopedEnvironmentVariable temp("TMPDIR", m_Root.Path().c_str());
    TemporaryFolder::WriteFile(m_Root / "Co", "");

    EXPECT_EQ("", GetPersistentDataPath());
    EXPECT_EQ("", GetTemporaryCachePath());
}
