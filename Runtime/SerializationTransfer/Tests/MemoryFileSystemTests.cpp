/*
 * Checks the file system that keeps its files in memory and serves paths beginning with "mem:".
 * The fixture mounts it before each of its tests, which then reach it either through m_Memory or
 * through the general file functions that choose a handler from the path. Names, sharing, seeking,
 * listing and moving are checked on whole files, and MemoryFileData is also tested alone as
 * reference-counted storage. Several expectations differ from those for local files: seeks beyond
 * the end are refused, creating an existing directory fails, and closing an entry that is not open
 * returns false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/FileAccessor.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFile.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

namespace
{
class MemoryFileSystemTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Memory = GetFileSystem().MountMemoryFileSystem();
    }
    // Null until SetUp has run. The file system hands out the pointer and the tests never delete
    // it.
    MemoryFileSystem* m_Memory = nullptr;
};

// Turns a listing into one string so that a test compares names, kinds and order at once.
// Directories end in "/", and a failed listing gives "<failed>", which differs from the empty
// string of an empty folder.
std::string Listing(const char* path, bool recursive, uint32_t flags = 0)
{
    FileEntryInfoList listing;
    if (!GetFileSystem().Enumerate(path, listing, recursive, flags))
        return "<failed>";
    std::string joined;
    for (const FileEntryInfo& info : listing)
        joined += (joined.empty() ? "" : " ") + std::string(info.path) + (info.isDirectory ? "/" : "");
    return joined;
}

std::string ReadData(MemoryFileData& data, uint64_t position, uint64_t size)
{
    // Filled with '#' and then cut to the count that Read returns. A read that counts bytes it did
    // not store leaves '#' in the result and fails the comparison.
    std::string bytes(size, '#');
    bytes.resize(data.Read(position, size, bytes.data()));
    return bytes;
}
}

TEST_F(MemoryFileSystemTest, PathsDifferingInCaseOrLeadingSlashesNameOneFile)
{
    ASSERT_TRUE(WriteThroughFileSystem("mem:/Folder/File.TXT", "same"));
    const char* spellings[] = {"mem:/folder/file.txt", "mem:///FOLDER/file.txt", "mem:\\folder\\FILE.txt",
                               "mem:folder/file.txt"};
    for (const char* spelling : spellings)
    {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(ReadThroughFileSystem(spelling), "same");
    }
    // The key loses the prefix, the leading slashes and the trailing slash, and is lower case. The
    // double slash inside stays, so "a//b" and "a/b" are different keys.
    EXPECT_EQ(m_Memory->KeyOf("mem:/A//b/"), "a//b");
    EXPECT_EQ(m_Memory->KeyOf("relative/Key"), "relative/key");
}

TEST_F(MemoryFileSystemTest, ClaimsOnlyPathsThatBeginWithItsPrefix)
{
    struct Case
    {
        const char* path;
        bool claimed;
    };
    // The prefix must stand at the very start and match in case, although the names after it
    // ignore case. "mem:" alone is enough, and "me" is too short.
    const Case cases[] = {
        {"mem:/a", true},           {"mem:", true},    {"/data/mem:/a", false},
        {"archive:/mem:/a", false}, {"MEM:/a", false}, {"me", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_Memory->ClaimsPath(c.path), c.claimed);
        EXPECT_EQ(m_Memory->IsAbsolute(c.path), c.claimed);
        // The entry picks its handler from the path when it is built, so this choice has to agree
        // with ClaimsPath.
        EXPECT_EQ(FileSystemEntry(c.path).handler == m_Memory, c.claimed);
    }
    EXPECT_EQ(m_Memory->ToAbsolute("a/b"), "mem:/a/b");
    EXPECT_EQ(m_Memory->ToAbsolute("mem:/a"), "mem:/a");
    EXPECT_STREQ(m_Memory->Name(), "Memory");
}

TEST_F(MemoryFileSystemTest, OpenStatesAllowReadersOrOneWriter)
{
    ASSERT_TRUE(WriteThroughFileSystem("mem:/f", "data"));
    FileAccessor writer, secondWriter, reader, secondReader;
    ASSERT_TRUE(writer.Open(FileSystemEntry("mem:/f"), kReadWritePermission));
    EXPECT_TRUE(IsFileLocked("mem:/f"));
    EXPECT_FALSE(reader.Open(FileSystemEntry("mem:/f"), kReadPermission));
    // The refusal is reported as -1 and not as an errno value, unlike the EWOULDBLOCK of the local
    // handler.
    EXPECT_EQ(reader.GetEntry().lastError, -1);
    EXPECT_FALSE(secondWriter.Open(FileSystemEntry("mem:/f"), kAppendPermission));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(IsFileLocked("mem:/f"));

    ASSERT_TRUE(reader.Open(FileSystemEntry("mem:/f"), kReadPermission));
    EXPECT_TRUE(secondReader.Open(FileSystemEntry("mem:/f"), kReadPermission));
    // A writer may join readers.
    ASSERT_TRUE(writer.Open(FileSystemEntry("mem:/f"), kAppendPermission));
    uint64_t moved = 0;
    EXPECT_TRUE(writer.Write(1, "!", &moved));
    char buffer[8] = {};
    // Readers see the live contents and not a snapshot from when they opened, so the byte appended
    // after opening is included.
    EXPECT_TRUE(reader.Read(8, buffer, &moved));
    EXPECT_EQ(std::string(buffer, moved), "data!");
    // Writing through a reader is refused (reading through an appending writer is not).
    EXPECT_FALSE(reader.Write(1, "x", &moved));
    writer.Close();
    reader.Close();
    secondReader.Close();

    EXPECT_FALSE(reader.Open(FileSystemEntry("mem:/missing"), kReadPermission));
    EXPECT_FALSE(IsFileCreated("mem:/missing")); // a failed read open creates nothing
    FileSystemEntry entry("mem:/f");
    EXPECT_FALSE(m_Memory->Open(entry, static_cast<FilePermission>(9), 0));
    EXPECT_FALSE(m_Memory->Close(entry)); // not open
}

TEST_F(MemoryFileSystemTest, WritesAppendsAndReadsPastTheEnd)
{
    ASSERT_TRUE(WriteThroughFileSystem("mem:/f", std::string(100, 'a')));
    FileAccessor file;
    ASSERT_TRUE(file.Open(FileSystemEntry("mem:/f"), kAppendPermission));
    uint64_t moved = 0;
    EXPECT_TRUE(file.Write(3, "end", &moved));
    file.Close();
    EXPECT_EQ(ReadThroughFileSystem("mem:/f"), std::string(100, 'a') + "end");

    ASSERT_TRUE(file.Open(FileSystemEntry("mem:/f"), kReadPermission));
    char buffer[8];
    EXPECT_TRUE(file.ReadAt(200, 8, buffer, &moved)); // succeeds with nothing read
    EXPECT_EQ(moved, 0u);
    // The file has 103 bytes, so from position 101 only two of the eight requested bytes exist.
    EXPECT_TRUE(file.ReadAt(101, 8, buffer, &moved));
    EXPECT_EQ(std::string(buffer, moved), "nd");
    file.Close();

    // One byte far out: zeros before it.
    ASSERT_TRUE(file.Open(FileSystemEntry("mem:/sparse"), kWritePermission));
    EXPECT_TRUE(file.WriteAt(10000, 1, "z", &moved));
    file.Close();
    // The size follows from the furthest byte written: position 10000 plus one byte.
    EXPECT_EQ(GetFileLength("mem:/sparse"), 10001u);
    EXPECT_EQ(ReadThroughFileSystem("mem:/sparse"), std::string(10000, '\0') + "z");

    // Opening for writing empties the file.
    ASSERT_TRUE(file.Open(FileSystemEntry("mem:/sparse"), kWritePermission));
    EXPECT_EQ(file.Size(), 0u);
    file.Close();
}

TEST_F(MemoryFileSystemTest, SeeksStayInsideTheFile)
{
    ASSERT_TRUE(WriteThroughFileSystem("mem:/f", "0123456789"));
    FileAccessor file;
    ASSERT_TRUE(file.Open(FileSystemEntry("mem:/f"), kReadWritePermission));
    struct Case
    {
        int64_t offset;
        FileOrigin origin;
        bool result;
        uint64_t position; // afterwards
    };
    // The rows share one open file, so each starts where the one before it stopped, and a refused
    // seek leaves the position alone. Offsets from the end count backwards: 3 gives 10 - 3 = 7,
    // and -1 would be 11 and is refused. Position 10, just after the last byte, is allowed.
    // INT64_MIN has no positive counterpart and must be refused without overflowing. An origin of
    // 0 acts like the beginning.
    const Case cases[] = {
        {4, kBeginning, true, 4},
        {2, kCurrent, true, 6},
        {-6, kCurrent, true, 0},
        {-1, kCurrent, false, 0},
        {3, kEnd, true, 7},
        {0, kEnd, true, 10},
        {-1, kEnd, false, 10},
        {11, kBeginning, false, 10},
        {10, kBeginning, true, 10},
        {INT64_MIN, kEnd, false, 10},
        {5, static_cast<FileOrigin>(0), true, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.Position(), c.position);
    }
    file.Close();
}

TEST_F(MemoryFileSystemTest, DirectoriesListDeleteAndOpenAsEmptyFiles)
{
    // Parents are not required: each level is created on its own.
    ASSERT_TRUE(GetFileSystem().CreateDirectoryRecursive("mem:/a"));
    ASSERT_TRUE(GetFileSystem().CreateDirectoryRecursive("mem:/a/b"));
    ASSERT_TRUE(WriteThroughFileSystem("mem:/a/b/inner", "1"));
    // This name and "b-x" both start with "b" without lying inside it. A prefix comparison that
    // forgot the slash would list or delete them together with the directory b.
    ASSERT_TRUE(WriteThroughFileSystem("mem:/a/bc", "2"));
    ASSERT_TRUE(WriteThroughFileSystem("mem:/a/b-x", "3"));
    ASSERT_TRUE(WriteThroughFileSystem("mem:/.dot", "4"));

    EXPECT_EQ(Listing("mem:/", false), "mem:/.dot mem:/a/");
    EXPECT_EQ(Listing("mem:/a", false), "mem:/a/b/ mem:/a/b-x mem:/a/bc");
    // Entries come in key order, and '-' sorts before '/'. So b-x stands between the directory b
    // and its own child b/inner, and the contents of a directory are not always next to it.
    EXPECT_EQ(Listing("mem:/a/", true), "mem:/a/b/ mem:/a/b-x mem:/a/b/inner mem:/a/bc");
    EXPECT_EQ(Listing("mem:/", false, kSkipDotNames), "mem:/a/");
    EXPECT_EQ(Listing("mem:/a", false, kSkipVisibleFolders), "mem:/a/b-x mem:/a/bc");
    // A missing directory is a failure and not an empty listing.
    EXPECT_EQ(Listing("mem:/none", false), "<failed>");

    // A directory opens for reading as an empty file.
    FileAccessor directory;
    ASSERT_TRUE(directory.Open(FileSystemEntry("mem:/a"), kReadPermission));
    EXPECT_EQ(directory.Size(), 0u);
    directory.Close();
    EXPECT_FALSE(directory.Open(FileSystemEntry("mem:/a"), kWritePermission));

    FileSystemEntry b("mem:/a/b");
    // Tried before the recursive delete, while inner still exists.
    EXPECT_FALSE(b.Delete(false)); // not empty
    ASSERT_TRUE(b.Delete(true));
    EXPECT_EQ(Listing("mem:/a", true), "mem:/a/b-x mem:/a/bc"); // the sibling a/bc stays
    FileSystemEntry root("mem:/");
    // The root cannot be deleted, even recursively.
    EXPECT_FALSE(root.Delete(true));
    EXPECT_FALSE(FileSystemEntry("mem:/none").Delete(true));
}

TEST_F(MemoryFileSystemTest, CreatesMovesAndCopiesNodes)
{
    FileSystemEntry file("mem:/f"), directory("mem:/d");
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_FALSE(file.CreateAsFile());
    EXPECT_TRUE(directory.CreateDirectory());
    EXPECT_FALSE(directory.CreateDirectory());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_TRUE(directory.IsDirectoryAndExists());
    KavriStr parent;
    EXPECT_TRUE(m_Memory->GetParentDirectory("mem:/d/x", parent));
    EXPECT_EQ(parent, "mem:/d");
    // The parent must exist as a node. This path has a parent by its spelling, but mem:/none was
    // never created.
    EXPECT_FALSE(m_Memory->GetParentDirectory("mem:/none/x", parent));

    ASSERT_TRUE(WriteThroughFileSystem("mem:/d/inner", "inner"));
    ASSERT_TRUE(WriteThroughFileSystem("mem:/f", "file"));

    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        bool result;
    };
    // The rows run in order and build on each other: f becomes g, d becomes e, and the later rows
    // use those new names. Moving e below itself is refused, because the directory would end up
    // inside its own contents.
    const Case moves[] = {
        {"file over file", "mem:/f", "mem:/g", true},
        {"directory with contents", "mem:/d", "mem:/e", true},
        {"directory into itself", "mem:/e", "mem:/e/sub", false},
        {"file over a directory", "mem:/g", "mem:/e", false},
        {"missing", "mem:/none", "mem:/x", false},
        {"the root", "mem:/", "mem:/x", false},
    };
    for (const Case& c : moves)
    {
        SCOPED_TRACE(c.what);
        FileSystemEntry from(c.from), to(c.to);
        EXPECT_EQ(m_Memory->Move(from, to), c.result);
    }
    EXPECT_EQ(ReadThroughFileSystem("mem:/g"), "file");
    // Moving a directory moves the paths of everything in it, so inner is found under e and no
    // longer under d.
    EXPECT_EQ(ReadThroughFileSystem("mem:/e/inner"), "inner");
    EXPECT_FALSE(IsFileCreated("mem:/d/inner"));

    FileSystemEntry g("mem:/g"), h("mem:/h"), e("mem:/e");
    ASSERT_TRUE(m_Memory->Copy(g, h));
    EXPECT_FALSE(m_Memory->Copy(g, h)); // exists
    EXPECT_FALSE(m_Memory->Copy(e, h)); // a directory
    EXPECT_EQ(ReadThroughFileSystem("mem:/h"), "file");

    FileSystemEntry canonical;
    ASSERT_TRUE(m_Memory->Canonicalize(h, canonical));
    EXPECT_STREQ(canonical.path, "mem:/h");
}

TEST(MemoryFileData, ReadsEveryByteBelowTheSize)
{
    // Starts with one reference, held by the test. It is given back with Release at the end and
    // not deleted directly.
    MemoryFileData* data = KAVRI_NEW(MemoryFileData, kMemFile)(kMemFile);
    EXPECT_EQ(data->Write(4090, 10, "0123456789"), 10u); // across a block boundary
    EXPECT_EQ(data->Size(), 4100u);
    // The two bytes before the write were never stored and read as zeros. Of the 20 bytes
    // requested, only the 12 below the size of 4100 come back.
    EXPECT_EQ(ReadData(*data, 4088, 20), std::string("\0\0", 2) + "0123456789");
    EXPECT_EQ(data->Write(50, 0, ""), 0u); // an empty write changes nothing
    EXPECT_EQ(data->Size(), 4100u);

    // Growing past the last block: the new bytes read as zeros, and the count says so.
    data->SetLength(3 * MemoryFileData::kBlockSize);
    // Four written bytes and 8188 zeros make up the full 8192. Space that was never written still
    // counts as read.
    EXPECT_EQ(ReadData(*data, 4096, 8192), "6789" + std::string(8188, '\0'));

    // Shrinking and growing again does not bring the cut bytes back.
    data->SetLength(4093);
    data->SetLength(4100);
    EXPECT_EQ(ReadData(*data, 4090, 10), "012" + std::string(7, '\0'));
    EXPECT_EQ(ReadData(*data, 4100, 1), "");

    // A contiguous view of the whole contents.
    const uint8_t* view = data->Lock();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view + 4090, "012", 3), 0);
    // The view goes back before the length changes. With no contents, Lock returns null, and
    // Unlock accepts that null.
    data->Unlock(view);
    data->SetLength(0);
    EXPECT_EQ(data->Lock(), nullptr);
    data->Unlock(nullptr);

    data->Retain();
    EXPECT_EQ(data->GetRefCount(), 2);
    data->Release();
    // Retain raised the count to 2, so two releases are needed, and data may not be used after the
    // second.
    data->Release(); // the last reference destroys it
}

TEST_F(MemoryFileSystemTest, FilesCanBeReadAndWrittenFromSeveralThreads)
{
    const int kThreads = 4;
    const int kBlocks = 64;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread writes its own file, so what they share is the file system and not the
        // contents of one file. The index is captured by value because the loop changes it while
        // threads run.
        threads.emplace_back([t]() {
            const std::string path = "mem:/thread" + std::to_string(t);
            FileAccessor file;
            ASSERT_TRUE(file.Open(FileSystemEntry(path), kReadWritePermission));
            // Each thread writes its own letter, so bytes that land in the wrong file show up in
            // the final comparison. The 64 writes of 1000 bytes also cross many block boundaries.
            std::string block(1000, static_cast<char>('a' + t));
            for (int i = 0; i < kBlocks; ++i)
            {
                uint64_t moved = 0;
                ASSERT_TRUE(file.Write(block.size(), block.data(), &moved));
            }
            file.Close();
        });
    }
    // The files are read back only after every thread has finished. Destroying a thread that was
    // not joined would also end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ReadThroughFileSystem("mem:/thread" + std::to_string(t)),
                  std::string(kBlocks * 1000, static_cast<char>('a' + t)));
}
