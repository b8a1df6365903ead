/*
 * Moves files and folders between a memory mount, the local disk and an archive through
 * MoveFileOrDirectory, then checks both what arrived and what is left at the source. The fixture
 * seeds a memory file, a memory folder with one file and a local file before each test, and the
 * tests rely on those exact contents. Refused moves matter as much as successful ones: they must
 * leave the source readable and no partial copy behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Foundation/Utility/MoveFileOrDirectory.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

namespace
{
// MoveFileOrDirectory once the file system exists: every path goes through its handlers.
class MoveThroughFileSystemTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        GetFileSystem().MountMemoryFileSystem();
        ASSERT_TRUE(WriteThroughFileSystem("mem:/notes.txt", "memory"));
        ASSERT_TRUE(CreateDirectoryAtPath("mem:/folder"));
        ASSERT_TRUE(WriteThroughFileSystem("mem:/folder/inside.txt", "inside"));
        Write(At("local.txt"), "local");
    }
    void TearDown() override
    {
        // The handler was given only a raw pointer to the reader, so it has to go before the
        // reader is freed. Tests that mounted no archive skip this.
        if (m_Archive)
            DestroyArchiveFileSystemHandler();
        m_Archive.reset();
        FileSystemTest::TearDown();
    }

    std::unique_ptr<ArchiveStorageReader> m_Archive;
};
} // namespace

TEST_F(MoveThroughFileSystemTest, MemoryPathsMoveWithinAndAcrossHandlers)
{
    struct Case
    {
        std::string from;
        std::string to;
        std::string movedFile; // a file that must hold `contents` afterwards
        std::string contents;
    };
    // The rows run in order and build on each other: the first puts renamed.txt into mem:/folder,
    // the third renames that folder to mem:/moved, and the fourth therefore finds "memory" in
    // from-memory/renamed.txt.
    const Case cases[] = {
        {"mem:/notes.txt", "mem:/folder/renamed.txt", "mem:/folder/renamed.txt", "memory"},
        {At("local.txt"), "mem:/local.txt", "mem:/local.txt", "local"},
        {"mem:/folder", "mem:/moved", "mem:/moved/inside.txt", "inside"},
        {"mem:/moved", At("from-memory"), At("from-memory/renamed.txt"), "memory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from + " -> " + c.to);
        ASSERT_TRUE(MoveFileOrDirectory(c.from.c_str(), c.to.c_str()));
        // The source may be a file or a folder, so both kinds must be gone; a plain copy would
        // fail here.
        EXPECT_FALSE(IsFileCreated(c.from) || IsDirectoryCreated(c.from));
        EXPECT_EQ(c.contents, ReadThroughFileSystem(c.movedFile));
    }
}

TEST_F(MoveThroughFileSystemTest, TheRulesHoldForEveryHandler)
{
    ASSERT_TRUE(WriteThroughFileSystem("mem:/other.txt", "other"));
    struct Case
    {
        std::string from;
        std::string to;
        bool moves;
    };
    const Case cases[] = {
        {"mem:/notes.txt", "mem:/missing/notes.txt", false}, // no destination folder
        {"mem:/notes.txt", "mem:/other.txt", false},         // an existing destination stays
        {"mem:/absent.txt", "mem:/new.txt", false},
        {"mem:/notes.txt", At("local.txt"), false}, // across handlers too
        {"mem:/notes.txt", "mem:/NOTES.txt", true}, // the same memory file
        {"", "mem:/new.txt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(c.moves, MoveFileOrDirectory(c.from.c_str(), c.to.c_str()));
        // This holds even after the row that does move: memory paths ignore case, so the file now
        // called NOTES.txt still answers to notes.txt.
        EXPECT_EQ("memory", ReadThroughFileSystem("mem:/notes.txt"));
        EXPECT_EQ("other", ReadThroughFileSystem("mem:/other.txt"));
        EXPECT_EQ("local", Read(At("local.txt")));
    }
}

TEST_F(MoveThroughFileSystemTest, AnArchivedFileThatCannotBeDeletedStaysWhereItWas)
{
    const std::string file = At("archive");
    Write(file, ArchiveFixture::WriteArchive({{"a.asset", "archived"}}));
    m_Archive = std::make_unique<ArchiveStorageReader>();
    ASSERT_TRUE(m_Archive->Open(file));
    // The name becomes the folder under archive:/ by which the entries are reached below.
    m_Archive->SetName("CAB-1/");
    ASSERT_TRUE(GetArchiveFileSystemHandler().AddArchive(m_Archive.get()));

    EXPECT_FALSE(MoveFileOrDirectory("archive:/CAB-1/a.asset", At("copy.asset").c_str()));
    EXPECT_EQ("archived", ReadThroughFileSystem("archive:/CAB-1/a.asset"));
    // The entry can be read but not deleted, so the failed move must not leave its copy at the
    // destination.
    EXPECT_FALSE(IsFileCreated(At("copy.asset")));

    // Into an archive nothing can be written.
    EXPECT_FALSE(MoveFileOrDirectory(At("local.txt").c_str(), "archive:/CAB-1/b.asset"));
    EXPECT_EQ("local", Read(At("local.txt")));
}

TEST_F(MoveThroughFileSystemTest, AFolderCrossingDevicesIsCopiedThenDeleted)
{
    struct stat shared, temporary;
    // A plain rename cannot cross devices, so the copy path is reached only when the two device
    // ids differ. The ids are compared only after both stat calls have filled their structs.
    if (stat("/dev/shm", &shared) != 0 || stat(m_Folder.Path().c_str(), &temporary) != 0 ||
        shared.st_dev == temporary.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    ASSERT_TRUE(CreateDirectoryAtPath(At("tree")));
    ASSERT_TRUE(CreateDirectoryAtPath(At("tree/deep")));
    Write(At("tree/deep/leaf.txt"), "leaf");
    // The process id keeps simultaneous runs apart, since an existing destination would make the
    // move fail.
    const std::string target = "/dev/shm/kavri-move-tree-" + std::to_string(getpid());

    ASSERT_TRUE(MoveFileOrDirectory(At("tree").c_str(), target.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(At("tree")));
    EXPECT_EQ("leaf", Read(target + "/deep/leaf.txt"));
    // The target lies in /dev/shm rather than the test's folder, so it is deleted here.
    EXPECT_TRUE(DeleteFileOrDirectory(target));
}

TEST_F(MoveThroughFileSystemTest, WithoutAFileSystemOnlyLocalFilesMove)
{
    DestroyFileSystem();
    EXPECT_EQ(nullptr, GetFileMoveHooks().moveFileOrDirectory);
    EXPECT_TRUE(MoveFileOrDirectory(At("local.txt").c_str(), At("renamed.txt").c_str()));
    EXPECT_EQ("local", Read(At("renamed.txt")));
    // Creating the file system again installs the hook that destroying it cleared, and TearDown
    // then runs with a file system present.
    CreateFileSystem();
    EXPECT_NE(nullptr, GetFileMoveHooks().moveFileOrDirectory);
}
