/*
 * Tests the File class, which keeps one position for its reads and writes on top of a handler, and
 * the functions that take a path and do a whole job in one call. Tests build their files in the
 * fixture's folder, or in memory after mounting that handler. Where a failure has to be reported
 * to the user, the console is captured and searched. A handler that refuses to close provokes an
 * error that is hard to cause on a real disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystemHandler.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"

namespace
{
// Adds nothing to the fixture; the separate class gives these tests a suite name of their own.
class FileTest : public FileSystemTest
{
};

// Everything printed to the console while it exists.
class ConsoleRecorder
{
public:
    ConsoleRecorder() { SetConsoleCapture(&ConsoleRecorder::Capture, this); }
    // Ends the capture before the object goes, since the console holds a pointer to it. It clears
    // the capture and does not restore an earlier one, so recorders should not overlap.
    ~ConsoleRecorder() { SetConsoleCapture(nullptr, nullptr); }
    std::string text;

private:
    // Static so that it can serve as a plain callback; self carries the recorder. Lines are joined
    // with nothing added between them.
    static void Capture(LogType, const char* line, void* self) { static_cast<ConsoleRecorder*>(self)->text += line; }
};

// Files under "broken:/" open and read fine but fail to close, as a full disk can make them.
class UnclosableHandler : public FileSystemHandler
{
public:
    bool ClaimsPath(const char* path) const override { return std::strncmp(path, "broken:/", 8) == 0; }
    const char* Name() const override { return "Unclosable"; }
    bool Open(FileSystemEntry& entry, FilePermission, uint32_t) override
    {
        // The handler's own address stands for the open file, so nothing is allocated and Close
        // just clears the pointer.
        entry.data = this;
        return true;
    }
    bool Close(FileSystemEntry& entry) override
    {
        entry.data = nullptr;
        return false;
    }
};
}

TEST_F(FileTest, FileTracksThePositionOfItsReadsAndWrites)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());
    char buffer[16] = {};
    // Without an open file, reads return no bytes and writes fail, while Close above succeeds.
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_FALSE(file.Write("x", 1));

    ASSERT_TRUE(file.Open(At("f"), kReadWritePermission));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_STREQ(file.GetEntry()->path, At("f").c_str());
    EXPECT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(file.GetPosition(), 11);
    // ReadAt and WriteAt move the shared position to where they end. Here 6 + 5 gives 11, which
    // equals the position before the call; the write at 0 then leaves 1, and Read continues from
    // there with "ello".
    EXPECT_EQ(file.ReadAt(6, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_TRUE(file.WriteAt(0, "J", 1));
    EXPECT_EQ(file.GetPosition(), 1);
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "ello");
    EXPECT_EQ(file.GetPosition(), 5);
    EXPECT_EQ(file.ReadAt(8, buffer, 16), 3u); // up to the end
    EXPECT_EQ(file.GetPosition(), 11);
    // A negative position is refused and reads nothing.
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), 0u);
    EXPECT_EQ(file.GetFileLength(), 11u);

    // Opening again closes the first file; a failed open leaves the object closed.
    ASSERT_TRUE(file.Open(At("f"), kReadPermission));
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Open(At("missing"), kReadPermission));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Read(At("f")), "Jello world");
}

TEST_F(FileTest, ReadsAtTheCurrentPositionAfterEveryKindOfTransfer)
{
    // A read where the last one ended skips the seek: it must still land on the right bytes
    // after writes, failed reads and reads from elsewhere moved the file.
    Write(At("g"), "0123456789");
    File file;
    ASSERT_TRUE(file.Open(At("g"), kReadWritePermission));
    char buffer[8] = {};
    const struct
    {
        const char* step;
        int64_t position;
        size_t size;
        const char* expected;
    } reads[] = {
        {"first read", 0, 3, "012"},
        {"where it ended", 3, 3, "345"},
        {"elsewhere", 8, 2, "89"},
        {"past the end", 10, 2, ""},
        {"back where the failed read asked", 10, 1, ""},
        {"from the start again", 0, 2, "01"},
    };
    // The order matters: each step starts from the state the one before left behind, including the
    // read past the end that returned nothing.
    for (const auto& read : reads)
    {
        const size_t got = file.ReadAt(read.position, buffer, read.size);
        EXPECT_EQ(std::string(buffer, got), read.expected) << read.step;
    }
    // The last read ended at 2, so "ab" replaces "23" and the file holds "01ab456789".
    EXPECT_TRUE(file.Write("ab", 2)); // at position 2
    EXPECT_EQ(file.ReadAt(4, buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "45");
    // The read before ended at 6 and this write ends at 8, so the next read at 8 needs no seek and
    // must give "89".
    EXPECT_TRUE(file.WriteAt(6, "XY", 2));
    EXPECT_EQ(file.ReadAt(8, buffer, 2), 2u); // the handler already stands at 8
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.ReadAt(0, buffer, 8), 8u);
    EXPECT_EQ(std::string(buffer, 8), "01ab45XY");
}

TEST_F(FileTest, FileOpenRetriesWhileAnotherProgramHoldsTheFile)
{
    Write(At("held"), "contents");
    const int other = open(At("held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file and not to the process, so this second descriptor can
    // play the other program.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    File file;
    EXPECT_FALSE(file.Open(At("held"), kReadPermission)); // one attempt without the flag

    // The other program lets go while the retries are under way.
    std::thread release([other]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Closing the only descriptor of this open file releases its lock.
        close(other);
    });
    // An expectation and not an assertion: returning early would destroy a thread that has not
    // been joined, which ends the whole program.
    EXPECT_TRUE(file.Open(At("held"), kReadPermission, kFileOpenRetry));
    release.join();
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 8), 8u);
}

TEST_F(FileTest, FileReportsAFailedClose)
{
    UnclosableHandler broken;
    GetFileSystem().AddHandler(&broken);
    ConsoleRecorder console;
    {
        // The inner scope destroys the File before its handler is removed.
        File file;
        ASSERT_TRUE(file.Open("broken:/data", kReadPermission));
        EXPECT_FALSE(file.Close());
        // The object counts as closed even though the close failed.
        EXPECT_FALSE(file.IsOpen());
    }
    GetFileSystem().RemoveHandler(&broken);
    EXPECT_NE(console.text.find("Closing file broken:/data"), std::string::npos) << console.text;
}

// --- Path-level functions ------------------------------------------------------------------

TEST_F(FileTest, ReadsAndWritesWholeFiles)
{
    GetFileSystem().MountMemoryFileSystem();
    const std::string paths[] = {At("whole"), "mem:/whole"};
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        // The length is given because of the zero byte: without it the text would end after "a".
        ASSERT_TRUE(WriteThroughFileSystem(path, std::string("a\0b", 3)));
        EXPECT_EQ(ReadThroughFileSystem(path), std::string("a\0b", 3));
        EXPECT_EQ(GetFileLength(path), 3u);
        ASSERT_TRUE(WriteThroughFileSystem(path, ""));
        // Filled beforehand to show that reading an empty file clears the string.
        KavriStr contents("stale");
        EXPECT_TRUE(ReadStringFromFile(contents, path));
        EXPECT_EQ(contents, "");
    }

    KavriStr untouched("untouched");
    // A failed read, in contrast, leaves the caller's string as it was.
    EXPECT_FALSE(ReadStringFromFile(untouched, At("missing")));
    EXPECT_EQ(untouched, "untouched");
    EXPECT_FALSE(WriteBytesToFile("x", 1, At("no/such/folder/file")));
}

TEST_F(FileTest, ReadFromFileFillsTheWholeRangeOrFails)
{
    Write(At("ten"), "0123456789");
    struct Case
    {
        uint64_t position;
        size_t size;
        bool result;
    };
    // All or nothing: from 8, four bytes would end at 12 in a file of 10, so the call fails
    // although two bytes are there. A size of zero succeeds.
    const Case cases[] = {{0, 10, true}, {4, 3, true}, {8, 4, false}, {10, 1, false}, {0, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << "+" << c.size);
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(ReadFromFile(At("ten"), buffer, c.position, c.size), c.result);
        // After a failure the buffer's contents are not checked, so callers should not rely on
        // them.
        if (c.result)
        {
            EXPECT_EQ(std::string(buffer, c.size), std::string("0123456789").substr(c.position, c.size));
        }
    }
    char buffer[4];
    EXPECT_FALSE(ReadFromFile(At("missing"), buffer, 0, 4));
}

TEST_F(FileTest, CreateDirectoryAtPathExplainsItsFailures)
{
    Write(At("file"), "");
    mkdir(At("dir").c_str(), 0700);
    struct Case
    {
        std::string path;
        bool result;
        bool printed;
    };
    // An existing folder is a silent success and a file in the way a silent failure; only the
    // missing parent prints a message.
    const Case cases[] = {
        {At("dir"), true, false},
        {At("file"), false, false},
        {At("new"), true, false},
        {At("no/parent"), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new recorder for each case, so a message from one cannot satisfy another.
        ConsoleRecorder console;
        EXPECT_EQ(CreateDirectoryAtPath(c.path), c.result);
        const std::string expected = "CreateDirectory '" + c.path + "' failed: " + strerror(ENOENT);
        EXPECT_EQ(console.text.find(expected) != std::string::npos, c.printed) << console.text;
    }
    EXPECT_TRUE(IsDirectoryCreated(At("new")));

    // Unlike the single-level function, this one makes the missing parents too.
    EXPECT_TRUE(CreateDirectoryAndParents(At("p/q/r")));
    EXPECT_TRUE(IsDirectoryCreated(At("p/q/r")));
    EXPECT_FALSE(CreateDirectoryAndParents(At("file/below")));
}

TEST_F(FileTest, PathQueriesResolveRelativePathsAgainstTheCurrentDirectory)
{
    Write(At("file"), "abc");
    mkdir(At("dir").c_str(), 0700);
    // From here on, bare names refer to the test's folder.
    SetCurrentDirectoryPath(m_Folder.Path());
    EXPECT_TRUE(IsAbsoluteFilePath(At("file")));
    EXPECT_FALSE(IsAbsoluteFilePath("file"));
    EXPECT_EQ(Str(PathToAbsolute("file")), At("file"));

    struct Case
    {
        const char* path;
        bool isFile, isDirectory;
    };
    const Case cases[] = {{"file", true, false}, {"dir", false, true}, {"missing", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsFileCreated(c.path), c.isFile);
        EXPECT_EQ(IsDirectoryCreated(c.path), c.isDirectory);
    }
    EXPECT_EQ(GetFileLength("file"), 3u);
    EXPECT_TRUE(DeleteFileOrDirectory("dir"));
    EXPECT_FALSE(IsDirectoryCreated("dir"));
    // The folder is already gone, and deleting something missing reports failure.
    EXPECT_FALSE(DeleteFileOrDirectory("dir"));
    EXPECT_TRUE(SetFileFlags("file", kFileFlagTemporary | kFileFlagDontIndex, kFileFlagTemporary | kFileFlagDontIndex));
}

TEST_F(FileTest, GetFolderContentsReportsWhetherTheFolderCouldBeListed)
{
    mkdir(At("dir").c_str(), 0700);
    Write(At("dir/a"), "");
    Write(At("dir/.b"), "");
    FolderContents contents;
    // An entry from before the calls shows two things: a failed listing leaves the set alone, and
    // a successful one adds to it without clearing it.
    contents.insert(KavriStr("kept"));
    EXPECT_FALSE(GetFolderContents(At("missing"), contents));
    EXPECT_EQ(contents.size(), 1u);
    ASSERT_TRUE(GetFolderContents(At("dir"), contents));
    // Entries carry the folder's full path, and the dot name is listed like any other.
    EXPECT_EQ(contents,
              (FolderContents{KavriStr(At("dir/.b").c_str()), KavriStr(At("dir/a").c_str()), KavriStr("kept")}));
}
