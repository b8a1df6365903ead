/*
 * Runs MoveFileOrDirectory on real files and checks both the returned flag and what is left on
 * disk. The fixture gives each test two files and a folder with one file inside, all under its own
 * temporary folder. The tests cover plain renames, refused moves that must leave source and
 * destination as they were, a move onto the same path, and a move to another file system.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Uses lstat so that a symbolic link counts as present even if its target is gone. Any lstat error
// reads as absent.
bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class MoveFileOrDirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TemporaryFolder::WriteFile(m_Folder / "source.txt", "source");
        TemporaryFolder::WriteFile(m_Folder / "other.txt", "other");
        // The folder has to exist before inside.txt can be written into it.
        mkdir((m_Folder / "folder").c_str(), 0700);
        TemporaryFolder::WriteFile(m_Folder / "folder/inside.txt", "inside");
    }
    TemporaryFolder m_Folder;
};
}

TEST_F(MoveFileOrDirectoryTest, RenamesFilesAndFolders)
{
    ASSERT_TRUE(MoveFileOrDirectory((m_Folder / "source.txt").c_str(), (m_Folder / "folder/moved.txt").c_str()));
    EXPECT_FALSE(Exists(m_Folder / "source.txt"));
    EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "folder/moved.txt"), "source");

    // Moving a folder carries its contents along, so inside.txt is looked up under the new name.
    ASSERT_TRUE(MoveFileOrDirectory((m_Folder / "folder").c_str(), (m_Folder / "renamed").c_str()));
    EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "renamed/inside.txt"), "inside");
}

TEST_F(MoveFileOrDirectoryTest, FailsWithoutTouchingEitherPath)
{
    struct Case
    {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"source.txt", "missing/target.txt"}, // the destination's folder does not exist
        {"source.txt", "other.txt"},          // an existing destination is never replaced
        {"source.txt", "Source.txt"},         // on a case-sensitive file system that is another file...
        {"source.txt", "folder"},
        {"absent.txt", "target.txt"},
    };
    // Must be written before the loop: without an existing Source.txt that case would be an
    // ordinary rename to a free name.
    TemporaryFolder::WriteFile(m_Folder / "Source.txt", "...which must survive");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // The cases share one folder, so the contents are checked again after each of them; damage
        // done by one shows up under its own trace.
        EXPECT_FALSE(MoveFileOrDirectory((m_Folder / c.from).c_str(), (m_Folder / c.to).c_str()));
        EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "source.txt"), "source");
        EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "other.txt"), "other");
        EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "Source.txt"), "...which must survive");
        // A move whose source is absent must not leave an empty destination behind.
        EXPECT_FALSE(Exists(m_Folder / "target.txt"));
    }
}

TEST_F(MoveFileOrDirectoryTest, MovingOntoItselfSucceeds)
{
    // Here the destination exists too, yet the move succeeds: the same path is exempt from the
    // rule that existing destinations are refused.
    EXPECT_TRUE(MoveFileOrDirectory((m_Folder / "source.txt").c_str(), (m_Folder / "source.txt").c_str()));
    EXPECT_EQ(TemporaryFolder::ReadFile(m_Folder / "source.txt"), "source");
}

TEST_F(MoveFileOrDirectoryTest, CopiesFilesAcrossFileSystems)
{
    struct stat shared, temporary;
    // Different device numbers mean a plain rename cannot do the job, since rename does not cross
    // file systems. On a shared device the test would only repeat the rename case, so it is
    // skipped.
    if (stat("/dev/shm", &shared) != 0 || stat(m_Folder.Path().c_str(), &temporary) != 0 ||
        shared.st_dev == temporary.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    // The process id keeps simultaneous runs apart; a leftover file of the same name would make
    // the move fail.
    const std::string target = "/dev/shm/kavri-move-" + std::to_string(getpid()) + ".txt";

    ASSERT_TRUE(MoveFileOrDirectory((m_Folder / "source.txt").c_str(), target.c_str()));
    EXPECT_FALSE(Exists(m_Folder / "source.txt"));
    EXPECT_EQ(TemporaryFolder::ReadFile(target), "source");
    // The target lies outside the fixture's folder and has to be removed by hand.
    unlink(target.c_str());
}
